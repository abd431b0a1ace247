#pragma once

#include "platform/core/Math.h"

#include <string_view>
#include <vector>

class GameObject;

enum class Space { World, Self };

// Told when a transform's world pose may have changed (it or an ancestor was written), so that what
// is derived from the pose (world bounds) is refreshed only then. Removed before the transform dies.
class TransformListener {
public:
    virtual void worldChanged() = 0;

protected:
    ~TransformListener() = default;

private:
    friend class Transform;
    TransformListener* nextListener_ = nullptr;
};

// Position, rotation and scale of a scene object relative to its parent. World values are derived
// from the parent chain on first request and cached until this transform or an ancestor is written
// (a write marks the subtree below it). Lengths in metres, angles in degrees.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose.
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    // Finds a descendant by a '/'-separated path of child names ("Body/Wheel FL").
    Transform* find(std::string_view path) const;
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;
    int siblingIndex() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::toEuler(localRotation_); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::fromEuler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::toEuler(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees) { setRotation(math::fromEuler(degrees)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    // Unit axes in world space: forward +z, right +x, up +y.
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 transformVector(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    // Set whenever this transform or an ancestor is written (even with the values it had); whoever
    // consumes it clears it.
    bool hasChanged = false;

    // Static renderers on this object: while any are counted, every write of this transform or an
    // ancestor tells the scene, so that an index of static bounds knows it went stale.
    void addStaticUser() { ++staticUsers_; }
    void removeStaticUser() { staticUsers_ -= staticUsers_ > 0 ? 1 : 0; }

    // A listener is told of every later write of this transform or an ancestor.
    void addListener(TransformListener* listener);
    void removeListener(TransformListener* listener);

private:
    friend class GameObject;
    friend class Scene;
    void markChanged();
    // A write: marks the subtree changed, and its world values stale unless `samePose`.
    void markWritten(bool samePose);
    void detachFromParent();
    void updateWorld() const;
    void updatePose() const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    int staticUsers_ = 0;
    TransformListener* listeners_ = nullptr;  // a chain through nextListener_
    // World values, valid while the matrix is fresh. Fresh implies every ancestor is fresh, so a
    // stale transform's whole subtree is stale too. Staleness is marked in the matrix's corner (1 in
    // every affine matrix), so that culling reads the flag with the matrix.
    bool worldStale() const { return world_[3][3] != 1.0f; }
    mutable Mat4 world_{0};
    // World rotation and scale, cached apart from the matrix (culling needs only the matrix), with
    // the same rule: a stale one has a stale subtree.
    mutable bool poseStale_ = true;
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
};
