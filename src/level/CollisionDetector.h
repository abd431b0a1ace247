#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Text;

// A no-touch volume: the bike entering it loses the level 1.5 s later.
class CollisionDetector : public Behaviour {
public:
    Ref<Text> Collisiontext;  // not used
    bool OneTime = true;      // the hit sound may play

    void describe(Fields& f) override;
    void onTriggerEnter(Collider& other) override;
    void wait();
    void a();
};
