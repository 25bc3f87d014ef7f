/*
 * Turns Qt's key, text, button and modifier values into the numbers that classic window messages
 * carry. The functions keep no state; WindowHost's event handlers combine their results. A key
 * press sends VirtualKeyFor's code as kWmKeyDown, then CharactersFor's units as kWmChar. Mouse
 * messages carry MouseKeyState, and ModifierFlags goes beside both kinds.
 */
#include "kit/qt/input_translation.h"

#include "kit/input_messages.h"

namespace tarvik::kit {

std::uintptr_t VirtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // Qt gives a digit the same key code on either block, so the keypad flag picks the base:
        // Key_7 becomes '7' or kVkNumpad0 + 7.
        return (keypad ? kVkNumpad0 : '0') + static_cast<std::uintptr_t>(qtKey - Qt::Key_0);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return kVkF1 + static_cast<std::uintptr_t>(qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Escape:
            return kVkEscape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Backspace:
            return kVkBack;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Key_Backtab; Shift itself has to be read from the modifiers.
        case Qt::Key_Backtab:
            return kVkTab;
        case Qt::Key_Space:
            return kVkSpace;
        case Qt::Key_Shift:
            return kVkShift;
        case Qt::Key_Control:
            return kVkControl;
        case Qt::Key_Alt:
            return kVkMenu;
        case Qt::Key_Pause:
            return kVkPause;
        case Qt::Key_CapsLock:
            return kVkCapital;
        case Qt::Key_PageUp:
            return kVkPrior;
        case Qt::Key_PageDown:
            return kVkNext;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_Insert:
            return kVkInsert;
        case Qt::Key_Delete:
            return kVkDelete;
        case Qt::Key_Asterisk:
            // Off the keypad an operator key gives 0, which makes keyPressEvent skip kWmKeyDown;
            // its character still arrives through the key's text.
            return keypad ? kVkMultiply : 0;
        case Qt::Key_Plus:
            return keypad ? kVkAdd : 0;
        case Qt::Key_Minus:
            return keypad ? kVkSubtract : 0;
        case Qt::Key_Period:
            return keypad ? kVkDecimal : 0;
        case Qt::Key_Slash:
            return keypad ? kVkDivide : 0;
        default: return 0;
    }
}

std::vector<char16_t> CharactersFor(int qtKey, Qt::KeyboardModifiers modifiers,
                                    const QString& text) {
    // Alt held with Ctrl lets the text through, which keeps characters typed with an AltGr
    // reported as Ctrl+Alt. Shift is not looked at: Ctrl+Shift+C also gives 3.
    const bool ctrlOnly = modifiers.testFlag(Qt::ControlModifier) &&
                          !modifiers.testFlag(Qt::AltModifier) &&
                          !modifiers.testFlag(Qt::MetaModifier);
    if (ctrlOnly && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return {static_cast<char16_t>(1 + (qtKey - Qt::Key_A))};
    }
    if (ctrlOnly) return {};
    std::vector<char16_t> units;
    // A character beyond U+FFFF takes two units: U+1F600 yields 0xD83D, then 0xDE00.
    for (const QChar c : text) units.push_back(c.unicode());
    return units;
}

std::uintptr_t MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // wheelEvent puts the wheel delta in the bits from 16 up, so these flags must stay below them.
    std::uintptr_t state = 0;
    if (buttons.testFlag(Qt::LeftButton)) state |= kMkLButton;
    if (buttons.testFlag(Qt::RightButton)) state |= kMkRButton;
    if (buttons.testFlag(Qt::MiddleButton)) state |= kMkMButton;
    if (modifiers.testFlag(Qt::ShiftModifier)) state |= kMkShift;
    if (modifiers.testFlag(Qt::ControlModifier)) state |= kMkControl;
    return state;
}

unsigned ModifierFlags(Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) flags |= kModShift;
    if (modifiers.testFlag(Qt::ControlModifier)) flags |= kModControl;
    if (modifiers.testFlag(Qt::AltModifier)) flags |= kModAlt;
    return flags;
}

}  // namespace tarvik::kit
