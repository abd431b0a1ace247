#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Binary glTF written by hand, so that tests can make files the writer never would (broken indices,
// odd component types, joints listed children first).
struct GlbBuilder {
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
    std::vector<unsigned char> bin;

    // Appends raw bytes as a buffer view (4-byte aligned); returns its index.
    int view(const void* data, std::size_t bytes) {
        while (bin.size() % 4) bin.push_back(0);
        const std::size_t offset = bin.size();
        bin.resize(offset + bytes);
        if (bytes) std::memcpy(bin.data() + offset, data, bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }
    // An accessor over `values` stored as `T` (componentType 5120..5126), `count` elements of `type`.
    template <class T>
    int accessor(const std::vector<T>& values, const char* type, int componentType, std::size_t count,
                 bool normalized = false) {
        nlohmann::json a = {{"bufferView", view(values.data(), values.size() * sizeof(T))},
                            {"componentType", componentType},
                            {"count", count},
                            {"type", type}};
        if (normalized) a["normalized"] = true;
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    int floats(const std::vector<float>& values, const char* type, std::size_t perElement) {
        return accessor(values, type, 5126, values.size() / perElement);
    }

    std::vector<unsigned char> glb() const {
        nlohmann::json d = doc;
        std::vector<unsigned char> b = bin;
        while (b.size() % 4) b.push_back(0);
        d["buffers"] = nlohmann::json::array({{{"byteLength", b.size()}}});
        std::string text = d.dump();
        while (text.size() % 4) text.push_back(' ');
        // Header, then the JSON and BIN chunks, each with its length and type.
        std::vector<unsigned char> out(12 + 8 + text.size() + 8 + b.size());
        std::size_t at = 0;
        auto u32 = [&out, &at](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at++] = static_cast<unsigned char>(v >> (8 * i));
        };
        u32(0x46546C67);  // "glTF"
        u32(2);
        u32(static_cast<std::uint32_t>(out.size()));
        u32(static_cast<std::uint32_t>(text.size()));
        u32(0x4E4F534A);  // JSON
        std::memcpy(out.data() + at, text.data(), text.size());
        at += text.size();
        u32(static_cast<std::uint32_t>(b.size()));
        u32(0x004E4942);  // BIN
        if (!b.empty()) std::memcpy(out.data() + at, b.data(), b.size());
        return out;
    }
};

// A square bar 2 m tall standing on the origin, skinned to two joints: "Root" at the foot and "Tip"
// at 1 m, its child. Rings of four vertices at 0, 0.5, 1, 1.5 and 2 m; those below 1 m follow Root,
// those above Tip, the middle ring half each. One clip "Bend" turns Tip 90 degrees about Z over 1 s.
struct BarOptions {
    bool childFirst = false;  // the skin lists Tip before Root
    int jointType = 5121;     // JOINTS_0 as unsigned bytes (5121) or shorts (5123)
    int weightType = 5126;    // WEIGHTS_0 as floats, or normalised unsigned bytes / shorts
    float width = 0.2f;
    int extraJoints = 0;  // further joints chained under Tip, moving no vertex
};

inline GlbBuilder barBuilder(const BarOptions& o = {}) {
    GlbBuilder g;
    std::vector<float> positions, normals;
    std::vector<std::uint16_t> joints;  // skin slots: 0 Root, 1 Tip (swapped when childFirst)
    std::vector<float> weights;
    const float h = o.width / 2;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const int root = o.childFirst ? 1 : 0, tip = o.childFirst ? 0 : 1;
    for (int ring = 0; ring < 5; ++ring) {
        const float y = ring * 0.5f;
        for (const auto& c : corners) {
            positions.insert(positions.end(), {c[0], y, c[1]});
            normals.insert(normals.end(), {c[0] / h * 0.7071f, 0, c[1] / h * 0.7071f});
            const float toTip = ring < 2 ? 0.0f : ring == 2 ? 0.5f : 1.0f;
            joints.insert(joints.end(),
                          {static_cast<std::uint16_t>(root), static_cast<std::uint16_t>(tip), 0, 0});
            weights.insert(weights.end(), {1 - toTip, toTip, 0, 0});
        }
    }
    std::vector<std::uint16_t> indices;
    for (int ring = 0; ring < 4; ++ring)
        for (int side = 0; side < 4; ++side) {
            const auto a = static_cast<std::uint16_t>(ring * 4 + side),
                       b = static_cast<std::uint16_t>(ring * 4 + (side + 1) % 4);
            indices.insert(indices.end(),
                           {a, b, static_cast<std::uint16_t>(b + 4), a, static_cast<std::uint16_t>(b + 4),
                            static_cast<std::uint16_t>(a + 4)});
        }
    const int pos = g.floats(positions, "VEC3", 3);
    g.doc["accessors"][pos]["min"] = {-h, 0, -h};
    g.doc["accessors"][pos]["max"] = {h, 2, h};
    const int nrm = g.floats(normals, "VEC3", 3);
    int jnt = 0;
    if (o.jointType == 5121) {
        std::vector<std::uint8_t> j8(joints.begin(), joints.end());
        jnt = g.accessor(j8, "VEC4", 5121, 20);
    } else {
        jnt = g.accessor(joints, "VEC4", o.jointType, 20);
    }
    int wgt = 0;
    if (o.weightType == 5126) {
        wgt = g.floats(weights, "VEC4", 4);
    } else if (o.weightType == 5121) {
        std::vector<std::uint8_t> w;
        for (float f : weights) w.push_back(static_cast<std::uint8_t>(f * 255 + 0.5f));
        wgt = g.accessor(w, "VEC4", 5121, 20, true);
    } else {
        std::vector<std::uint16_t> w;
        for (float f : weights) w.push_back(static_cast<std::uint16_t>(f * 65535 + 0.5f));
        wgt = g.accessor(w, "VEC4", 5123, 20, true);
    }
    const int idx = g.accessor(indices, "SCALAR", 5123, indices.size());
    g.doc["materials"] = {
        {{"name", "Paint"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.9, 0.2, 0.1, 1}}}}}};
    g.doc["meshes"] = {
        {{"name", "Bar"},
         {"primitives",
          {{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"JOINTS_0", jnt}, {"WEIGHTS_0", wgt}}},
            {"indices", idx},
            {"material", 0}}}}}};
    // Nodes: 0 the model's root, 1 the skinned mesh, 2 Root, 3 Tip, then the extra chain.
    nlohmann::json nodes = {{{"name", "Model"}, {"children", {1, 2}}},
                            {{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
                            {{"name", "Root"}, {"children", {3}}},
                            {{"name", "Tip"}, {"translation", {0, 1, 0}}}};
    std::vector<int> skinJoints = o.childFirst ? std::vector<int>{3, 2} : std::vector<int>{2, 3};
    std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<float> tipIbm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    std::vector<float> ibms = o.childFirst ? tipIbm : ibm;
    ibms.insert(ibms.end(), (o.childFirst ? ibm : tipIbm).begin(), (o.childFirst ? ibm : tipIbm).end());
    for (int e = 0; e < o.extraJoints; ++e) {
        const int node = static_cast<int>(nodes.size());
        nodes[node - 1]["children"] = {node};
        nodes.push_back({{"name", "Extra" + std::to_string(e)}, {"translation", {0, 0.01, 0}}});
        skinJoints.push_back(node);
        std::vector<float> m = ibm;
        m[13] = -1.0f - 0.01f * static_cast<float>(e + 1);
        ibms.insert(ibms.end(), m.begin(), m.end());
    }
    g.doc["nodes"] = nodes;
    g.doc["skins"] = {{{"name", "BarSkin"},
                       {"joints", skinJoints},
                       {"skeleton", 2},
                       {"inverseBindMatrices", g.floats(ibms, "MAT4", 16)}}};
    g.doc["scenes"] = {{{"nodes", {0}}}};
    g.doc["scene"] = 0;
    // Bend: Tip from no turn to 90 degrees about Z (x, y, z, w).
    const int times = g.floats({0.0f, 1.0f}, "SCALAR", 1);
    const int turns = g.floats({0, 0, 0, 1, 0, 0, 0.7071068f, 0.7071068f}, "VEC4", 4);
    nlohmann::json sampler = {{"input", times}, {"output", turns}};
    nlohmann::json channel = {{"sampler", 0}, {"target", {{"node", 3}, {"path", "rotation"}}}};
    nlohmann::json bend = {{"name", "Bend"}};
    bend["samplers"] = nlohmann::json::array({sampler});
    bend["channels"] = nlohmann::json::array({channel});
    g.doc["animations"] = nlohmann::json::array({bend});
    return g;
}

inline std::vector<unsigned char> barGlb(const BarOptions& o = {}) { return barBuilder(o).glb(); }
