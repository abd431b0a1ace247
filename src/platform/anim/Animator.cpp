#include "platform/anim/Animator.h"

#include "platform/core/Fields.h"

#include <map>

struct Animator::Playback {
    std::map<std::string, float> floats;
    std::map<std::string, bool> bools;
    std::string state;
};

Animator::Animator() : run_(std::make_unique<Playback>()) {}
Animator::~Animator() = default;

void Animator::describe(Fields& f) { f("controller", controller_)("applyRootMotion", applyRootMotion_); }
void Animator::awake() {}
void Animator::start() {}
void Animator::lateUpdate() {}
void Animator::setFloat(const std::string& name, float value) { run_->floats[name] = value; }
void Animator::setBool(const std::string& name, bool value) { run_->bools[name] = value; }
void Animator::setTrigger(const std::string& name) { run_->bools[name] = true; }
float Animator::getFloat(const std::string& name) const {
    auto it = run_->floats.find(name);
    return it == run_->floats.end() ? 0.0f : it->second;
}
bool Animator::getBool(const std::string& name) const {
    auto it = run_->bools.find(name);
    return it != run_->bools.end() && it->second;
}
bool Animator::hasParameter(const std::string& name) const {
    return run_->floats.count(name) || run_->bools.count(name);
}
const std::string& Animator::currentState() const { return run_->state; }
bool Animator::isInTransition() const { return false; }
float Animator::normalizedTime() const { return 0; }
void Animator::setIKPosition(AvatarIKGoal g, const Vec3& p) {
    goals_[static_cast<std::size_t>(g)].position = p;
}
void Animator::setIKRotation(AvatarIKGoal g, const Quat& q) {
    goals_[static_cast<std::size_t>(g)].rotation = q;
}
void Animator::setIKPositionWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<std::size_t>(g)].positionWeight = w;
}
void Animator::setIKRotationWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<std::size_t>(g)].rotationWeight = w;
}
Vec3 Animator::ikPosition(AvatarIKGoal g) const { return goals_[static_cast<std::size_t>(g)].position; }
float Animator::ikPositionWeight(AvatarIKGoal g) const {
    return goals_[static_cast<std::size_t>(g)].positionWeight;
}
float Animator::ikRotationWeight(AvatarIKGoal g) const {
    return goals_[static_cast<std::size_t>(g)].rotationWeight;
}
void Animator::evaluate(float) {}
bool Animator::isValid() const { return false; }
