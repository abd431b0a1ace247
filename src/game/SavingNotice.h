#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Runtime;
class Text;

// Tells the player once a launch, with a line in the log and a short notice on screen, that progress
// is not being saved (a write failed, the data folder is read-only, the store is from a newer
// version). The game goes on; the notice goes after a few seconds.
class SavingNotice : public Behaviour {
public:
    static constexpr const char* kTemplate = "SavingNotice";

    float showSeconds = 6;  // real seconds the notice stays on screen
    Ref<GameObject> panel;  // what is shown while the notice is up
    Ref<Text> reason;       // filled with why nothing is saved

    // Puts the notice (from its template) into the running game, kept across scene loads.
    static void addTo(Runtime& runtime);

    void describe(Fields& f) override;
    void start() override;
    void update() override;

    bool told() const { return told_; }

private:
    void show(bool visible);

    bool told_ = false;
    float secondsLeft_ = 0;
};
