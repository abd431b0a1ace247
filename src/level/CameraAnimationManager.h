#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

class Text;

// The level's intro: three scripted cameras with captions while the riding controls are hidden,
// then the controls of the chosen mode; the skip button ends it at once.
class CameraAnimationManager : public Behaviour {
public:
    Ref<Text> Sec1, Sec2, Sec3;  // countdown captions
    Ref<GameObject> Flicker;     // flash at the end
    Ref<GameObject> Timer;       // level timer group
    Ref<GameObject> a, b, brake, c, d, e, f, g, h, i, l, m;  // riding controls and HUD items
    Ref<GameObject> Mode;
    Ref<GameObject> Close;  // skip button
    Ref<GameObject> Steer;
    Ref<GameObject> health;
    Ref<GameObject> AccelBrake;
    std::vector<Ref<GameObject>> text;               // caption per intro camera
    std::vector<Ref<GameObject>> _animationCameras;  // the three intro cameras
    int counter = 0;

    void describe(Fields& fields) override;
    void start() override;
    void Change_cameras();
    void fdpljwpieq();
    void wait();
    void flicker();
    void close();
};
