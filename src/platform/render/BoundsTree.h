#pragma once

#include "platform/render/Bounds.h"
#include "platform/render/Frustum.h"

#include <cstdint>
#include <vector>

// A bounding-volume tree over boxes that do not move, built once and asked which boxes a frustum
// may see. It answers exactly what testing every box with Frustum::intersects answers: a subtree
// wholly outside one plane is skipped, one wholly inside every plane is taken without further tests,
// and only the boxes of subtrees that straddle a plane are tested one by one.
class BoundsTree {
public:
    // Replaces the tree; `boxes[i]` is item i.
    void build(const std::vector<Bounds>& boxes);
    void clear();
    std::size_t size() const { return items_.size(); }

    // Appends the items whose boxes the frustum intersects (each once, in no particular order).
    void query(const Frustum& frustum, std::vector<std::uint32_t>& out) const;

private:
    // The items below a node are items_[first, first + count); an inner node's left child follows
    // it and `right` is the index of its right child (0 for a leaf).
    struct Node {
        Vec3 lo, hi;
        std::uint32_t first;
        std::uint32_t count;
        std::uint32_t right;
    };
    struct Item {
        Bounds box;
        std::uint32_t id;
    };
    std::uint32_t buildNode(std::uint32_t begin, std::uint32_t end, int depth);

    std::vector<Node> nodes_;
    std::vector<Item> items_;
};
