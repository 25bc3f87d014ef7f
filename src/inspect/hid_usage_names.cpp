/*
 * Turns HID usage pages and usages into readable names, using constant tables only. A usage has
 * meaning only within its page, so the page picks the table first: id 0x30 is "X" on page 0x01 but
 * "Power" on page 0x0C. Sparse pages are lists of id and name pairs searched in turn, the dense
 * keyboard page is an array indexed by id, and buttons and ordinals get text built from their
 * number. Whatever has no name comes back as an empty string, which callers must be ready for.
 * Nothing here changes state, so calls can come in any order.
 */
#include "inspect/hid_usage_names.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace tarvik::inspect {
namespace {

using Entry = std::pair<std::uint16_t, const char*>;

// Taking the table by array reference lets the compiler deduce N, so tables of different lengths
// need no separate size and no end marker.
template <std::size_t N>
std::string Lookup(const Entry (&table)[N], std::uint16_t key) {
    // The scan stops at the first match and doesn't depend on the entries being sorted. If a key
    // were entered twice, the later entry would never be found.
    const auto it = std::find_if(std::begin(table), std::end(table),
                                 [key](const Entry& entry) { return entry.first == key; });
    return it == std::end(table) ? std::string() : std::string(it->second);
}

// Values from 0xFF00 up are answered before this table is searched, so an entry for one would have
// no effect; 0xF1D0 lies below that limit and does need its entry. A page added here gets a name
// for itself only: its usages stay unnamed until UsageName has a case for it.
constexpr Entry kPages[] = {
    {0x01, "Generic Desktop"},
    {0x02, "Simulation Controls"},
    {0x03, "VR Controls"},
    {0x04, "Sport Controls"},
    {0x05, "Game Controls"},
    {0x06, "Generic Device Controls"},
    {0x07, "Keyboard/Keypad"},
    {0x08, "LED"},
    {0x09, "Button"},
    {0x0A, "Ordinal"},
    {0x0B, "Telephony Device"},
    {0x0C, "Consumer"},
    {0x0D, "Digitizers"},
    {0x0E, "Haptics"},
    {0x0F, "Physical Input Device"},
    {0x10, "Unicode"},
    {0x12, "Eye and Head Trackers"},
    {0x14, "Auxiliary Display"},
    {0x20, "Sensors"},
    {0x40, "Medical Instrument"},
    {0x41, "Braille Display"},
    {0x59, "Lighting And Illumination"},
    {0x80, "Monitor"},
    {0x81, "Monitor Enumerated"},
    {0x82, "VESA Virtual Controls"},
    {0x84, "Power"},
    {0x85, "Battery System"},
    {0x8C, "Barcode Scanner"},
    {0x8D, "Scales"},
    {0x8E, "Magnetic Stripe Reader"},
    {0x90, "Camera Control"},
    {0x91, "Arcade"},
    {0x92, "Gaming Device"},
    {0xF1D0, "FIDO Alliance"},
};

// Gaps in the ids are normal: 0x03 and 0x3F match nothing and give an empty name.
constexpr Entry kGenericDesktop[] = {
    {0x01, "Pointer"},
    {0x02, "Mouse"},
    {0x04, "Joystick"},
    {0x05, "Game Pad"},
    {0x06, "Keyboard"},
    {0x07, "Keypad"},
    {0x08, "Multi-axis Controller"},
    {0x09, "Tablet PC System Controls"},
    {0x0A, "Water Cooling Device"},
    {0x0B, "Computer Chassis Device"},
    {0x0C, "Wireless Radio Controls"},
    {0x0D, "Portable Device Control"},
    {0x0E, "System Multi-Axis Controller"},
    {0x0F, "Spatial Controller"},
    {0x10, "Assistive Control"},
    {0x30, "X"},
    {0x31, "Y"},
    {0x32, "Z"},
    {0x33, "Rx"},
    {0x34, "Ry"},
    {0x35, "Rz"},
    {0x36, "Slider"},
    {0x37, "Dial"},
    {0x38, "Wheel"},
    {0x39, "Hat switch"},
    {0x3A, "Counted Buffer"},
    {0x3B, "Byte Count"},
    {0x3C, "Motion Wakeup"},
    {0x3D, "Start"},
    {0x3E, "Select"},
    {0x40, "Vx"},
    {0x41, "Vy"},
    {0x42, "Vz"},
    {0x43, "Vbrx"},
    {0x44, "Vbry"},
    {0x45, "Vbrz"},
    {0x46, "Vno"},
    {0x47, "Feature Notification"},
    {0x48, "Resolution Multiplier"},
    {0x80, "System Control"},
    {0x81, "System Power Down"},
    {0x82, "System Sleep"},
    {0x83, "System Wake Up"},
    {0x84, "System Context Menu"},
    {0x85, "System Main Menu"},
    {0x86, "System App Menu"},
    {0x87, "System Menu Help"},
    {0x88, "System Menu Exit"},
    {0x89, "System Menu Select"},
    {0x8A, "System Menu Right"},
    {0x8B, "System Menu Left"},
    {0x8C, "System Menu Up"},
    {0x8D, "System Menu Down"},
    {0x90, "D-pad Up"},
    {0x91, "D-pad Down"},
    {0x92, "D-pad Right"},
    {0x93, "D-pad Left"},
};

// Pairs suit these ids because they jump from 0x02 to 0xB0; an array indexed by id would need 0xC9
// slots for nine names.
constexpr Entry kSimulation[] = {
    {0x01, "Flight Simulation Device"},
    {0x02, "Automobile Simulation Device"},
    {0xB0, "Aileron"},
    {0xB8, "Flight Control Stick"},
    {0xBA, "Rudder"},
    {0xBB, "Throttle"},
    {0xC4, "Accelerator"},
    {0xC5, "Brake"},
    {0xC8, "Steering"},
};

constexpr Entry kGameControls[] = {
    {0x01, "3D Game Controller"}, {0x02, "Pinball Device"},    {0x03, "Gun Device"},
    {0x20, "Point of View"},      {0x37, "Gamepad Fire/Jump"}, {0x39, "Gamepad Trigger"},
};

// Names aren't unique across pages: "Mute" is 0x09 here and 0xE2 on the consumer page, so a usage
// name shown without its page can be ambiguous.
constexpr Entry kLeds[] = {
    {0x01, "Num Lock"}, {0x02, "Caps Lock"},      {0x03, "Scroll Lock"},
    {0x04, "Compose"},  {0x05, "Kana"},           {0x06, "Power"},
    {0x07, "Shift"},    {0x08, "Do Not Disturb"}, {0x09, "Mute"},
};

// Some ids here exceed 0xFF, so keys must stay 16 bits wide. Cut to 8 bits, the unlisted id 0x230
// would become 0x30 and be reported as "Power".
constexpr Entry kConsumer[] = {
    {0x01, "Consumer Control"},
    {0x02, "Numeric Key Pad"},
    {0x03, "Programmable Buttons"},
    {0x30, "Power"},
    {0x32, "Sleep"},
    {0x40, "Menu"},
    {0x6F, "Display Brightness Increment"},
    {0x70, "Display Brightness Decrement"},
    {0xB0, "Play"},
    {0xB1, "Pause"},
    {0xB2, "Record"},
    {0xB3, "Fast Forward"},
    {0xB4, "Rewind"},
    {0xB5, "Scan Next Track"},
    {0xB6, "Scan Previous Track"},
    {0xB7, "Stop"},
    {0xB8, "Eject"},
    {0xCD, "Play/Pause"},
    {0xE0, "Volume"},
    {0xE2, "Mute"},
    {0xE9, "Volume Increment"},
    {0xEA, "Volume Decrement"},
    {0x183, "AL Consumer Control Configuration"},
    {0x18A, "AL Email Reader"},
    {0x192, "AL Calculator"},
    {0x194, "AL Local Machine Browser"},
    {0x221, "AC Search"},
    {0x223, "AC Home"},
    {0x224, "AC Back"},
    {0x225, "AC Forward"},
    {0x226, "AC Stop"},
    {0x227, "AC Refresh"},
    {0x22A, "AC Bookmarks"},
    {0x238, "AC Pan"},
};

// Keyboard/Keypad usages 0x00 to 0x73 in order; the modifiers 0xE0 to 0xE7 follow apart.
constexpr const char* kKeys[] = {
    "Reserved (no event indicated)",
    "ErrorRollOver",
    "POSTFail",
    "ErrorUndefined",
    "Keyboard a and A",
    "Keyboard b and B",
    "Keyboard c and C",
    "Keyboard d and D",
    "Keyboard e and E",
    "Keyboard f and F",
    "Keyboard g and G",
    "Keyboard h and H",
    "Keyboard i and I",
    "Keyboard j and J",
    "Keyboard k and K",
    "Keyboard l and L",
    "Keyboard m and M",
    "Keyboard n and N",
    "Keyboard o and O",
    "Keyboard p and P",
    "Keyboard q and Q",
    "Keyboard r and R",
    "Keyboard s and S",
    "Keyboard t and T",
    "Keyboard u and U",
    "Keyboard v and V",
    "Keyboard w and W",
    "Keyboard x and X",
    "Keyboard y and Y",
    "Keyboard z and Z",
    "Keyboard 1 and !",
    "Keyboard 2 and @",
    "Keyboard 3 and #",
    "Keyboard 4 and $",
    "Keyboard 5 and %",
    "Keyboard 6 and ^",
    "Keyboard 7 and &",
    "Keyboard 8 and *",
    "Keyboard 9 and (",
    "Keyboard 0 and )",
    "Keyboard Return (ENTER)",
    "Keyboard ESCAPE",
    "Keyboard DELETE (Backspace)",
    "Keyboard Tab",
    "Keyboard Spacebar",
    "Keyboard - and _",
    "Keyboard = and +",
    "Keyboard [ and {",
    "Keyboard ] and }",
    "Keyboard \\ and |",
    "Keyboard Non-US # and ~",
    "Keyboard ; and :",
    "Keyboard ' and \"",
    "Keyboard Grave Accent and Tilde",
    "Keyboard , and <",
    "Keyboard . and >",
    "Keyboard / and ?",
    "Keyboard Caps Lock",
    "Keyboard F1",
    "Keyboard F2",
    "Keyboard F3",
    "Keyboard F4",
    "Keyboard F5",
    "Keyboard F6",
    "Keyboard F7",
    "Keyboard F8",
    "Keyboard F9",
    "Keyboard F10",
    "Keyboard F11",
    "Keyboard F12",
    "Keyboard PrintScreen",
    "Keyboard Scroll Lock",
    "Keyboard Pause",
    "Keyboard Insert",
    "Keyboard Home",
    "Keyboard PageUp",
    "Keyboard Delete Forward",
    "Keyboard End",
    "Keyboard PageDown",
    "Keyboard RightArrow",
    "Keyboard LeftArrow",
    "Keyboard DownArrow",
    "Keyboard UpArrow",
    "Keypad Num Lock and Clear",
    "Keypad /",
    "Keypad *",
    "Keypad -",
    "Keypad +",
    "Keypad ENTER",
    "Keypad 1 and End",
    "Keypad 2 and Down Arrow",
    "Keypad 3 and PageDn",
    "Keypad 4 and Left Arrow",
    "Keypad 5",
    "Keypad 6 and Right Arrow",
    "Keypad 7 and Home",
    "Keypad 8 and Up Arrow",
    "Keypad 9 and PageUp",
    "Keypad 0 and Insert",
    "Keypad . and Delete",
    "Keyboard Non-US \\ and |",
    "Keyboard Application",
    "Keyboard Power",
    "Keypad =",
    "Keyboard F13",
    "Keyboard F14",
    "Keyboard F15",
    "Keyboard F16",
    "Keyboard F17",
    "Keyboard F18",
    "Keyboard F19",
    "Keyboard F20",
    "Keyboard F21",
    "Keyboard F22",
    "Keyboard F23",
    "Keyboard F24",
};
// A key's position is its usage id, so a dropped or extra line would shift every name after it.
// This check catches a wrong count (0x74 names, the last at 0x73), but not two names swapped.
static_assert(std::size(kKeys) == 0x74);

// Indexed by id minus 0xE0, left-hand keys first, so each right-hand key sits four places after
// its left twin: 0xE1 is LeftShift, 0xE5 RightShift. UsageName has the range 0xE0 to 0xE7 written
// in, so the array must keep exactly eight entries in this order.
constexpr const char* kModifiers[] = {
    "Keyboard LeftControl",  "Keyboard LeftShift",  "Keyboard LeftAlt",  "Keyboard Left GUI",
    "Keyboard RightControl", "Keyboard RightShift", "Keyboard RightAlt", "Keyboard Right GUI",
};

// The longest result in use, "Instance 65535", takes 15 bytes with its terminator. A word too long
// for the buffer would be cut short by snprintf, not written past the end.
std::string Numbered(const char* word, std::uint16_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %u", word, static_cast<unsigned>(n));
    return text;
}

}  // namespace

