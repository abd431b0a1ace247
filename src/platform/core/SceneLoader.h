#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Runtime;
class Template;
class Transform;

// A scene file turned into objects that are built but not yet woken.
struct LoadedScene {
    std::string name;
    std::string file;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::pair<std::string, nlohmann::json>> sections;  // top-level sections for systems
};

// Builds scene objects from data: scene files (with includes and template instances), templates, and
// copies of live objects. Every failure is a SceneError naming file, object, component and field;
// nothing is added to the scene unless the whole build succeeded.
class SceneLoader {
public:
    explicit SceneLoader(Runtime& runtime) : runtime_(runtime) {}

    LoadedScene loadFile(const std::filesystem::path& file);
    LoadedScene loadDocument(const nlohmann::json& document, const std::string& displayName,
                             const std::filesystem::path& baseDir);
    // The first object is the copy's root.
    std::vector<std::unique_ptr<GameObject>> buildTemplate(const Template& source, Transform* parent);
    std::vector<std::unique_ptr<GameObject>> copyObject(GameObject& original, Transform* parent);

private:
    Runtime& runtime_;
};
