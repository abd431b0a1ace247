/*
 * Loads binary glTF from disk or memory through tinygltf and flattens accessors into plain
 * doubles. Both loaders fill the caller's model and error text and return whether loading
 * succeeded; an accessor is then read from that model by index.
 */
#pragma once

// Reads the generated character files with the glTF library itself, so the checks do not lean on the
// game's own reader.
#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace chargen_test {

// Warnings are collected because the library takes a place for them, then dropped; only the error
// text reaches the caller.
inline bool loadGlb(const std::filesystem::path& file, tinygltf::Model& model, std::string& error) {
    tinygltf::TinyGLTF loader;
    std::string warning;
    return loader.LoadBinaryFromFile(&model, &error, &warning, file.string());
}

inline bool parseGlb(const std::vector<unsigned char>& bytes, tinygltf::Model& model, std::string& error) {
    tinygltf::TinyGLTF loader;
    std::string warning;
    return loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                       static_cast<unsigned>(bytes.size()));
}

// Every component of an accessor as double, element after element.
inline std::vector<double> readAccessor(const tinygltf::Model& m, int index) {
    // The checked lookups throw on a bad index, so a broken reference fails the test instead of
    // reading stray memory.
    const tinygltf::Accessor& a = m.accessors.at(index);
    const tinygltf::BufferView& v = m.bufferViews.at(a.bufferView);
    // The view's offset is relative to the buffer and the accessor's to the view, so the two add
    // up.
    const unsigned char* base = m.buffers.at(v.buffer).data.data() + v.byteOffset + a.byteOffset;
    const int comps = tinygltf::GetNumComponentsInType(a.type);
    const int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    // A stride of 0 means tightly packed elements: a VEC3 of floats then advances 3 * 4 = 12
    // bytes.
    const std::size_t stride = v.byteStride ? v.byteStride : static_cast<std::size_t>(comps * size);
    std::vector<double> out;
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < comps; ++c) {
            const unsigned char* p = base + i * stride + c * size;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    float f;
                    // Copying the bytes out avoids reading through a pointer that may not be
                    // aligned for the type.
                    std::memcpy(&f, p, 4);
                    out.push_back(f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, p, 2);
                    out.push_back(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // Integers come out as stored, whatever the accessor's normalized flag says: a
                    // byte of 255 becomes 255.0, not 1.0.
                    out.push_back(*p);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t u;
                    std::memcpy(&u, p, 4);
                    out.push_back(u);
                    break;
                }
                default:
                    // Other component types give 0, which keeps the result at count times
                    // components, so element positions still line up.
                    out.push_back(0);
            }
        }
    return out;
}

}  // namespace chargen_test
