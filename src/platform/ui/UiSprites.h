#pragma once

#include "platform/ui/UiDrawList.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

// Images widgets draw: PNG files under the content folder ("sprites/wheel.png") and images drawn
// here ("builtin:circle", "builtin:ring", "builtin:wheel", "builtin:rounded", "builtin:arrow",
// "builtin:white"). A missing or bad file gives one error line and a checker placeholder.
class UiSprites {
public:
    explicit UiSprites(std::filesystem::path root) : root_(std::move(root)) {}

    // Never null; the same image for the same name.
    std::shared_ptr<const UiImage> get(const std::string& name);
    const std::shared_ptr<const UiImage>& placeholder();

private:
    std::shared_ptr<UiImage> load(const std::string& name);
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<const UiImage>> images_;
    std::shared_ptr<const UiImage> placeholder_;
};
