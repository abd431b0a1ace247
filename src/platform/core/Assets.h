#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A parsed template file: objects (one root) that Scene::instantiate copies into the scene.
class Template {
public:
    Template(std::string name, std::string file, nlohmann::json objects)
        : name_(std::move(name)), file_(std::move(file)), objects_(std::move(objects)) {}
    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }  // for error messages
    const nlohmann::json& objects() const { return objects_; }

private:
    std::string name_;
    std::string file_;
    nlohmann::json objects_;
};

// The content folder: scene files under scenes/ (found by the scene name they declare) and template
// files under templates/ (found by their template name).
class Assets {
public:
    explicit Assets(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // Where content files are looked for, in order: the content folder, the "generated" folder beside
    // it (content the build makes: sounds, characters), then the "generated" folders beside the
    // executable, one folder up from it and in the install's share folder.
    std::vector<std::filesystem::path> contentFolders() const;
    // `relative` ("characters/Rider.glb") in the first of those folders that holds it; the path under
    // the content folder when none does, so that a message names where it was expected.
    std::filesystem::path findFile(const std::filesystem::path& relative) const;
    std::optional<std::filesystem::path> sceneFile(const std::string& sceneName);
    std::vector<std::string> sceneNames();
    // Parsed once and shared; throws SceneError when missing or bad.
    std::shared_ptr<const Template> loadTemplate(const std::string& name);

    // Parses a JSON file; throws SceneError naming the file (and the line of a syntax error).
    nlohmann::json readJson(const std::filesystem::path& file) const;
    // Parses JSON text shown as `shown` in messages; throws SceneError on bad text, on a number that
    // does not fit and on nesting deeper than kMaxJsonDepth.
    static nlohmann::json parseJson(const std::string& text, const std::string& shown);
    // A key that an object of the text gives more than once (the parsed value keeps the last).
    struct JsonKey {
        std::string parent;  // the key of the object holding it; empty at the top
        std::string key;
        int depth = 0;  // 1 for the members of the top object
    };
    // As above, also listing every repeated key in `repeated`.
    static nlohmann::json parseJson(const std::string& text, const std::string& shown,
                                    std::vector<JsonKey>* repeated);
    static constexpr int kMaxJsonDepth = 128;
    // The path as messages show it: "assets/scenes/Boot.json".
    std::string displayPath(const std::filesystem::path& file) const;

private:
    void indexScenes();
    void indexTemplates();
    // Logs, once each, the scene files the index had to skip, except the one named `except`.
    void reportSkippedScenes(const std::string& except);

    struct SkippedScene {
        std::filesystem::path file;
        std::string error;
        bool reported = false;
    };

    std::filesystem::path root_;
    bool scenesIndexed_ = false;
    bool templatesIndexed_ = false;
    std::map<std::string, std::filesystem::path> scenes_;
    std::map<std::string, SkippedScene> skipped_;  // by file name without extension
    std::map<std::string, std::filesystem::path> templateFiles_;
    std::map<std::string, std::shared_ptr<const Template>> templates_;
};
