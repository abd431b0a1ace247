#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Math.h"

#include <array>
#include <string>
#include <vector>

// What a clip does when its time runs past its last key.
enum class WrapMode {
    Once,         // stops on the last key
    Loop,         // starts again from the first
    ClampForever  // holds the last key and keeps playing
};

inline const std::vector<std::string>& enumNames(WrapMode) {
    static const std::vector<std::string> names{"once", "loop", "clampForever"};
    return names;
}

// One key of a track: a time in seconds from the clip's start and a value of 1 to 4 numbers, written
// [t, value] with the value a number or a list ([0.5, 60], [1.2, [0, 3, -6]]).
struct AnimationKey {
    float time = 0;
    int count = 0;
    std::array<float, 4> value{};
};

template <>
struct FieldCodec<AnimationKey> {
    static void read(const Json& j, AnimationKey& v, FieldContext& c);
    static Json write(const AnimationKey& v, FieldContext& c);
};

// A property of one object animated from keys, linearly between them.
struct AnimationTrack {
    enum class Kind { Position, Rotation, Scale, Field };

    std::string target;    // "" for the animated object itself, or a child path ("Rig/Cam")
    std::string property;  // "position", "rotation" (Euler degrees), "scale" of the local transform,
                           // or a component's field of floats ("Camera.fieldOfView")
    bool smooth = false;   // eases in and out over the whole track rather than moving at key speed
    std::vector<AnimationKey> keys;

    // Reads and checks the track on its own (known property, keys in time order, one value size).
    void describe(Fields& f);

    Kind kind() const;
    // For a field track: "Camera" and "fieldOfView".
    std::string componentType() const;
    std::string fieldName() const;
    float length() const { return keys.empty() ? 0.0f : keys.back().time; }

    // The value at `time`: the first key before the first, the last after the last.
    std::array<float, 4> sample(float time) const;
    // A rotation track at `time`: its Euler keys as rotations, turned the short way between keys.
    Quat sampleRotation(float time) const;

private:
    // The key before `time` (clamped), the fraction towards the next, with the track's easing.
    struct Segment {
        std::size_t from = 0, to = 0;
        float fraction = 0;
    };
    Segment segmentAt(float time) const;
};

// A named motion: tracks played together on one timeline.
struct AnimationClip {
    std::string name;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationTrack> tracks;

    void describe(Fields& f);

    // The last key time of all tracks.
    float length() const;
    // The time on the clip's timeline after `elapsed` seconds of play.
    float clipTime(float elapsed) const;
    // A clip that plays once is done at its end; the others play on until stopped.
    bool finishedAt(float elapsed) const { return wrapMode == WrapMode::Once && elapsed >= length(); }
};
