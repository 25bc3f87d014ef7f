/*
 * Walks the HID interfaces present at start and, on the first match, stores its upper-cased path
 * and starts the settle timer. It returns 0 whether or not an adapter was found; the outcome shows
 * in the stored path and the log.
 */
#include "discovery/adapter_discovery.h"
#include "discovery/adapter_identity.h"
#include "discovery/settle_timer.h"
#include "link/adapter_link.h"
#include "link/support_log.h"
#include "platform/hid_interface_path.h"
#include "platform/hid_interface_source.h"

namespace tarvik {

int FindPresentAdapter() {
    HidInterfaceSource* source = CurrentHidInterfaceSource();
    if (source == nullptr) return 0;
    const HidInterfaceList list = source->makeList();
    if (list == 0) {
        LogSupportEvent("the HID interfaces could not be listed");
        return 0;
    }

    // Interfaces in the system's order; the first that carries the identity wins.
    bool found = false;
    // found is tested first, so enumeration stops at the match; otherwise it ends when
    // enumInterface refuses an index.
    for (std::uint32_t index = 0; !found && source->enumInterface(list, index); ++index) {
        std::string path;
        // An interface whose path cannot be read is passed over, and the scan goes on.
        if (!source->interfacePath(list, index, &path)) continue;
        const std::string upper = UpperCaseAscii(path);
        if (!ContainsAdapterIdentity(upper)) continue;
        LogSupportEvent("adapter present at start: %s", upper.c_str());
        SetAdapterDevicePath(upper);
        RestartSettleTimer(AdapterLink.ownerWindow);
        found = true;
    }

    // Reached with or without a match, so the list is released once either way.
    source->releaseList(list);
    if (!found) LogSupportEvent("no adapter present at start");
    return 0;
}

}  // namespace tarvik
