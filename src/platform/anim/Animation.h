#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

// Plays one of its named clips at a time on simulation time (a time scale of 0 holds it): the local
// position, rotation and scale of its object or of objects below it, and component fields of floats
// by name. With `playAutomatically` the default `clip` starts whenever the component is enabled.
//   {"type": "Animation", "clip": "Rise", "clips": [{"name": "Rise", "wrapMode": "once", "tracks": [
//     {"target": "Cam", "property": "position", "smooth": true, "keys": [[0, [0, 1, -5]], [2, [0, 6, -9]]]},
//     {"target": "Cam", "property": "Camera.fieldOfView", "keys": [[0, 50], [2, 60]]}]}]}
class Animation : public Behaviour {
public:
    std::vector<AnimationClip> clips;
    std::string clip;  // the default clip; empty for none
    bool playAutomatically = true;

    void describe(Fields& f) override;
    void onEnable() override;
    void update() override;

    // Plays the named clip from its start (its first keys apply at once). An unknown name says so in
    // the log and leaves nothing playing.
    void play(const std::string& name);
    // Leaves the animated objects as they are.
    void stop();
    bool isPlaying() const { return playing_ >= 0; }
    bool isPlaying(const std::string& name) const;
    // The clip playing now, or null.
    const AnimationClip* playing() const;
    // Seconds into the current clip (kept within one round of a looping clip).
    float elapsed() const { return elapsed_; }
    const AnimationClip* findClip(const std::string& name) const;

private:
    // Where a track writes; empty when its object or component could not be found.
    struct Binding {
        Ref<GameObject> object;
        Ref<Component> component;
        FloatField field;
    };
    void bind(const AnimationClip& clip);
    void apply(const AnimationClip& clip, float time);
    // Load-time checks that need the object and the registry: targets, fields and their limits.
    void check(FieldContext& context);

    int playing_ = -1;
    float elapsed_ = 0;
    std::vector<Binding> bindings_;
};
