#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG files as RGBA rows, top row first.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);
bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error);
