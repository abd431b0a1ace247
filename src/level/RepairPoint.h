#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

// A garage: standing in it 2 s starts a short repair scene that fills the battery bar.
class RepairPoint : public Behaviour {
public:
    std::vector<Ref<GameObject>> Garage_Particles;  // per bike index
    Ref<GameObject> Repair_Point;
    Ref<GameObject> Screen_Fader;
    Ref<GameObject> Panel;
    Ref<GameObject> Man;  // the mechanic
    bool ikwari = true;   // not repaired yet

    void describe(Fields& f) override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void wait();
    void wait2();
    void wait1();

private:
    // The chosen bike's repair effect (empty when the scene has none for it).
    Ref<GameObject> particles() const;
    void mechanicWalks();
};
