/*
 * Keeps local position, rotation and scale as the source values and derives world values from the
 * parent chain when they are asked for. The setters compare the new local value with the old one
 * and go through markWritten(); a real change marks the whole subtree stale and tells listeners on
 * the way down. Reads refresh stale ancestors first. World setters convert into the parent's space
 * and store the local result.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace {
// Keeps divisions by a scale finite when an axis is scaled to (almost) nothing.
Vec3 nonZero(const Vec3& s) {
    // Keeps the sign: -1e-7 becomes -1e-6, and exactly 0 becomes 1e-6.
    auto fix = [](float v) { return std::abs(v) < 1e-6f ? (v < 0 ? -1e-6f : 1e-6f) : v; };
    return {fix(s.x), fix(s.y), fix(s.z)};
}
}  // namespace

Transform* Transform::child(int index) const {
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

// An empty path gives this transform itself. Where siblings share a name the first one is taken,
// and the search never goes back to try another.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* at = this;
    while (at->parent_) at = at->parent_;
    return *at;
}

// A transform counts as its own child here, which is also what stops setParent() from making an
// object its own parent.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* at = this; at; at = at->parent_) {
        if (at == &ancestor) return true;
    }
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    markChanged();
    owner_.activeChanged();
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(*this)) return;  // would make a cycle
    // Read under the old parent; once the parent pointer changes, these values can no longer be
    // derived.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = owner_.activeInHierarchy();
    detachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPositionAndRotation(worldPos, worldRot);
        // Worked out per axis: world scale 2 under a parent of scale 4 becomes local scale 0.5.
        localScale_ = worldScale / nonZero(parent_ ? parent_->lossyScale() : Vec3(1));
    }
    // Unconditional, since a new parent can change the world pose even when the local values come
    // out equal, and the scale above was written without a mark.
    markChanged();
    owner_.activeChanged();
    owner_.hierarchyActivationChanged(wasActive);
}

void Transform::markChanged() {
    hasChanged = true;
    world_[3][3] = 0;  // stale
    poseStale_ = true;
    if (staticUsers_ > 0) owner_.scene().staticMoved();
    // Both stale marks are set by now, so a listener that reads the pose gets new values. The link
    // is read after the call, so a listener must stay in the chain during worldChanged().
    for (TransformListener* l = listeners_; l; l = l->nextListener_) l->worldChanged();
    for (Transform* c : children_) c->markChanged();
}

// With samePose only hasChanged spreads; listeners and the scene are not told.
void Transform::markWritten(bool samePose) {
    if (!samePose) {
        markChanged();
        return;
    }
    // Written with the values it had: still "changed" for whoever asks, but every cached world
    // value stays right, so nothing below is made stale.
    hasChanged = true;
    for (Transform* c : children_) c->markWritten(true);
}

void Transform::addListener(TransformListener* listener) {
    // A listener holds a single link, so it must not be in a chain already.
    listener->nextListener_ = listeners_;
    listeners_ = listener;
}

void Transform::removeListener(TransformListener* listener) {
    for (TransformListener** at = &listeners_; *at; at = &(*at)->nextListener_)
        if (*at == listener) {
            *at = listener->nextListener_;
            listener->nextListener_ = nullptr;
            return;
        }
}

void Transform::updateWorld() const {
    // Translation · rotation · scale written out, and the parent's affine matrix applied by hand:
    // a quarter of the work of general 4 × 4 products, and this runs for every moved object.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const Vec3 c0 = r[0] * localScale_.x, c1 = r[1] * localScale_.y, c2 = r[2] * localScale_.z;
    if (parent_) {
        if (parent_->worldStale()) parent_->updateWorld();
        // Whole columns (w is 0 in the parent's first three and 1 in its last), which the compiler
        // turns into vector arithmetic.
        const Mat4& p = parent_->world_;
        const Vec3& t = localPosition_;
        world_[0] = p[0] * c0.x + p[1] * c0.y + p[2] * c0.z;
        world_[1] = p[0] * c1.x + p[1] * c1.y + p[2] * c1.z;
        world_[2] = p[0] * c2.x + p[1] * c2.y + p[2] * c2.z;
        // An unrotated parent at x = 10 with scale 2 puts a child with local x = 1 at world x =
        // 12. The w of this column comes out as 1, which marks the matrix fresh.
        world_[3] = p[0] * t.x + p[1] * t.y + p[2] * t.z + p[3];
    } else {
        world_[0] = Vec4(c0, 0);
        world_[1] = Vec4(c1, 0);
        world_[2] = Vec4(c2, 0);
        world_[3] = Vec4(localPosition_, 1);
    }
}

void Transform::setLocalPosition(const Vec3& p) {
    const bool same = p == localPosition_;
    localPosition_ = p;
    markWritten(same);
}

void Transform::setLocalRotation(const Quat& q) {
    const Quat n = glm::normalize(q);
    const bool same = n == localRotation_;
    localRotation_ = n;
    markWritten(same);
}

void Transform::setLocalScale(const Vec3& s) {
    const bool same = s == localScale_;
    localScale_ = s;
    markWritten(same);
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (poseStale_) updatePose();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (poseStale_) updatePose();
    return worldScale_;
}

void Transform::setPosition(const Vec3& p) {
    const Vec3 local = parent_ ? parent_->inverseTransformPoint(p) : p;
    const bool same = local == localPosition_;
    localPosition_ = local;
    markWritten(same);
}

void Transform::setRotation(const Quat& q) {
    // World rotation is parent times local, so the parent's inverse on the left isolates the local
    // part.
    const Quat local = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    const bool same = local == localRotation_;
    localRotation_ = local;
    markWritten(same);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // One walk down the subtree for both writes.
    const Vec3 localP = parent_ ? parent_->inverseTransformPoint(p) : p;
    const Quat localQ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    const bool same = localP == localPosition_ && localQ == localRotation_;
    localPosition_ = localP;
    localRotation_ = localQ;
    markWritten(same);
}

void Transform::updatePose() const {
    // Only called with a parent (roots answer from their local values).
    worldRotation_ = parent_->rotation() * localRotation_;
    // Multiplied per axis, so the skew of a rotated child under an uneven scale is not
    // represented; only the matrix carries it.
    worldScale_ = parent_->lossyScale() * localScale_;
    poseStale_ = false;
}

const Mat4& Transform::localToWorldMatrix() const {
    if (worldStale()) updateWorld();
    return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1));
}

Vec3 Transform::transformVector(const Vec3& local) const {
    // With w = 0 the translation drops out, but scale still applies, unlike in
    // transformDirection().
    return Vec3(localToWorldMatrix() * Vec4(local, 0));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    if (parent_) {
        // Through the cached matrix while it can be inverted; a (nearly) flat axis somewhere up the
        // chain goes step by step instead, so that its tiny scale stays finite.
        const Mat4& m = localToWorldMatrix();
        const glm::mat3 a(m);
        // A uniform world scale of 0.001 gives a determinant of 1e-9 and uses the matrix; 0.00001
        // gives 1e-15 and takes the steps below.
        if (std::abs(glm::determinant(a)) > 1e-12f) return glm::inverse(a) * (world - Vec3(m[3]));
    }
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    // Undoes translation, rotation and scale in that order, the reverse of how updateWorld()
    // applies them: without rotation, 7 in the parent's space with position 3 and scale 2 gives 2.
    return (glm::inverse(localRotation_) * (inParent - localPosition_)) / nonZero(localScale_);
}

void Transform::translate(const Vec3& delta, Space space) {
    // In Self space the delta is turned but not scaled, so its length is in world units whatever
    // the object's scale.
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    const Quat delta = math::fromEuler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplied on the right, the delta turns about the object's own axes; on the left, as
        // below, about the world's.
        setLocalRotation(localRotation_ * delta);
    } else {
        setRotation(delta * rotation());
    }
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    const Vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction to normalize, so the rotation is
    // left as it is.
    if (glm::length(dir) < 1e-6f) return;
    // glm's quatLookAt looks down -z; our forward is +z.
    setRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}
