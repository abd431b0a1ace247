#pragma once

#include <string>
#include <string_view>

// The rule for addresses the game fetches or hands to the browser: http or https, then "//" and a
// host. Anything else (file:, javascript:, a store app's own scheme, a bare host name) is refused.
// Returns the reason it is refused (without the address), or an empty text when it is fine.
std::string webAddressRefusal(std::string_view url);

// The address as it may appear in one log line: control and non-ASCII bytes escaped as \xNN, cut to
// a few hundred characters.
std::string printableAddress(std::string_view url);
