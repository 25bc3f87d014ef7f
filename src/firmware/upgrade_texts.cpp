#include "firmware/upgrade_texts.h"

#include <cstdio>

#include "firmware/flash_layout.h"

namespace tarvik {

std::string UpgradeQuestion(const std::uint8_t (&adapterConfigBlock)[kFirmwareConfigBlockSize]) {
    const std::uint8_t* from = adapterConfigBlock + kConfigVersionOffset;
    const std::uint8_t* to = kDiagnoseFirmwareVersion;
    // Six numbers of at most three digits and the fixed text fit easily.
    char text[160];
    std::snprintf(text, sizeof text,
                  "Upgrade firmware, from version %d.%d.%d to %d.%d.%d. \n"
                  "Are you sure to continue this procedure?",
                  from[0], from[1], from[2], to[0], to[1], to[2]);
    return text;
}

}  // namespace tarvik
