/*
 * Turns the tracks of a clip into writes on live objects. Reading the component from data runs
 * check(), which reports bad targets, fields and keys early. play() then resolves each track once
 * into bindings_, and update() advances elapsed_ and writes the sampled values through those
 * bindings. playing_ is an index into clips, with -1 for nothing playing. Component fields are
 * reached through the component's own describe(), so anything described there as numbers can be
 * animated by name.
 */
#include "platform/anim/Animation.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <cmath>
#include <set>

namespace {

// The object a track animates: the animated object itself or one below it.
GameObject* targetOf(GameObject& self, const AnimationTrack& track) {
    if (track.target.empty()) return &self;
    Transform* found = self.transform().find(track.target);
    return found ? &found->gameObject() : nullptr;
}

// Runs the component's describe() in a mode that looks for one name instead of reading or writing
// data; the empty JSON object only fills the parameter. The result tests false when no field of
// numbers has that name. It is tied to this component, so it must not be used after the component
// is gone.
FloatField findField(Component& component, const std::string& name, FieldContext& context) {
    Json none = Json::object();
    Fields f(Fields::Mode::FindField, context, none, &component);
    f.wantField(name);
    component.describe(f);
    return f.foundField();
}

// Fields are looked up while playing, where there is no file to name and nothing to resolve.
class PlayContext : public FieldContext {
public:
    explicit PlayContext(Runtime& runtime) : runtime_(runtime) {}
    void deferReference(const Json&, Assign) override {}
    Json writeReference(const GameObject*, const Component*) override { return Json(); }
    Runtime& runtime() override { return runtime_; }
    const ComponentRegistry& registry() override { return runtime_.registry(); }

private:
    Runtime& runtime_;
};

}  // namespace

void Animation::describe(Fields& f) {
    f("clips", clips)("clip", clip)("playAutomatically", playAutomatically);
    f.handler("Play", &Animation::play).handler("Stop", &Animation::stop);
    // Runs after the fields above are filled, and only when reading. A search by findField() also
    // calls describe() and must not start the checks again.
    if (f.mode() == Fields::Mode::Read) check(f.context());
}

// Sets fieldPath before each test, so that a failure names the exact place, such as clips, index,
// tracks, index, target. The code relies on fail() not returning: after an unknown type it would
// otherwise go on to make a component of that type and use it.
void Animation::check(FieldContext& context) {
    using fields_detail::indexLabel;
    std::set<std::string> names;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const AnimationClip& c = clips[i];
        context.fieldPath = {"clips", indexLabel(i), "name"};
        // Lookups by name stop at the first match, so a second clip of the same name could never
        // be played.
        if (!names.insert(c.name).second) context.fail("two clips are named \"" + c.name + "\"");
        for (std::size_t j = 0; j < c.tracks.size(); ++j) {
            const AnimationTrack& track = c.tracks[j];
            context.fieldPath = {"clips", indexLabel(i), "tracks", indexLabel(j), "target"};
            if (!targetOf(gameObject(), track))
                context.fail("no object \"" + track.target + "\" below this one");
            if (track.kind() != AnimationTrack::Kind::Field) continue;

            context.fieldPath.back() = "property";
            const std::string type = track.componentType();
            if (!context.registry().has(type)) context.fail("unknown component type \"" + type + "\"");
            // A throwaway component answers which fields the type has, how many numbers each takes
            // and their limits. Whether the target really carries such a component is looked up
            // later, in bind().
            const std::unique_ptr<Component> probe = context.registry().make(type);
            const FloatField field = findField(*probe, track.fieldName(), context);
            if (!field) context.fail(type + " has no field of numbers named \"" + track.fieldName() + "\"");
            context.fieldPath.back() = "keys";
            for (std::size_t k = 0; k < track.keys.size(); ++k) {
                const AnimationKey& key = track.keys[k];
                context.fieldPath.push_back(indexLabel(k));
                // A field of one number, such as Camera.fieldOfView, rejects a key that holds
                // three.
                if (key.count != field.count)
                    context.fail(track.property + " takes " + std::to_string(field.count) +
                                 (field.count == 1 ? " number" : " numbers") + ", the key holds " +
                                 std::to_string(key.count));
                for (int n = 0; n < key.count && field.limit; ++n) {
                    const float v = key.value[static_cast<std::size_t>(n)];
                    if (!field.limit->allows(v))
                        context.fail(track.property + " " + field.limit->rule() + ", got " +
                                     fields_detail::numberText(v));
                }
                // Removes this key's index, so that the next key's index takes its place instead
                // of being added behind it.
                context.fieldPath.pop_back();
            }
        }
    }
    context.fieldPath = {"clip"};
    if (!clip.empty() && !findClip(clip)) context.fail("no clip is named \"" + clip + "\"");
    context.fieldPath.clear();
}

