#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Assets;
struct SkinnedModel;

// An animation graph as read from a `*.anim.json` file: parameters, states that play a clip or a
// blend tree over float parameters, transitions on conditions with cross-fades, and the joints of
// the limbs that inverse kinematics bends. Every name inside the graph is checked when it is read;
// the clip and joint names once the model is known (checkModel). Shared by the characters that use
// the same file; never changed after it is read.
//   {"parameters": [{"name": "speed", "type": "float", "default": 0}, {"name": "grounded", "type": "bool"},
//                   {"name": "Turn", "type": "float"}, {"name": "Forward", "type": "float"},
//                   {"name": "Jump", "type": "trigger"}],
//    "ik": {"LeftHand": ["UpperArm.L", "LowerArm.L", "Hand.L"]},
//    "entry": "Ride",
//    "states": [{"name": "Ride", "speed": 1, "loop": true, "blend": {"parameter": "speed", "children": [
//                  {"threshold": 0, "clip": "Ride"}, {"threshold": 100, "clip": "RideFast"}]}},
//               {"name": "Walk", "blend": {"parameters": ["Turn", "Forward"], "children": [
//                  {"position": [0, 0], "clip": "Idle"}, {"position": [0, 1], "clip": "Run"}]}},
//               {"name": "Air", "clip": "Airborne", "speedParameter": "speed"}],
//    "transitions": [{"from": "Ride", "to": "Air", "duration": 0.15, "exitTime": 0.5,
//                     "conditions": [{"parameter": "grounded", "is": false}, {"parameter": "speed", "greater": 5},
//                                    {"parameter": "Jump"}]},
//                    {"from": "Any", "to": "Ride", "conditions": [{"parameter": "speed", "less": 1}]}]}
class AnimatorGraph {
public:
    enum class ParameterType { Float, Bool, Trigger };
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float value = 0;  // the default; 0 or 1 for a bool
    };

    // A clip, or a blend of child motions over one (1D) or two (2D) float parameters.
    struct Motion {
        enum class Kind { Clip, Blend1D, Blend2D };
        Kind kind = Kind::Clip;
        std::string clip;
        int parameterX = -1, parameterY = -1;  // indices into `parameters`
        std::vector<int> children;             // indices into `motions`
        std::vector<float> thresholds;         // 1D: one per child, rising
        std::vector<Vec2> positions;           // 2D: one per child
    };

    struct State {
        std::string name;
        int motion = -1;
        float speed = 1;          // playback rate, used unless `speedParameter` names a float
        int speedParameter = -1;  // index into `parameters`, or -1
        bool loop = true;
    };

    struct Condition {
        enum class Test { Is, Greater, Less, Trigger };
        int parameter = -1;
        Test test = Test::Trigger;
        float value = 0;  // Greater / Less
        bool is = true;   // Is
    };

    static constexpr int kAnyState = -1;
    struct Transition {
        int from = kAnyState;  // a state index, or kAnyState
        int to = 0;
        float duration = 0;   // seconds of linear cross-fade
        float exitTime = -1;  // fraction of the source state before it may fire; negative: any time
        std::vector<Condition> conditions;
    };

    // The limbs by goal, in AvatarIKGoal order: LeftFoot, RightFoot, LeftHand, RightHand.
    static constexpr std::array<const char*, 4> kGoalNames{"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
    struct Chain {
        bool present = false;
        std::array<std::string, 3> joints;  // upper, lower, end
    };

    std::string file;  // as messages show it
    std::vector<Parameter> parameters;
    std::vector<Motion> motions;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::array<Chain, 4> ik;
    int entry = 0;

    int findParameter(const std::string& name) const;
    int findState(const std::string& name) const;

    // Empty when every clip the states play is in `model` and every IK joint in its skeleton;
    // otherwise one line naming the file and the first name missing (`modelShown` names the model).
    std::string checkModel(const SkinnedModel& model, const std::string& modelShown) const;

    // Adds the clip motions under `motion` with their weights (scaled by `weight`) for the parameter
    // values `values` (one per parameter). Weights of a tree sum to `weight`.
    void clipWeights(int motion, const std::vector<float>& values, float weight,
                     std::vector<std::pair<int, float>>& out) const;

    // Weights of the children of a blend (sum 1): 1D linear between the two neighbours of `x`,
    // clamped at the ends; 2D by gradient bands, exactly 1 at a child's own position.
    static void blend1D(const std::vector<float>& thresholds, float x, std::vector<float>& weights);
    static void blend2D(const std::vector<Vec2>& positions, const Vec2& p, std::vector<float>& weights);

    // Reads a graph from parsed JSON (`shown` names it in messages); null with `error` when the
    // content is not a usable graph: wrong types, unknown parameter or state names and the like.
    static std::shared_ptr<const AnimatorGraph> parse(const nlohmann::json& doc, const std::string& shown,
                                                      std::string& error);
    // Reads a file relative to the assets root (bad JSON is named with the file). A file that did not
    // change is read once per run and shared.
    static std::shared_ptr<const AnimatorGraph> load(const Assets& assets, const std::string& file,
                                                     std::string& error);
};
