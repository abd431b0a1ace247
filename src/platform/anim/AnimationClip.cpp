/*
 * Reads keyframe clips from JSON, checks them, and turns a time into a value. On reading, the key
 * codec parses each [time, value] pair, the track's describe checks the property, the value sizes
 * and the order of the keys, and the clip's describe asks for a name. For playback, clipTime maps
 * elapsed seconds onto the clip, while sample and sampleRotation both find their pair of keys
 * through segmentAt. That search counts on what describe checked: at least one key, in time order.
 */
#include "platform/anim/AnimationClip.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

void FieldCodec<AnimationKey>::read(const Json& j, AnimationKey& v, FieldContext& c) {
    if (!j.is_array() || j.size() != 2)
        c.fail("expected a key [time, value], got " + fields_detail::kindOf(j) +
               (j.is_array() ? " of " + std::to_string(j.size()) : std::string()));
    v.time = fields_detail::finiteFloat(j[0], c);
    if (v.time < 0) c.fail("a key's time must not be negative, got " + fields_detail::numberText(v.time));
    const Json& value = j[1];
    // A list of one number ends with a count of 1, just like a bare number, so [1.2, [5]] is
    // written back as [1.2, 5].
    if (value.is_array()) {
        fields_detail::readFloats(value, v.value.data(), 1, v.value.size(), c);
        v.count = static_cast<int>(value.size());
    } else {
        v.value[0] = fields_detail::finiteFloat(value, c);
        v.count = 1;
    }
}

Json FieldCodec<AnimationKey>::write(const AnimationKey& v, FieldContext&) {
    if (v.count == 1) return Json::array({v.time, v.value[0]});
    Json value = Json::array();
    for (int i = 0; i < v.count; ++i) value.push_back(v.value[static_cast<std::size_t>(i)]);
    return Json::array({v.time, value});
}

void AnimationTrack::describe(Fields& f) {
    f("target", target)("property", property)("smooth", smooth)("keys", keys);
    if (f.mode() != Fields::Mode::Read) return;
    FieldContext& c = f.context();
    // The path names the place a failure is about, so each push is matched by a pop, and
    // "property" is swapped for "keys" once the property has passed.
    c.fieldPath.push_back("property");
    if (property.empty())
        c.fail("a track needs a property: \"position\", \"rotation\", \"scale\" or \"Component.field\"");
    if (kind() == Kind::Field && (componentType().empty() || fieldName().empty()))
        c.fail("unknown property \"" + property +
               "\": expected \"position\", \"rotation\", \"scale\" or \"Component.field\"");
    c.fieldPath.back() = "keys";
    if (keys.empty()) c.fail("a track needs at least one key");
    // A field track takes its size from its first key, and the others must match it; position,
    // rotation and scale need exactly three numbers.
    const int size = kind() == Kind::Field ? keys.front().count : 3;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        c.fieldPath.push_back(fields_detail::indexLabel(i));
        if (keys[i].count != size)
            c.fail("a " + property + " key holds " + std::to_string(size) +
                   (size == 1 ? " number" : " numbers") + ", this one " + std::to_string(keys[i].count));
        // Equal times pass: two keys at 1.0 make a jump there.
        if (i > 0 && keys[i].time < keys[i - 1].time)
            c.fail("keys must be in time order: " + fields_detail::numberText(keys[i].time) +
                   " comes after " + fields_detail::numberText(keys[i - 1].time));
        c.fieldPath.pop_back();
    }
    c.fieldPath.pop_back();
}

AnimationTrack::Kind AnimationTrack::kind() const {
    if (property == "position") return Kind::Position;
    if (property == "rotation") return Kind::Rotation;
    if (property == "scale") return Kind::Scale;
    return Kind::Field;
}

std::string AnimationTrack::componentType() const {
    // Splits at the first dot, so "A.b.c" gives "A" here and "b.c" from fieldName. Without a dot
    // both are empty, which describe rejects.
    const auto dot = property.find('.');
    return dot == std::string::npos ? std::string() : property.substr(0, dot);
}

std::string AnimationTrack::fieldName() const {
    const auto dot = property.find('.');
    return dot == std::string::npos ? std::string() : property.substr(dot + 1);
}

// Needs at least one key; both callers test for that first. Times at or outside the ends give one
// key twice with a fraction of 0.
AnimationTrack::Segment AnimationTrack::segmentAt(float time) const {
    const float first = keys.front().time, last = keys.back().time;
    if (time <= first) return {0, 0, 0};
    if (time >= last) return {keys.size() - 1, keys.size() - 1, 0};
    if (smooth) {
        // Smoothstep over the whole track: with keys from 0 to 2 and a time of 0.5, u is 0.25, the
        // eased share 0.15625 and the time looked up 0.3125.
        const float u = (time - first) / (last - first);
        time = first + u * u * (3 - 2 * u) * (last - first);
    }
    // The first key after `time`; keys at one time make a jump, taken at that time.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const AnimationKey& k) { return t < k.time; });
    // Easing may round onto the end.
    if (next == keys.end()) return {keys.size() - 1, keys.size() - 1, 0};
    // Keeps the subtraction below from wrapping under zero.
    if (next == keys.begin()) return {0, 0, 0};
    const std::size_t to = static_cast<std::size_t>(next - keys.begin());
    const std::size_t from = to - 1;
    // The divisor is above zero, since keys[from].time <= time < keys[to].time.
    return {from, to, (time - keys[from].time) / (keys[to].time - keys[from].time)};
}

std::array<float, 4> AnimationTrack::sample(float time) const {
    if (keys.empty()) return {};
    const Segment s = segmentAt(time);
    const AnimationKey &a = keys[s.from], &b = keys[s.to];
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * s.fraction;
    return out;
}

Quat AnimationTrack::sampleRotation(float time) const {
    if (keys.empty()) return Quat(1, 0, 0, 0);
    const Segment s = segmentAt(time);
    const auto euler = [](const AnimationKey& k) { return Vec3(k.value[0], k.value[1], k.value[2]); };
    const Quat a = math::fromEuler(euler(keys[s.from]));
    if (s.from == s.to) return a;
    // From 0 to 270 degrees about one axis this turns 90 degrees backwards, and from 0 to 360 it
    // does not move; longer turns need keys in between.
    return glm::slerp(a, math::fromEuler(euler(keys[s.to])), s.fraction);
}

void AnimationClip::describe(Fields& f) {
    f("name", name)("wrapMode", wrapMode)("tracks", tracks);
    if (f.mode() != Fields::Mode::Read) return;
    if (name.empty()) {
        f.context().fieldPath.push_back("name");
        f.context().fail("a clip needs a name");
    }
}

float AnimationClip::length() const {
    float out = 0;
    for (const AnimationTrack& t : tracks) out = std::max(out, t.length());
    return out;
}

float AnimationClip::clipTime(float elapsed) const {
    const float end = length();
    // With an end of 2, an elapsed 5 gives 1 and exactly 2 gives 0. A length of 0 is kept away
    // from fmod, which would return NaN.
    if (wrapMode == WrapMode::Loop) return end > 0 ? std::fmod(std::max(elapsed, 0.0f), end) : 0.0f;
    return std::clamp(elapsed, 0.0f, end);
}
