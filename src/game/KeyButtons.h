#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/input/KeyCode.h"

#include <string>
#include <vector>

class Button;

// A key that presses on-screen buttons: it clicks the first of `buttons` that is on screen and can be
// pressed, so listing the innermost panel's buttons first makes the key act on what the player sees.
// "escape" is also a phone's back key.
class KeyButtons : public Behaviour {
public:
    std::string key = "escape";        // a key name ("return", "space", "p")
    std::vector<Ref<Button>> buttons;  // first match wins

    void describe(Fields& f) override;
    void start() override;
    void update() override;

private:
    KeyCode code_ = KeyCode::None;
};
