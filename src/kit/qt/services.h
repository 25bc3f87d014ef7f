#pragma once

// Installs the kit's Qt-backed platform services: the window message router and, unless one is
// installed already, the window timer service. Idempotent; the kit calls it before it creates a
// window, and the program entry may call it earlier (before any thread posts). Main thread, after
// the QApplication exists. The services live until the process ends.
namespace tarvik::kit {

void EnsureQtServices();

}  // namespace tarvik::kit
