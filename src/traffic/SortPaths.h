#pragma once

#include "platform/core/Component.h"

// Authoring aid on the parent of the paths: vantrel-author link-paths renames its children, in child
// order, "Path-1", "Path-2", ... before it links the paths. Nothing happens at run time.
class SortPaths : public Component {
public:
    static constexpr const char* kPrefix = "Path-";
};
