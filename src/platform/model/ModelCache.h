#pragma once

#include "platform/model/GltfModel.h"

#include <filesystem>
#include <memory>
#include <string>

// Models shared by path for the whole run, so that reloading a scene reads no file twice. A failed
// load is not remembered: fixing the file and loading again works.
std::shared_ptr<const GltfModel> loadModelCached(const std::filesystem::path& file, std::string& error);
