#pragma once

class Rigidbody;

// Implemented by a component on a body's object that wants to hear when the body has fallen out of
// the world: below the scene's lowest static geometry by more than the physics system's fall margin.
// Heard once per fall; the body must climb back above the line before it is heard again.
class FallListener {
public:
    virtual ~FallListener() = default;
    virtual void onFellOutOfWorld(Rigidbody& body) = 0;
};
