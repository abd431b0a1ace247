#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Button;
class Text;

// One gift of the bonus panel: its button and the text of its first child.
class BonusButton : public Behaviour {
public:
    int _bonusId = 0;  // its index in the panel's list
    Ref<Button> _bonusButton;
    Ref<Text> _bonusText;

    void describe(Fields& f) override;
    // Takes its own button and its first child's text (the panel may enable it before any start-up).
    void awake() override;
    // The button's tap: hands this gift to the panel it sits in.
    void Avail();
};
