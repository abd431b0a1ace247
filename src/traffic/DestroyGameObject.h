#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

class MeshRenderer;
class SkinnedMeshRenderer;

// The renderer a recycler watches: a car's mesh or a pedestrian's skinned model, whichever the
// object named in the data carries.
struct RecycledBody {
    Ref<MeshRenderer> mesh;
    Ref<SkinnedMeshRenderer> skinned;

    explicit operator bool() const { return mesh || skinned; }
    bool isVisible() const;
};

template <>
struct FieldCodec<RecycledBody> {
    static void read(const Json& j, RecycledBody& v, FieldContext& c);
    static Json write(const RecycledBody& v, FieldContext& c);
};

// On every spawned car and pedestrian: removes its object once it is farther than clearDistance from
// the player and no camera sees it, and gives its slot back to the manager's count.
class DestroyGameObject : public Behaviour {
public:
    float clearDistance = 150;  // metres from the player
    Ref<GameObject> myRoot;     // the object to destroy
    RecycledBody myBody;        // the renderer whose visibility is tested
    bool human = false;
    bool vehicle = false;

    void describe(Fields& f) override;
    void update() override;

private:
    bool seenDrawn_ = false;  // a frame was drawn since it started, so myBody's visibility is known
};