// The vendor range is tested first and keeps its number in the text, so 0xFF00 gives
// "Vendor-defined 0xFF00". That takes 22 of the 32 bytes, and four hex digits cover any 16-bit
// page.
std::string UsagePageName(std::uint16_t page) {
    if (page >= 0xFF00) {
        char text[32];
        std::snprintf(text, sizeof text, "Vendor-defined 0x%04X", static_cast<unsigned>(page));
        return text;
    }
    return Lookup(kPages, page);
}

// Page and id arrive as separate 16-bit values, so a four-byte usage with its page in the upper
// half must be split beforehand: 0x00010030 is page 0x01, id 0x30, "X".
std::string UsageName(std::uint16_t page, std::uint16_t id) {
    switch (page) {
        case 0x01:
            return Lookup(kGenericDesktop, id);
        case 0x02:
            return Lookup(kSimulation, id);
        case 0x05:
            return Lookup(kGameControls, id);
        case 0x07:
            // The bound is checked before indexing; id 0x04 gives "Keyboard a and A".
            if (id < std::size(kKeys)) return kKeys[id];
            // Ids from 0x74 to 0xDF and above 0xE7 pass both tests by and get an empty name.
            if (id >= 0xE0 && id <= 0xE7) return kModifiers[id - 0xE0];
            return {};
        case 0x08:
            return Lookup(kLeds, id);
        case 0x09:
            // Button ids are the button numbers themselves, so 3 gives "Button 3"; zero stands for
            // no button and has its own text.
            return id == 0 ? std::string("No button pressed") : Numbered("Button", id);
        case 0x0A:
            // Zero names no instance, so it stays empty, unlike zero on the button page.
            return id == 0 ? std::string() : Numbered("Instance", id);
        case 0x0C:
            return Lookup(kConsumer, id);
        // Vendor pages and pages without a usage table end here, so UsagePageName can return a
        // name where this returns none, as for page 0x0D.
        default:
            return {};
    }
}

}  // namespace tarvik::inspect
