#include "ui/session_end_block.h"

#include "kit/win/window.h"
#include "platform/keep_awake.h"
#include "platform/win/wide_text.h"

namespace tarvik {

SessionEndBlock::SessionEndBlock(const kit::LayoutWindow& window) : window_(window) {
    // Refused even when the system takes no reason: the write matters more than the text.
    kit::win::BlockSessionEnd(window_, Widen(kKeepAwakeReason));
}

SessionEndBlock::~SessionEndBlock() { kit::win::AllowSessionEnd(window_); }

}  // namespace tarvik
