/*
 * Converts Qt's key, text and mouse state into virtual-key codes, UTF-16 units and mouse flag
 * bits. The three functions keep no state and don't call each other. A key without a code here
 * gives 0, which callers have to treat as no key.
 */
#include "kit/input_translation.h"

#include "kit/input_messages.h"

namespace tarvik::kit {

std::uintptr_t VirtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt numbers its letter keys consecutively, as ASCII does, so Key_C gives 'A' + 2 = 'C'
    // whether or not Shift is held.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // The keypad flag picks the base: Key_5 gives VK_NUMPAD0 + 5 on the keypad and '5'
        // elsewhere.
        return (keypad ? VK_NUMPAD0 : '0') + static_cast<std::uintptr_t>(qtKey - Qt::Key_0);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return VK_F1 + static_cast<std::uintptr_t>(qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Backtab; the direction survives only in the modifiers.
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Pause: return VK_PAUSE;
        case Qt::Key_CapsLock: return VK_CAPITAL;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        // These operator keys have a code only on the keypad. From the main keyboard they give 0.
        case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0;
        case Qt::Key_Plus: return keypad ? VK_ADD : 0;
        case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0;
        case Qt::Key_Period: return keypad ? VK_DECIMAL : 0;
        case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0;
        default: return 0;
    }
}

std::vector<char16_t> CharactersFor(int qtKey, Qt::KeyboardModifiers modifiers,
                                    const QString& text) {
    // Ctrl together with Alt is left out because AltGr can arrive as that pair, and the characters
    // it types must get through.
    const bool ctrlOnly = modifiers.testFlag(Qt::ControlModifier) &&
                          !modifiers.testFlag(Qt::AltModifier) &&
                          !modifiers.testFlag(Qt::MetaModifier);
    if (ctrlOnly && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // Control characters count from 1: Ctrl+A gives 1, Ctrl+C 3, Ctrl+Z 26.
        return {static_cast<char16_t>(1 + (qtKey - Qt::Key_A))};
    }
    if (ctrlOnly) return {};
    std::vector<char16_t> units;
    // A character outside the basic plane yields two entries, its high surrogate and then its low
    // one.
    for (const QChar c : text) units.push_back(c.unicode());
    return units;
}

// Left button with Shift gives 0x1 | 0x4 = 0x5. Alt has no bit here.
std::uintptr_t MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uintptr_t state = 0;
    if (buttons.testFlag(Qt::LeftButton)) state |= MK_LBUTTON;
    if (buttons.testFlag(Qt::RightButton)) state |= MK_RBUTTON;
    if (buttons.testFlag(Qt::MiddleButton)) state |= MK_MBUTTON;
    if (modifiers.testFlag(Qt::ShiftModifier)) state |= MK_SHIFT;
    if (modifiers.testFlag(Qt::ControlModifier)) state |= MK_CONTROL;
    return state;
}

}  // namespace tarvik::kit
