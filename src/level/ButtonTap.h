#pragma once

#include <string_view>
#include <vector>

class Button;
class Runtime;

// Taps, as a finger does (down and up at the middle of its on-screen rectangle), the first of
// `buttons` that is shown, interactable and whose click calls `handler`. Returns the button tapped,
// or null when none qualifies.
Button* tapBoundButton(Runtime& runtime, const std::vector<Button*>& buttons, std::string_view handler,
                       int finger);
