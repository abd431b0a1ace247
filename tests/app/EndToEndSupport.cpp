#include "app/EndToEndSupport.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string name = (fs::temp_directory_path() / "vantrel-e2e-XXXXXX").string();
    if (mkdtemp(name.data())) path = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

bool levelLogicIn() {
    std::ifstream in(fs::path(VANTREL_ASSETS_DIR) / "templates" / "ParkingSpot.json");
    const nlohmann::json spot = nlohmann::json::parse(in, nullptr, false);
    bool found = false;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            if (j.value("type", "") == "ParkIt") found = true;
            for (const auto& [key, value] : j.items()) walk(value);
        } else if (j.is_array()) {
            for (const auto& value : j) walk(value);
        }
    };
    walk(spot);
    return found;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
