// The system's USB ID database: the file the package usb.ids installs, or the one
// TARVIK_USB_IDS names.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "inspect/usb_ids.h"

namespace tarvik::inspect {

std::string UsbIdsText() {
    const char* chosen = std::getenv("TARVIK_USB_IDS");
    std::ifstream file(chosen != nullptr && *chosen != '\0' ? chosen : "/usr/share/misc/usb.ids",
                       std::ios::binary);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace tarvik::inspect
