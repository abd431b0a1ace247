#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// A private folder under the system's temporary directory for one fuzz run, removed at exit.
class FuzzTempDir {
public:
    explicit FuzzTempDir(const char* prefix);
    ~FuzzTempDir();
    FuzzTempDir(const FuzzTempDir&) = delete;
    FuzzTempDir& operator=(const FuzzTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the bytes to a file under the folder (creating subfolders).
    void write(const std::filesystem::path& relative, const std::uint8_t* data, std::size_t size) const;
    // Empties the folder, keeping the folder itself.
    void clear() const;

private:
    std::filesystem::path path_;
};
