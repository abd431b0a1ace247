/*
 * Builds a tree by halving the boxes at the median of their centres, then walks it with an
 * explicit stack to collect those a frustum meets. buildNode reorders items_ so that each subtree
 * owns one contiguous range, which lets query take a whole subtree with a plain loop. The nodes
 * lie in depth-first order, and query relies on that to find left children.
 */
#include "platform/render/BoundsTree.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kLeafItems = 4;
// Halving brings a million items down to leaves of four in 18 levels. The limit also sizes the
// stack in query, so the two must change together.
constexpr int kMaxDepth = 40;

enum class Side { Outside, Inside, Straddles };

// Where a node's box lies against one plane. The slack covers the rounding between a node's box and
// the boxes it was made from, so a subtree is only skipped or taken whole when each of its boxes
// would be too.
Side side(const Plane& p, const Vec3& lo, const Vec3& hi) {
    const Vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
    const float toCentre = glm::dot(p.normal, c);
    // Half the box's width measured along the plane's normal. A centre 3 m inside with a reach of
    // 1 is wholly inside; a centre 0.5 m inside straddles.
    const float reach = std::abs(p.normal.x) * e.x + std::abs(p.normal.y) * e.y + std::abs(p.normal.z) * e.z;
    const float d = toCentre + p.distance;
    const float slack = 1e-5f * (std::abs(toCentre) + std::abs(p.distance) + reach) + 1e-6f;
    if (d + reach < -slack) return Side::Outside;
    if (d - reach > slack) return Side::Inside;
    return Side::Straddles;
}

}  // namespace

void BoundsTree::clear() {
    nodes_.clear();
    items_.clear();
}

void BoundsTree::build(const std::vector<Bounds>& boxes) {
    clear();
    items_.reserve(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        items_.push_back({boxes[i], static_cast<std::uint32_t>(i)});
    if (items_.empty()) return;
    // An estimate to save reallocations; the vector may still grow beyond it.
    nodes_.reserve(2 * items_.size() / kLeafItems + 1);
    buildNode(0, static_cast<std::uint32_t>(items_.size()), 0);
}

std::uint32_t BoundsTree::buildNode(std::uint32_t begin, std::uint32_t end, int depth) {
    Vec3 lo(INFINITY), hi(-INFINITY), centreLo(INFINITY), centreHi(-INFINITY);
    for (std::uint32_t i = begin; i < end; ++i) {
        const Bounds& b = items_[i].box;
        lo = glm::min(lo, b.min());
        hi = glm::max(hi, b.max());
        centreLo = glm::min(centreLo, b.center);
        centreHi = glm::max(centreHi, b.center);
    }
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({lo, hi, begin, end - begin, 0});
    const Vec3 spread = centreHi - centreLo;
    // Boxes that share one centre cannot be told apart by a split, so such a leaf may hold more
    // than kLeafItems.
    if (end - begin <= kLeafItems || depth >= kMaxDepth || spread == Vec3(0)) return index;

    // Split at the median of the centres along the axis they spread most on.
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    const std::uint32_t mid = begin + (end - begin) / 2;
    // A partial sort is enough, since each half is ordered again by its own split. Items move
    // here, which is why each carries its id.
    std::nth_element(
        items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
        [axis](const Item& a, const Item& b) { return a.box.center[axis] < b.box.center[axis]; });
    // The left half must be built first so that its root lands at index + 1.
    buildNode(begin, mid, depth + 1);
    const std::uint32_t right = buildNode(mid, end, depth + 1);
    // Set through the index because the recursive calls may have reallocated nodes_, which would
    // invalidate a reference.
    nodes_[index].right = right;
    return index;
}

void BoundsTree::query(const Frustum& frustum, std::vector<std::uint32_t>& out) const {
    if (nodes_.empty()) return;
    // Each entry carries the planes its box still straddles; planes it is inside of stay behind.
    struct Entry {
        std::uint32_t node;
        std::uint8_t planes;
    };
    // Each inner node is replaced by two entries, so the stack grows by at most one per level and
    // stays well below this size.
    Entry stack[2 * kMaxDepth + 4];
    int top = 0;
    // The root starts with one bit set for each of the six planes.
    stack[top++] = {0, 0x3f};
    while (top > 0) {
        const Entry at = stack[--top];
        const Node& node = nodes_[at.node];
        std::uint8_t planes = 0;
        bool outside = false;
        for (int i = 0; i < 6 && !outside; ++i) {
            if (!(at.planes & (1u << i))) continue;
            const Side s = side(frustum.planes[static_cast<std::size_t>(i)], node.lo, node.hi);
            if (s == Side::Outside) outside = true;
            if (s == Side::Straddles) planes |= static_cast<std::uint8_t>(1u << i);
        }
        if (outside) continue;
        // No plane is left to cross, so the whole range is taken, including everything in deeper
        // nodes.
        if (planes == 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i) out.push_back(items_[i].id);
            continue;
        }
        if (node.right == 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
                if (frustum.intersects(items_[i].box)) out.push_back(items_[i].id);
            continue;
        }
        stack[top++] = {node.right, planes};
        stack[top++] = {at.node + 1, planes};
    }
}
