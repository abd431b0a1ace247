#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <string>

// Small builders for the scene objects the generator writes.
namespace scene {

constexpr int kLayerWall = 9;
constexpr int kLayerGround = 10;
constexpr int kLayerNode = 11;

// A number rounded to millimetres, so the text stays short and the same on every run.
double num(float v);
nlohmann::json vec(const Vec3& v);
std::string lower(std::string text);

// "city/meshes/<stem>.glb", the way scene fields name a model.
std::string modelPath(const std::string& stem);

nlohmann::json renderer(const std::string& model, const std::string& mesh, bool isStatic = true);
nlohmann::json collider(const std::string& model, const std::string& mesh);

}  // namespace scene
