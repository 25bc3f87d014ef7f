#pragma once

#include <Qt>
#include <QString>
#include <cstdint>
#include <vector>

// Turning Qt's input into the classic message parameters, in one place.
namespace tarvik::kit {

// The virtual-key code of a Qt key (letters 'A'..'Z', digits '0'..'9', VK_* otherwise); 0 for a
// key that has none.
std::uintptr_t VirtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

// The character messages a key press yields: the UTF-16 code units of its text, with Ctrl and a
// letter giving the control character (Ctrl+C gives 3), as classic character messages do.
std::vector<char16_t> CharactersFor(int qtKey, Qt::KeyboardModifiers modifiers,
                                    const QString& text);

// The MK_* key state of a mouse message.
std::uintptr_t MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// The kMod flags of Qt's keyboard modifiers (Shift, Ctrl, Alt; the others have none).
unsigned ModifierFlags(Qt::KeyboardModifiers modifiers);

}  // namespace tarvik::kit
