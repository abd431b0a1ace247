/*
 * Saves and loads tightly packed 8-bit RGBA images through stb, turning each failure into a short
 * text in error.
 */
#include "platform/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    // The buffer may be longer than needed; a 2 x 2 image needs 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "no pixels";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "the file cannot be written";
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error) {
    int channels = 0;
    // The last 4 makes stb expand the pixels to RGBA, whatever count channels reports.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = why ? why : "unreadable";
        return false;
    }
    rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}
