#include "CityLayout.h"

namespace layout {

int streetDirection(int line) {
    // Neighbouring streets alternate, so a rider can always turn back through the next block.
    switch (line) {
        case 1:
            return +1;
        case 2:
            return -1;
        case 4:
            return +1;
        case 5:
            return -1;
        default:
            return 0;
    }
}

BlockKind blockKind(int i, int j) {
    if (i == 2 && j == 3) return BlockKind::Plaza;
    if ((i == 1 && j == 1) || (i == 4 && j == 4)) return BlockKind::Park;
    return BlockKind::Buildings;
}

Rect blockKerbs(int i, int j) {
    return {kLine[i] + halfWidth(i), kLine[j] + halfWidth(j), kLine[i + 1] - halfWidth(i + 1),
            kLine[j + 1] - halfWidth(j + 1)};
}

std::string junctionId(int a, int b) { return "junction_" + std::to_string(a) + "_" + std::to_string(b); }

}  // namespace layout
