#pragma once

#include "platform/core/Component.h"

// Authoring aid on the parent of the junctions: vantrel-author link-paths renames its children, in
// child order, "Way-1", "Way-2", ... Nothing happens at run time.
class SortWays : public Component {
public:
    static constexpr const char* kPrefix = "Way-";
};
