#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class AnimatorGraph;
class SkinnedMeshRenderer;
struct SkinnedModel;

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

class Animator;

// A behaviour on the animator's own object that places limb goals: called once per evaluation, after
// the clips are blended and before the limbs are solved.
class AnimatorIKHandler {
public:
    virtual ~AnimatorIKHandler() = default;
    virtual void onAnimatorIK(Animator& animator) = 0;
};

// Poses the bones of the skinned model below it from an animation graph (scene data: parameters,
// states that play a clip or a blend tree over float parameters, transitions on conditions with
// cross-fades), then bends hands and feet towards goals by two-bone inverse kinematics. Evaluates
// once per frame after the frame hooks, on simulation time. Disabled, it leaves the bones as they
// are (a ragdoll or a script may move them). A graph or model that cannot be used logs one line
// naming the file or object and the character keeps its bind pose.
//   {"type": "Animator", "controller": "characters/Pedestrian.anim.json", "applyRootMotion": false}
class Animator : public Behaviour {
public:
    Animator();
    ~Animator() override;

    void describe(Fields& f) override;
    void awake() override;
    void start() override;
    void lateUpdate() override;

    // Parameters by name; an unknown name logs one line per name and is ignored (reads give 0/false).
    void setFloat(const std::string& name, float value);
    void setBool(const std::string& name, bool value);
    void setTrigger(const std::string& name);
    float getFloat(const std::string& name) const;
    bool getBool(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    // The state playing now (the destination while cross-fading); empty without a graph.
    const std::string& currentState() const;
    bool isInTransition() const;
    // Seconds into the current state, and the same as a fraction of its clip's length (may exceed 1).
    float normalizedTime() const;

    // Limb goals in world space; weights 0..1 (0: the animated limb, 1: the goal). Reset to 0 before
    // every IK pass, so a handler sets them each time.
    void setIKPosition(AvatarIKGoal goal, const Vec3& position);
    void setIKRotation(AvatarIKGoal goal, const Quat& rotation);
    void setIKPositionWeight(AvatarIKGoal goal, float weight);
    void setIKRotationWeight(AvatarIKGoal goal, float weight);
    Vec3 ikPosition(AvatarIKGoal goal) const;
    float ikPositionWeight(AvatarIKGoal goal) const;
    float ikRotationWeight(AvatarIKGoal goal) const;

    // With root motion on, the root joint's horizontal travel and turn in the clips move this object
    // and the root bone keeps its place; off, the bone moves and the object does not. The last
    // evaluation's travel is readable either way.
    bool applyRootMotion() const { return applyRootMotion_; }
    void setApplyRootMotion(bool on) { applyRootMotion_ = on; }
    Vec3 deltaPosition() const { return deltaPosition_; }
    Quat deltaRotation() const { return deltaRotation_; }

    // Runs one evaluation now over `seconds` (the frame hook calls it with the frame's scaled time).
    // No time (a time scale of 0) holds the last pose: nothing is evaluated once a pose was made.
    void evaluate(float seconds);
    // Whether a graph and a skinned model were found and fit each other.
    bool isValid() const;

    // The graph file, relative to the assets root; setting it reads the file (at wake-up if that
    // has not run yet) and starts the new graph at its entry state.
    const std::string& controller() const { return controller_; }
    void setController(const std::string& file);
    // Uses a graph read elsewhere (tools, tests) in place of the file.
    void setGraph(std::shared_ptr<const AnimatorGraph> graph);
    const AnimatorGraph* graph() const { return graph_.get(); }
    // Rate of the whole graph (1: as authored): clips and cross-fades run this much faster; negative
    // reads as 0, which holds the clips while parameters and IK still apply.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed > 0 ? speed : 0.0f; }
    // Seconds spent in the current state (the destination while cross-fading).
    float stateTime() const;
    // How far the cross-fade has come, 0..1; 0 when not in a transition.
    float transitionProgress() const;

private:
    struct Goal {
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };

    void loadController();
    // Finds the renderer and fits the graph to its model (again when the model changed); false
    // while there is nothing to animate.
    bool bind();
    void resetPlayback();
    void enterState(int state);
    void tryTransitions();
    void advance(float seconds);
    void makePose();
    void takeRootMotion();
    void writeBones();
    void runIk();
    void solveLimb(std::size_t goal);
    // The parameter's index when `name` exists and is of one of the types (as AnimatorGraph's
    // ParameterType bits); otherwise -1, and one log line the first time for that name.
    int parameterIndex(const std::string& name, unsigned types, const char* wanted) const;

    std::string controller_;
    bool applyRootMotion_ = false;
    bool woken_ = false;
    float speed_ = 1;
    std::shared_ptr<const AnimatorGraph> graph_;
    Ref<SkinnedMeshRenderer> renderer_;
    std::array<Goal, 4> goals_{};
    Vec3 deltaPosition_{0.0f};
    Quat deltaRotation_{1, 0, 0, 0};
    struct Playback;
    std::unique_ptr<Playback> run_;  // parameter values, state times, cross-fade
};
