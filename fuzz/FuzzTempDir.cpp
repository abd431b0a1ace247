/*
 * Makes a uniquely named scratch folder, writes files into it, and deletes it along with the
 * object.
 */
#include "FuzzTempDir.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

FuzzTempDir::FuzzTempDir(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's inside pattern itself, so path_ must be copied after this call.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

FuzzTempDir::~FuzzTempDir() {
    // With an error code, remove_all reports a failed deletion here instead of throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void FuzzTempDir::write(const fs::path& relative, const std::uint8_t* data, std::size_t size) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FuzzTempDir::clear() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) fs::remove_all(entry.path(), ec);
}
