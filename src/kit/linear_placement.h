#pragma once

#include <vector>

// The placement rule both stacking layouts follow along their direction.
namespace tarvik::kit {

// Lengths for a row of children along one direction. `asked` holds each child's asked-for
// length, 0 for a free child; `available` is the length of the container's inner area and
// `padding` the gap between neighbours.
//
// Pass 1: every child that asks for a length gets it.
// Pass 2: what is left (never less than 0) is shared equally among the free children in whole
//         pixels, and the last free child takes the remainder.
std::vector<int> ShareLength(const std::vector<int>& asked, int available, int padding);

}  // namespace tarvik::kit
