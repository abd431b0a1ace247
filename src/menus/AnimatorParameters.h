#pragma once

#include <string>

// The parameters of a character's animation state machine, as game code writes them. An animation
// component implements this; until one exists on an object, writes go nowhere.
class AnimatorParameters {
public:
    virtual ~AnimatorParameters() = default;
    virtual void setBool(const std::string& name, bool value) = 0;
    virtual void setFloat(const std::string& name, float value) = 0;
};
