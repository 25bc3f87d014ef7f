#include "kit/linear_placement.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tarvik::kit {

std::vector<int> ShareLength(const std::vector<int>& asked, int available, int padding) {
    std::vector<int> lengths(asked.size(), 0);
    if (asked.empty()) return lengths;

    // Pass 1: fixed lengths, and how much they and the gaps use up.
    std::int64_t used = static_cast<std::int64_t>(padding) * static_cast<std::int64_t>(asked.size() - 1);
    int freeCount = 0;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (asked[i] > 0) {
            lengths[i] = asked[i];
            used += asked[i];
        } else {
            ++freeCount;
        }
    }
    if (freeCount == 0) return lengths;

    // Pass 2: equal shares of the rest; the last free child takes the remainder.
    const std::int64_t left = std::max<std::int64_t>(0, available - used);
    const std::int64_t share = left / freeCount;
    std::int64_t given = 0;
    int seen = 0;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (asked[i] > 0) continue;
        ++seen;
        const std::int64_t length = seen == freeCount ? left - given : share;
        lengths[i] = static_cast<int>(std::min<std::int64_t>(length, INT_MAX));
        given += length;
    }
    return lengths;
}

}  // namespace tarvik::kit
