/*
 * Builds the JSON pieces of scene objects, and vec sends each coordinate through num, so vectors
 * share its rounding.
 */
#include "SceneJson.h"

#include <cctype>
#include <cmath>

namespace scene {

double num(float v) {
    // 1.23456 becomes 1235 / 1000 = 1.235; -0.0004 rounds to -0.0, which still equals 0 below.
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // no "-0.0"
}

nlohmann::json vec(const Vec3& v) { return {num(v.x), num(v.y), num(v.z)}; }

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, hence the unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string modelPath(const std::string& stem) { return "city/meshes/" + stem + ".glb"; }

nlohmann::json renderer(const std::string& model, const std::string& mesh, bool isStatic) {
    return {{"type", "MeshRenderer"}, {"model", model}, {"modelMesh", mesh}, {"static", isStatic}};
}

nlohmann::json collider(const std::string& model, const std::string& mesh) {
    return {{"type", "MeshCollider"}, {"model", model}, {"modelMesh", mesh}};
}

}  // namespace scene
