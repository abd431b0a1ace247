/*
 * Turns a JSON rig document into a checked `RagdollRig`, or into one message saying what is wrong.
 * `parse` takes the layer, hands each entry of "bones" to `readBone`, which reads its numbers
 * through `readFloat` and `readVec`, and checks the parents last, when the names are all known. A
 * key that is left out keeps the default already in the struct, so the readers write into values
 * filled beforehand. The first fault found ends the reading and its message travels back through
 * `error`.
 */
#include "platform/anim/RagdollRig.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace {

using nlohmann::json;

// A missing key counts as success and leaves `out` alone. With `positive`, zero is refused too: a
// mass of 0 gives "mass" must be a positive number. The 1e6 bound holds in both directions, so
// -2e6 fails even without `positive`.
bool readFloat(const json& j, const char* key, float& out, bool positive, std::string& error) {
    const auto it = j.find(key);
    if (it == j.end()) return true;
    // The type test has to come first, since `get<double>` throws on a string or an object.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || std::abs(it->get<double>()) > 1e6 ||
        (positive && it->get<double>() <= 0)) {
        error = fmt::format("\"{}\" must be a{} number", key, positive ? " positive" : "");
        return false;
    }
    out = it->get<float>();
    return true;
}

bool readVec(const json& j, const char* key, Vec3& out, std::string& error) {
    const auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_array() || it->size() != 3) {
        error = fmt::format("\"{}\" must be [x, y, z]", key);
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const json& v = (*it)[static_cast<std::size_t>(i)];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > 1e6) {
            error = fmt::format("\"{}\" must be [x, y, z]", key);
            return false;
        }
        out[i] = v.get<float>();
    }
    return true;
}

bool readBone(const json& j, RagdollRig::Bone& b, std::string& error) {
    if (!j.is_object() || !j.contains("bone") || !j["bone"].is_string() ||
        j["bone"].get<std::string>().empty()) {
        error = "every bone needs a \"bone\" name";
        return false;
    }
    b.bone = j["bone"].get<std::string>();
    // Puts the bone's name in front of the message, so it serves only the checks made after the
    // name is read.
    auto fail = [&](const std::string& what) {
        error = fmt::format("bone \"{}\": {}", b.bone, what);
        return false;
    };
    if (auto p = j.find("parent"); p != j.end()) {
        if (!p->is_string()) return fail("\"parent\" must be a bone name");
        b.parent = p->get<std::string>();
    }
    std::string why;
    if (!readFloat(j, "mass", b.mass, true, why) || !readVec(j, "center", b.center, why)) return fail(why);
    const std::string shape = j.value("shape", std::string("box"));
    if (shape == "box") {
        b.shape = RagdollRig::Shape::Box;
        if (!readVec(j, "size", b.size, why)) return fail(why);
        // `readVec` accepts negative components, which a center may need, so the edges of a box
        // get their sign check here.
        if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) return fail("\"size\" must be positive");
    } else if (shape == "capsule" || shape == "sphere") {
        b.shape = shape == "capsule" ? RagdollRig::Shape::Capsule : RagdollRig::Shape::Sphere;
        if (!readFloat(j, "radius", b.radius, true, why) || !readFloat(j, "height", b.height, true, why))
            return fail(why);
        if (auto d = j.find("direction"); d != j.end()) {
            const std::string axis = d->is_string() ? d->get<std::string>() : "";
            if (axis != "x" && axis != "y" && axis != "z")
                return fail("\"direction\" must be \"x\", \"y\" or \"z\"");
            // The three letters are consecutive: "x" gives 0, "y" 1 and "z" 2, the numbering of
            // `Bone::direction`.
            b.direction = axis[0] - 'x';
        }
    } else {
        return fail(fmt::format("unknown shape \"{}\" (box, capsule or sphere)", shape));
    }
    if (auto jt = j.find("joint"); jt != j.end()) {
        if (!jt->is_object()) return fail("\"joint\" must be an object");
        RagdollRig::Joint& k = b.joint;
        // The angles are read with `positive` off because a twist limit may lie below zero, as the
        // default `lowTwist` of -20 does.
        if (!readVec(*jt, "axis", k.axis, why) || !readVec(*jt, "swingAxis", k.swingAxis, why) ||
            !readFloat(*jt, "lowTwist", k.lowTwist, false, why) ||
            !readFloat(*jt, "highTwist", k.highTwist, false, why) ||
            !readFloat(*jt, "swing1", k.swing1, false, why) ||
            !readFloat(*jt, "swing2", k.swing2, false, why))
            return fail("joint: " + why);
        // A zero vector gives no direction to turn about. The default axes pass, so this fails
        // only for axes given in the file.
        if (glm::length(k.axis) < 1e-6f || glm::length(k.swingAxis) < 1e-6f)
            return fail("joint: the axes must not be zero");
    }
    return true;
}

}  // namespace

std::optional<RagdollRig> RagdollRig::parse(const json& doc, std::string& error) {
    if (!doc.is_object() || !doc.contains("bones") || !doc["bones"].is_array()) {
        error = "no \"bones\" list";
        return std::nullopt;
    }
    RagdollRig rig;
    if (auto l = doc.find("layer"); l != doc.end()) {
        if (!l->is_string()) {
            error = "\"layer\" must be a layer name";
            return std::nullopt;
        }
        rig.layer = l->get<std::string>();
    }
    std::set<std::string> names;
    for (const json& j : doc["bones"]) {
        Bone b;
        if (!readBone(j, b, error)) return std::nullopt;
        if (!names.insert(b.bone).second) {
            error = fmt::format("bone \"{}\" is listed twice", b.bone);
            return std::nullopt;
        }
        rig.bones.push_back(std::move(b));
    }
    // A second pass, so that a bone may be listed before its parent: "Spine" with parent "Hips" is
    // accepted even when "Hips" comes later in the list.
    for (const Bone& b : rig.bones)
        if (!b.parent.empty() && (!names.count(b.parent) || b.parent == b.bone)) {
            error = fmt::format("bone \"{}\": parent \"{}\" is not a bone of the rig", b.bone, b.parent);
            return std::nullopt;
        }
    return rig;
}
