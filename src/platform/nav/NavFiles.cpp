/*
 * Moves whole files between disk and byte buffers; failures come back as false with a message
 * naming the path.
 */
#include "platform/nav/NavFiles.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool readFileBytes(const fs::path& file, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) {
        error = "cannot read " + file.string() + ": " + ec.message();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // An empty file skips the read and succeeds with empty `bytes`; a file that shrank after it
    // was measured fails here as a short read.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read " + file.string();
        return false;
    }
    return true;
}

bool writeFileReplacing(const fs::path& file, std::span<const std::uint8_t> bytes, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Appended to the full name, so mesh.bin goes through mesh.bin.partial in the same folder and
    // the rename stays on one volume.
    fs::path temporary = file;
    temporary += ".partial";
    {
        // The inner scope closes the stream before the rename, since Windows refuses to rename an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out ||
            !out.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size())) ||
            !out.flush()) {
            error = "cannot write " + temporary.string();
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}
