/*
 * Gives a test its own temporary folder and reads a file whole.
 */
#include "app/EndToEndSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string name = (fs::temp_directory_path() / "vantrel-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place; if it fails, path stays empty and the destructor removes
    // nothing.
    if (mkdtemp(name.data())) path = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
