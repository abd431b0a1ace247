#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A scene file read as data, without building it: every object (those of its includes and of the
// template instances in it too) with its world pose and its components as written. For checks over
// placements that must hold before anything runs.
class SceneData {
public:
    struct Object {
        std::string id;  // as references name it: "spawn3", "garage4/man"
        std::string name;
        std::string templateName;  // set on the root of a template instance
        std::string parent;        // id, "" at the top
        Mat4 world{1};
        std::vector<std::string> children;
        nlohmann::json components = nlohmann::json::array();

        Vec3 position() const { return Vec3(world[3]); }
        // The object's +z on the ground plane (its heading), unit length.
        Vec2 heading() const;
        const nlohmann::json* component(const std::string& type) const;
    };

    // Throws std::runtime_error naming the file on what it cannot read.
    static SceneData read(const std::filesystem::path& sceneFile, const std::filesystem::path& templatesDir);

    const Object* find(const std::string& id) const;
    // A reference "#id" from an object of `scope` (its id): the innermost match, as the loader resolves it.
    const Object* resolve(const std::string& reference, const std::string& fromId) const;
    const std::vector<Object>& objects() const { return objects_; }
    // The objects below `id` (all depths).
    std::vector<const Object*> descendants(const std::string& id) const;

private:
    std::vector<Object> objects_;
    std::map<std::string, std::size_t> index_;
};