void Animation::onEnable() {
    if (playAutomatically && !clip.empty()) play(clip);
}

void Animation::update() {
    // The upper bound matters because clips is public and may have become shorter since play().
    if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) return;
    const AnimationClip& c = clips[static_cast<std::size_t>(playing_)];
    elapsed_ += clock().deltaTime();
    apply(c, c.clipTime(elapsed_));
    // Tested after apply(), so the frame that passes the end still writes its pose before playing
    // stops.
    if (c.finishedAt(elapsed_)) playing_ = -1;
    // A looping clip keeps its time small, so that long plays keep their precision.
    if (c.wrapMode == WrapMode::Loop && c.length() > 0) elapsed_ = std::fmod(elapsed_, c.length());
}

void Animation::play(const std::string& name) {
    playing_ = -1;
    elapsed_ = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name != name) continue;
        playing_ = static_cast<int>(i);
        // Must come before apply(), which pairs tracks with bindings_ by index and would otherwise
        // use the previous clip's targets.
        bind(clips[i]);
        apply(clips[i], 0);
        // A clip that is over at time 0 just sets its pose and does not count as playing.
        if (clips[i].finishedAt(0)) playing_ = -1;
        return;
    }
    Log::info("Animation on '{}': no clip named \"{}\"", gameObject().name(), name);
}

void Animation::stop() { playing_ = -1; }

bool Animation::isPlaying(const std::string& name) const {
    const AnimationClip* c = playing();
    return c && c->name == name;
}

const AnimationClip* Animation::playing() const {
    return playing_ >= 0 && playing_ < static_cast<int>(clips.size())
               ? &clips[static_cast<std::size_t>(playing_)]
               : nullptr;
}

// The pointer refers into clips and becomes invalid when that vector is changed.
const AnimationClip* Animation::findClip(const std::string& name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Gives every track a binding at the same index, empty at first. A track that cannot be resolved
// is logged and keeps an empty object, so apply() skips it while the rest of the clip plays.
void Animation::bind(const AnimationClip& c) {
    bindings_.assign(c.tracks.size(), {});
    PlayContext context(runtime());
    for (std::size_t j = 0; j < c.tracks.size(); ++j) {
        const AnimationTrack& track = c.tracks[j];
        GameObject* object = targetOf(gameObject(), track);
        if (!object) {
            Log::info("Animation on '{}': clip \"{}\": no object \"{}\" below it", gameObject().name(),
                      c.name, track.target);
            continue;
        }
        Binding& b = bindings_[j];
        b.object = object->ref();
        if (track.kind() != AnimationTrack::Kind::Field) continue;
        Component* component = runtime().registry().findOn(*object, track.componentType());
        FloatField field = component ? findField(*component, track.fieldName(), context) : FloatField{};
        // Setting a field takes as many numbers as the field has, so a different count in the
        // first key rules the track out. keys.front() needs the track to hold at least one key.
        if (!field || field.count != track.keys.front().count) {
            Log::info("Animation on '{}': clip \"{}\": '{}' has no {}", gameObject().name(), c.name,
                      object->name(), track.property);
            // The object was already stored above; clearing it is what makes apply() pass over
            // this track.
            b.object.reset();
            continue;
        }
        b.component = Ref<Component>::of(component);
        b.field = std::move(field);
    }
}

void Animation::apply(const AnimationClip& c, float time) {
    for (std::size_t j = 0; j < c.tracks.size() && j < bindings_.size(); ++j) {
        const AnimationTrack& track = c.tracks[j];
        GameObject* object = bindings_[j].object.get();
        if (!object) continue;
        switch (track.kind()) {
            case AnimationTrack::Kind::Rotation:
                object->transform().setLocalRotation(track.sampleRotation(time));
                break;
            case AnimationTrack::Kind::Position:
            case AnimationTrack::Kind::Scale: {
                const auto v = track.sample(time);
                const Vec3 p(v[0], v[1], v[2]);
                if (track.kind() == AnimationTrack::Kind::Position)
                    object->transform().setLocalPosition(p);
                else
                    object->transform().setLocalScale(p);
                break;
            }
            case AnimationTrack::Kind::Field:
                // The field writes directly into the component found by bind(), so the reference
                // is tested first in case that component has gone since.
                if (bindings_[j].component) bindings_[j].field.set(track.sample(time).data());
                break;
        }
    }
}
