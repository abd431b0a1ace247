/*
 * Plays an animation graph on the bones of a skinned model. Each evaluation binds the graph to the
 * model if needed, picks a transition, advances the playing states, blends their clips into one
 * pose, takes out the root's travel, writes the bones and then solves the limbs. These steps hand
 * their results on through the Playback record: advance fills the clip weights that the pose and
 * the root motion read, and bind fills the index tables that the others use unchecked. Replacing
 * the graph resets that record, while a changed model only has the graph fitted to it again.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimatorGraph.h"
#include "platform/anim/SkeletalClipSample.h"
#include "platform/anim/Skeleton.h"
#include "platform/anim/TwoBoneIk.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using Type = AnimatorGraph::ParameterType;
// One bit per type, so that a lookup can accept several, as getBool does with bools and triggers.
constexpr unsigned bit(Type t) { return 1u << static_cast<unsigned>(t); }

// Heading of a rotation about +Y, in radians (0 facing +Z).
float yawOf(const Quat& q) {
    // A quarter turn about +Y carries +Z onto +X, and atan2(1, 0) gives pi/2.
    const Vec3 f = q * Vec3(0, 0, 1);
    return std::atan2(f.x, f.z);
}

// Brings an angle into [-pi, pi), so a difference of two headings is the short way round: 3pi/2
// becomes -pi/2. fmod keeps the sign of its input, hence the correction for negative results.
float wrapRadians(float a) {
    a = std::fmod(a + math::kPi, 2 * math::kPi);
    if (a < 0) a += 2 * math::kPi;
    return a - math::kPi;
}

// currentState returns a reference, so its empty result needs a string that outlives the call.
const std::string& emptyName() {
    static const std::string empty;
    return empty;
}

}  // namespace

struct Animator::Playback {
    // Parameter values in the graph's order; bools and triggers as 0 or 1.
    std::vector<float> values;
    // Shared by the unknown-name and the wrong-type message, so a name is logged once for either
    // until the playback is reset.
    mutable std::set<std::string> reported;  // names already logged
    // Not cleared by resetPlayback: a new graph does not repeat this line.
    bool reportedNoRenderer = false;

    // One playing state: where it is in normalised time (rounds of its blended length).
    struct Layer {
        // -1 until a state is entered; bind uses that to tell a fresh playback from one to carry
        // on.
        int state = -1;
        // The phase is not wrapped: 2.25 is a quarter into the third round. Exit times and root
        // motion need the whole rounds, and previousPhase marks where the latest step began.
        double phase = 0, previousPhase = 0;
        float seconds = 0;
        std::vector<std::pair<int, float>> clips;  // clip motions and their weights in the state
    };
    Layer current, source;  // source: the state faded out of, while fading
    bool fading = false;
    float fadeElapsed = 0, fadeDuration = 0;
    // Set after the first pose is written; from then on an evaluation over no time does nothing.
    bool posed = false;

    // The model the graph was fitted to (the pointer identifies it; the hold keeps it alive).
    std::shared_ptr<const SkinnedModel> model;
    // The outcome for the model held above. False with a model set means that the fit failed and
    // is not tried again for it.
    bool bound = false;
    // Indexed by joint, like the pose and the sums below.
    std::vector<Ref<GameObject>> bones;
    std::vector<const SkeletalClip*> clipOf;  // per motion of the graph; null for blends
    std::vector<int> rootTrackOf;             // per motion: the clip's track of the root joint, or -1
    // Joint indices from the top of the limb to its end, one row per AvatarIKGoal value in the
    // enum's order.
    std::array<std::array<int, 3>, 4> chains{};
    std::array<bool, 4> hasChain{};
    int root = -1;

    // Scratch, kept to spare allocations each frame.
    struct Entry {
        int motion;
        float time, weight;
    };
    std::vector<Entry> entries;
    Pose pose, sampled;
    // Quaternions as x, y, z, w, added up as plain vectors and normalised at the end.
    std::vector<Vec4> rotationSums;
    std::vector<Vec3> positionSums, scaleSums;
};

Animator::Animator() : run_(std::make_unique<Playback>()) {}
Animator::~Animator() = default;

void Animator::describe(Fields& f) { f("controller", controller_)("applyRootMotion", applyRootMotion_); }

void Animator::awake() {
    // Must come first, as bind gives up until it is set. A graph handed over by setGraph before
    // waking is kept, and the controller file is then not read.
    woken_ = true;
    if (!graph_) loadController();
    bind();
}

// Tries again for a model that was not there yet at awake; evaluate does the same each time.
void Animator::start() { bind(); }

void Animator::lateUpdate() { evaluate(clock().deltaTime()); }

void Animator::setController(const std::string& file) {
    controller_ = file;
    graph_.reset();
    // Before waking only the name is stored, and awake does the loading.
    if (woken_) {
        loadController();
        bind();
    }
}

void Animator::setGraph(std::shared_ptr<const AnimatorGraph> graph) {
    graph_ = std::move(graph);
    resetPlayback();
    if (woken_) bind();
}

void Animator::loadController() {
    if (controller_.empty()) {
        Log::info("Animator on '{}': no controller file; the character keeps its bind pose",
                  gameObject().name());
        return;
    }
    std::string error;
    graph_ = AnimatorGraph::load(runtime().assets(), controller_, error);
    if (!graph_)
        Log::info("Animator on '{}': {}; the character keeps its bind pose", gameObject().name(), error);
    // Runs after a failed load too, so no values or states of the previous graph stay behind.
    resetPlayback();
}

void Animator::resetPlayback() {
    Playback& r = *run_;
    r.values.clear();
    r.reported.clear();
    // The values follow the order of the graph's parameters, because conditions and speeds refer
    // to them by index.
    if (graph_)
        for (const AnimatorGraph::Parameter& p : graph_->parameters) r.values.push_back(p.value);
    r.current = {};
    r.source = {};
    r.fading = false;
    r.posed = false;
    // Forgetting the model makes the next bind fit the new graph even though the renderer still
    // has the same model.
    r.model.reset();
    r.bound = false;
}

// Called on each evaluation, so the usual path ends at the comparison of the model pointers. Past
// that point it rebuilds everything that depends on the pairing of graph and model.
bool Animator::bind() {
    Playback& r = *run_;
    if (!graph_ || !woken_) return false;
    if (!renderer_) {
        SkinnedMeshRenderer* found = getComponent<SkinnedMeshRenderer>();
        if (!found) found = getComponentInChildren<SkinnedMeshRenderer>(true);
        if (!found) {
            if (!r.reportedNoRenderer)
                Log::info(
                    "Animator on '{}': no SkinnedMeshRenderer on this object or below it; nothing is "
                    "animated",
                    gameObject().name());
            r.reportedNoRenderer = true;
            return false;
        }
        renderer_ = refTo(found);
    }
    SkinnedMeshRenderer* renderer = renderer_.get();
    if (!renderer) return false;
    const std::shared_ptr<const SkinnedModel>& model = renderer->model();
    if (!model) return false;  // the renderer has said why
    if (model == r.model) return r.bound;

    // Stored before the checks, so that a model that does not fit is refused and logged once
    // rather than every frame.
    r.model = model;
    r.bound = false;
    const std::string shown = renderer->modelFile().empty()
                                  ? "the model of '" + renderer->gameObject().name() + "'"
                                  : renderer->modelFile();
    const std::string problem = graph_->checkModel(*model, shown);
    if (!problem.empty()) {
        Log::info("Animator on '{}': {}; the character keeps its bind pose", gameObject().name(), problem);
        return false;
    }
    const Skeleton& skeleton = model->skeleton;
    r.bones = renderer->bones();
    // Later loops index bones and joints with the same number, so the counts must agree.
    if (static_cast<int>(r.bones.size()) != skeleton.size()) return false;

    const std::size_t motions = graph_->motions.size();
    r.clipOf.assign(motions, nullptr);
    r.rootTrackOf.assign(motions, -1);
    r.root = -1;
    // The root is the first joint without a parent; the loop stops as soon as it is found.
    for (int j = 0; j < skeleton.size() && r.root < 0; ++j)
        if (skeleton.parents[static_cast<std::size_t>(j)] < 0) r.root = j;
    for (std::size_t m = 0; m < motions; ++m) {
        if (graph_->motions[m].kind != AnimatorGraph::Motion::Kind::Clip) continue;
        const SkeletalClip* clip = model->findClip(graph_->motions[m].clip);
        // Relies on checkModel having turned down a model that lacks one of the graph's clips, as
        // the pointer is used without a test here and in advance.
        r.clipOf[m] = clip;
        for (std::size_t t = 0; t < clip->tracks.size(); ++t)
            if (clip->tracks[t].joint == r.root) r.rootTrackOf[m] = static_cast<int>(t);
    }
    for (std::size_t g = 0; g < 4; ++g) {
        r.hasChain[g] = graph_->ik[g].present;
        for (std::size_t k = 0; k < 3 && r.hasChain[g]; ++k)
            r.chains[g][k] = skeleton.find(graph_->ik[g].joints[k]);
    }
    const std::size_t n = static_cast<std::size_t>(skeleton.size());
    // The buffers get their size here, once per model, and makePose relies on it when it writes by
    // joint index.
    r.pose = skeleton.rest;
    r.sampled.resize(n);
    r.rotationSums.resize(n);
    r.positionSums.resize(n);
    r.scaleSums.resize(n);
    r.bound = true;
    // A swapped model goes on in the state and phase already playing; only a reset playback starts
    // at the entry state.
    if (r.current.state < 0) enterState(graph_->entry);
    return true;
}

bool Animator::isValid() const { return graph_ && run_->bound; }

// Overwrites the current layer, so a cross-fade must copy it to the source first. The clip list
// stays empty until the next advance.
void Animator::enterState(int state) {
    Playback::Layer& c = run_->current;
    c.state = state;
    c.phase = c.previousPhase = 0;
    c.seconds = 0;
    c.clips.clear();
}

// ---- parameters

int Animator::parameterIndex(const std::string& name, unsigned types, const char* wanted) const {
    if (!graph_) return -1;  // the missing graph was reported
    const int p = graph_->findParameter(name);
    if (p >= 0 && (types & bit(graph_->parameters[static_cast<std::size_t>(p)].type))) return p;
    // insert reports true only for a name not yet in the set, which limits the log to one line.
    if (run_->reported.insert(name).second) {
        if (p < 0)
            Log::info("Animator on '{}': no parameter \"{}\" in {}; ignored", gameObject().name(), name,
                      graph_->file);
        else
            Log::info("Animator on '{}': parameter \"{}\" of {} is not a {}; ignored", gameObject().name(),
                      name, graph_->file, wanted);
    }
    return -1;
}

void Animator::setFloat(const std::string& name, float value) {
    const int p = parameterIndex(name, bit(Type::Float), "float");
    // A value that is not finite is dropped and the old one stays. As a speed parameter, a NaN
    // would get into the phase and stay there until another state is entered.
    if (p >= 0 && std::isfinite(value)) run_->values[static_cast<std::size_t>(p)] = value;
}

void Animator::setBool(const std::string& name, bool value) {
    const int p = parameterIndex(name, bit(Type::Bool), "bool");
    if (p >= 0) run_->values[static_cast<std::size_t>(p)] = value ? 1.0f : 0.0f;
}

void Animator::setTrigger(const std::string& name) {
    const int p = parameterIndex(name, bit(Type::Trigger), "trigger");
    // Stays set until a transition that tests it is taken, so a trigger raised during a cross-fade
    // waits for its end.
    if (p >= 0) run_->values[static_cast<std::size_t>(p)] = 1.0f;
}

float Animator::getFloat(const std::string& name) const {
    const int p = parameterIndex(name, bit(Type::Float), "float");
    return p >= 0 ? run_->values[static_cast<std::size_t>(p)] : 0.0f;
}

bool Animator::getBool(const std::string& name) const {
    const int p = parameterIndex(name, bit(Type::Bool) | bit(Type::Trigger), "bool");
    return p >= 0 && run_->values[static_cast<std::size_t>(p)] != 0.0f;
}

bool Animator::hasParameter(const std::string& name) const {
    return graph_ && graph_->findParameter(name) >= 0;
}

const std::string& Animator::currentState() const {
    const int s = run_->current.state;
    return graph_ && s >= 0 ? graph_->states[static_cast<std::size_t>(s)].name : emptyName();
}

bool Animator::isInTransition() const { return run_->fading; }
float Animator::normalizedTime() const { return static_cast<float>(run_->current.phase); }
float Animator::stateTime() const { return run_->current.seconds; }
float Animator::transitionProgress() const {
    const Playback& r = *run_;
    // Progress is read from the clock of the fade, so it also works between evaluations.
    return r.fading && r.fadeDuration > 0 ? std::min(r.fadeElapsed / r.fadeDuration, 1.0f) : 0.0f;
}

// ---- goals

void Animator::setIKPosition(AvatarIKGoal g, const Vec3& p) {
    // Position and rotation keep their values between evaluations; only the weights are reset.
    goals_[static_cast<std::size_t>(g)].position = p;
}
void Animator::setIKRotation(AvatarIKGoal g, const Quat& q) {
    goals_[static_cast<std::size_t>(g)].rotation = q;
}
void Animator::setIKPositionWeight(AvatarIKGoal g, float w) {
    // std::isfinite is tested first so that a NaN weight switches the goal off.
    goals_[static_cast<std::size_t>(g)].positionWeight = std::isfinite(w) ? math::clamp01(w) : 0.0f;
}
void Animator::setIKRotationWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<std::size_t>(g)].rotationWeight = std::isfinite(w) ? math::clamp01(w) : 0.0f;
}
Vec3 Animator::ikPosition(AvatarIKGoal g) const { return goals_[static_cast<std::size_t>(g)].position; }
float Animator::ikPositionWeight(AvatarIKGoal g) const {
    return goals_[static_cast<std::size_t>(g)].positionWeight;
}
float Animator::ikRotationWeight(AvatarIKGoal g) const {
    return goals_[static_cast<std::size_t>(g)].rotationWeight;
}

// ---- evaluation

void Animator::evaluate(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (!bind()) return;
    Playback& r = *run_;
    // The very first evaluation runs even over no time, so that the character gets a pose. A speed
    // of 0 does not stop here, since it is applied only below; transitions and limb goals still
    // work then.
    if (seconds <= 0 && r.posed) return;
    tryTransitions();
    advance(seconds * speed_);
    makePose();
    takeRootMotion();
    writeBones();
    r.posed = true;
    runIk();
}

// Takes at most one transition per evaluation, the first in the graph's order whose tests all
// pass. Without conditions the exit time alone decides.
void Animator::tryTransitions() {
    Playback& r = *run_;
    if (r.fading) return;  // a cross-fade runs to its end
    const int now = r.current.state;
    for (const AnimatorGraph::Transition& t : graph_->transitions) {
        // A transition from any state is skipped when it leads to the state already playing, which
        // it would otherwise restart again and again.
        if (t.from == AnimatorGraph::kAnyState ? t.to == now : t.from != now) continue;
        // Compared with the unwrapped phase before this step: 0.9 passes late in the first round
        // and stays passed in later ones, and 1.5 needs a round and a half. A negative exit time
        // means none.
        if (t.exitTime >= 0 && r.current.phase < t.exitTime) continue;
        bool holds = true;
        for (const AnimatorGraph::Condition& c : t.conditions) {
            const float v = r.values[static_cast<std::size_t>(c.parameter)];
            using Test = AnimatorGraph::Condition::Test;
            switch (c.test) {
                case Test::Is:
                    holds = (v != 0.0f) == c.is;
                    break;
                case Test::Greater:
                    holds = v > c.value;
                    break;
                case Test::Less:
                    holds = v < c.value;
                    break;
                case Test::Trigger:
                    holds = v != 0.0f;
                    break;
            }
            if (!holds) break;
        }
        if (!holds) continue;
        // Triggers are used up only once the whole transition holds, so one that fails on another
        // condition leaves them set for a later try.
        for (const AnimatorGraph::Condition& c : t.conditions)
            if (c.test == AnimatorGraph::Condition::Test::Trigger)
                r.values[static_cast<std::size_t>(c.parameter)] = 0;
        // A duration of 0 cuts straight over. Hence fadeDuration is above zero whenever a fade
        // runs, and makePose can divide by it.
        if (t.duration > 0) {
            r.source = r.current;
            r.fading = true;
            r.fadeElapsed = 0;
            r.fadeDuration = t.duration;
        }
        enterState(t.to);
        return;
    }
}

void Animator::advance(float seconds) {
    Playback& r = *run_;
    // Moves one layer on. The clip weights are worked out anew each time, since a blend follows
    // its parameters.
    auto step = [&](Playback::Layer& layer) {
        const AnimatorGraph::State& s = graph_->states[static_cast<std::size_t>(layer.state)];
        layer.clips.clear();
        graph_->clipWeights(s.motion, r.values, 1.0f, layer.clips);
        // Every clip of a blend moves by the same fraction of its own length, at the blended length.
        float length = 0;
        // The weighted mean length: clips of 1.0 s at 0.25 and 0.6 s at 0.75 give 0.7 s, so a step
        // of 0.07 s adds 0.1 to the phase and both stay in step.
        for (const auto& [motion, w] : layer.clips)
            length += w * r.clipOf[static_cast<std::size_t>(motion)]->duration;
        if (!(length > 1e-4f)) length = 1.0f;  // a still pose counts as a second long
        // A speed parameter replaces the state's own speed. A negative rate plays backwards and
        // may take the phase below 0.
        const float rate =
            s.speedParameter >= 0 ? r.values[static_cast<std::size_t>(s.speedParameter)] : s.speed;
        layer.previousPhase = layer.phase;
        layer.phase += static_cast<double>(seconds) * rate / length;
        // Counts time in the state without the state's rate, unlike the phase.
        layer.seconds += seconds;
    };
    step(r.current);
    if (r.fading) {
        // The state being left keeps moving while it fades out.
        step(r.source);
        r.fadeElapsed += seconds;
        // Cleared before the pose is made, so the evaluation that completes the fade already shows
        // the new state alone.
        if (r.fadeElapsed >= r.fadeDuration) r.fading = false;
    }
}

namespace {

// Seconds into a clip of `duration` at normalised `phase`: wrapped for a loop, held at the ends else.
float clipTime(double phase, float duration, bool loop) {
    // For a clip of 2 s, phase 2.25 gives 0.5 s in a loop and 2 s otherwise. Through floor a loop
    // also works backwards: -0.25 becomes 0.75.
    const double f = loop ? phase - std::floor(phase) : std::clamp(phase, 0.0, 1.0);
    return static_cast<float>(f * duration);
}

}  // namespace

void Animator::makePose() {
    Playback& r = *run_;
    const Pose& rest = r.model->skeleton.rest;
    // Share of the new state: 0.1 s into a fade of 0.3 s it has a third and the source two thirds.
    const float fade = r.fading ? std::clamp(r.fadeElapsed / r.fadeDuration, 0.0f, 1.0f) : 1.0f;
    r.entries.clear();
    auto add = [&](const Playback::Layer& layer, float layerWeight) {
        const bool loop = graph_->states[static_cast<std::size_t>(layer.state)].loop;
        for (const auto& [motion, w] : layer.clips)
            if (w * layerWeight > 1e-5f)
                r.entries.push_back(
                    {motion,
                     clipTime(layer.phase, r.clipOf[static_cast<std::size_t>(motion)]->duration, loop),
                     w * layerWeight});
    };
    add(r.current, fade);
    if (r.fading) add(r.source, 1.0f - fade);
    // The heaviest clip first: its rotations set the hemisphere the others are flipped into.
    std::sort(r.entries.begin(), r.entries.end(),
              [](const Playback::Entry& a, const Playback::Entry& b) { return a.weight > b.weight; });

    const std::size_t n = rest.size();
    std::fill(r.positionSums.begin(), r.positionSums.end(), Vec3(0.0f));
    std::fill(r.scaleSums.begin(), r.scaleSums.end(), Vec3(0.0f));
    std::fill(r.rotationSums.begin(), r.rotationSums.end(), Vec4(0.0f));
    float total = 0;
    for (std::size_t e = 0; e < r.entries.size(); ++e) {
        const Playback::Entry& entry = r.entries[e];
        // Each clip is sampled over a fresh copy of the rest pose, so a joint that it leaves alone
        // rests instead of keeping the previous entry's value.
        std::copy(rest.begin(), rest.end(), r.sampled.begin());
        r.clipOf[static_cast<std::size_t>(entry.motion)]->sample(entry.time, r.sampled);
        for (std::size_t j = 0; j < n; ++j) {
            const JointPose& p = r.sampled[j];
            Vec4 q(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w);
            // q and -q are the same rotation but would cancel in a sum, so each is turned to the
            // side of the running total. The first entry has no total to compare with.
            if (e > 0 && glm::dot(q, r.rotationSums[j]) < 0) q = -q;
            r.rotationSums[j] += q * entry.weight;
            r.positionSums[j] += p.position * entry.weight;
            r.scaleSums[j] += p.scale * entry.weight;
        }
        total += entry.weight;
    }
    // No clip carries weight, so there is nothing to divide by and the rest pose stands in.
    if (!(total > 0)) {
        r.pose = rest;
        return;
    }
    for (std::size_t j = 0; j < n; ++j) {
        JointPose& out = r.pose[j];
        // Dividing by the sum makes up for the skipped tiny weights; rotations are divided by
        // their own length instead.
        out.position = r.positionSums[j] / total;
        out.scale = r.scaleSums[j] / total;
        const Vec4 q = r.rotationSums[j];
        const float len = glm::length(q);
        out.rotation = len > 1e-8f ? Quat(q.w / len, q.x / len, q.y / len, q.z / len) : rest[j].rotation;
    }
}

// Works out how far the clips moved the root joint in this step, in world space, and with root
// motion on passes that from the bone to the object. Must run between makePose and writeBones.
void Animator::takeRootMotion() {
    Playback& r = *run_;
    deltaPosition_ = Vec3(0.0f);
    deltaRotation_ = Quat(1, 0, 0, 0);
    if (r.root < 0) return;
    const std::size_t root = static_cast<std::size_t>(r.root);
    const JointPose& restRoot = r.model->skeleton.rest[root];

    // Travel of the root joint over this evaluation, per clip, summed by weight; whole rounds of a
    // loop count as the clip's full travel so that a wrap never jumps back.
    Vec3 travel(0.0f);
    float turn = 0;  // radians about the parent's up
    const float fade = r.fading ? std::clamp(r.fadeElapsed / r.fadeDuration, 0.0f, 1.0f) : 1.0f;
    auto add = [&](const Playback::Layer& layer, float layerWeight) {
        const bool loop = graph_->states[static_cast<std::size_t>(layer.state)].loop;
        for (const auto& [motion, w] : layer.clips) {
            const int track = r.rootTrackOf[static_cast<std::size_t>(motion)];
            const float weight = w * layerWeight;
            if (track < 0 || !(weight > 1e-5f)) continue;
            const SkeletalClip& clip = *r.clipOf[static_cast<std::size_t>(motion)];
            const SkeletalClip::Track& t = clip.tracks[static_cast<std::size_t>(track)];
            auto at = [&](float time) { return sampleTrack(t, time, restRoot); };
            const JointPose from = at(clipTime(layer.previousPhase, clip.duration, loop));
            const JointPose to = at(clipTime(layer.phase, clip.duration, loop));
            Vec3 dp = to.position - from.position;
            float dyaw = wrapRadians(yawOf(to.rotation) - yawOf(from.rotation));
            if (loop) {
                // Going from phase 0.9 to 1.1 in a clip that travels 2 m evenly, the two samples
                // differ by 0.2 - 1.8 = -1.6; one round adds 2 and leaves the true 0.4. Played
                // backwards, the count is negative.
                const double rounds = std::floor(layer.phase) - std::floor(layer.previousPhase);
                if (rounds != 0) {
                    const JointPose first = at(0), last = at(clip.duration);
                    dp += (last.position - first.position) * static_cast<float>(rounds);
                    dyaw += wrapRadians(yawOf(last.rotation) - yawOf(first.rotation)) *
                            static_cast<float>(rounds);
                }
            }
            travel += dp * weight;
            turn += dyaw * weight;
        }
    };
    add(r.current, fade);
    if (r.fading) add(r.source, 1.0f - fade);
    // Height stays with the bone: below, only x and z go back to rest, so the body still bobs.
    travel.y = 0;

    GameObject* bone = r.bones[root].get();
    Transform* parent = bone ? bone->transform().parent() : nullptr;
    const Quat parentRotation = parent ? parent->rotation() : Quat(1, 0, 0, 0);
    // The clips hold the root relative to its parent, so the travel goes through the parent into
    // world space.
    deltaPosition_ = parent ? parent->transformVector(travel) : travel;
    // The same turn seen from the world: into the parent's space, about its up axis, and back out.
    deltaRotation_ =
        glm::normalize(parentRotation * glm::angleAxis(turn, Vec3(0, 1, 0)) * glm::inverse(parentRotation));

    // The travel has been stored by now, so it can be read with root motion off as well.
    if (!applyRootMotion_) return;
    // The object takes the travel and the turn; the root joint keeps its rest place and heading.
    JointPose& p = r.pose[root];
    p.position.x = restRoot.position.x;
    p.position.z = restRoot.position.z;
    const float yawOff = wrapRadians(yawOf(p.rotation) - yawOf(restRoot.rotation));
    // Takes out only the difference in heading from the rest pose; the lean of the clip stays.
    p.rotation = glm::normalize(glm::angleAxis(-yawOff, Vec3(0, 1, 0)) * p.rotation);
    Transform& self = transform();
    self.setPosition(self.position() + deltaPosition_);
    self.setRotation(glm::normalize(deltaRotation_ * self.rotation()));
}

void Animator::writeBones() {
    Playback& r = *run_;
    for (std::size_t j = 0; j < r.pose.size(); ++j) {
        GameObject* bone = r.bones[j].get();
        // A bone object that is gone is skipped, and the others are still posed.
        if (!bone) continue;
        Transform& t = bone->transform();
        t.setLocalPosition(r.pose[j].position);
        t.setLocalRotation(r.pose[j].rotation);
        t.setLocalScale(r.pose[j].scale);
    }
}

void Animator::runIk() {
    // Weights set outside a handler are dropped here, so goals take effect only when set in
    // onAnimatorIK.
    for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0;
    // A snapshot, so that a handler may add or remove components while it runs.
    std::vector<std::pair<Component*, AnimatorIKHandler*>> handlers;
    // Only components that are behaviours as well as handlers are called.
    for (const std::unique_ptr<Component>& c : gameObject().components())
        if (auto* h = dynamic_cast<AnimatorIKHandler*>(c.get()); h && dynamic_cast<Behaviour*>(c.get()))
            handlers.emplace_back(c.get(), h);
    for (auto& [component, handler] : handlers)
        if (component->isActiveAndEnabled()) handler->onAnimatorIK(*this);
    if (!run_->bound) return;  // a handler may have changed the model
    for (std::size_t g = 0; g < goals_.size(); ++g)
        if (goals_[g].positionWeight > 0 || goals_[g].rotationWeight > 0) solveLimb(g);
}

// Bends one limb towards its goal, working on the world transforms that writeBones has just set.
// Does nothing if the graph names no chain for the goal or one of the three bones is gone.
void Animator::solveLimb(std::size_t goal) {
    Playback& r = *run_;
    if (!r.hasChain[goal]) return;
    Transform* joint[3];
    for (std::size_t k = 0; k < 3; ++k) {
        GameObject* bone = r.bones[static_cast<std::size_t>(r.chains[goal][k])].get();
        if (!bone) return;
        joint[k] = &bone->transform();
    }
    const Goal& g = goals_[goal];
    if (g.positionWeight > 0) {
        const Vec3 a = joint[0]->position(), b = joint[1]->position(), c = joint[2]->position();
        // The weight moves the target, not the result: at 0.5 the limb reaches for the point
        // halfway between its animated end and the goal.
        const Vec3 target = c + (g.position - c) * g.positionWeight;
        // A straight limb bends as limbs do: knees forward, elbows back.
        const bool foot = goal == static_cast<std::size_t>(AvatarIKGoal::LeftFoot) ||
                          goal == static_cast<std::size_t>(AvatarIKGoal::RightFoot);
        const Vec3 hint = transform().forward() * (foot ? 1.0f : -1.0f);
        const TwoBoneTurns turns = solveTwoBoneIk(a, b, c, target, hint);
        // The upper joint turns first, since the lower one's world rotation is read afterwards
        // and, hanging from it, already includes that turn.
        joint[0]->setRotation(glm::normalize(turns.upper * joint[0]->rotation()));
        joint[1]->setRotation(glm::normalize(turns.lower * joint[1]->rotation()));
    }
    // Comes after the position, because bending the limb also turns its end; the blend starts from
    // the rotation that results.
    if (g.rotationWeight > 0) {
        const float len = glm::length(g.rotation);
        // A goal rotation of almost no length cannot be normalised and counts as no rotation.
        const Quat wanted = len > 1e-8f ? g.rotation / len : Quat(1, 0, 0, 0);
        joint[2]->setRotation(slerpShortest(joint[2]->rotation(), wanted, g.rotationWeight));
    }
}
