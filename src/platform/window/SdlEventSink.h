#pragma once

union SDL_Event;

// Receives every window and device event the window's event pump reads, in order (input devices).
class SdlEventSink {
public:
    virtual ~SdlEventSink() = default;
    virtual void handleSdlEvent(const SDL_Event& event) = 0;
};
