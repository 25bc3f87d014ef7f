#include "ui/session_end_block.h"

namespace tarvik {

// The upgrade job's logind inhibitor holds off shutdown for the whole write.
SessionEndBlock::SessionEndBlock(const kit::LayoutWindow& window) : window_(window) {}

SessionEndBlock::~SessionEndBlock() = default;

}  // namespace tarvik
