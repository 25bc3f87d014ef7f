#pragma once

// The kit's accessibility model (accessibility.h) on Qt's accessibility interfaces, so that
// AT-SPI on Linux (and Qt's own bridges elsewhere) read the kit's windowless controls: an
// interface per control, the layout window's native widget answering for the window, and the
// kit's events as QAccessibleEvents. Qt back end only; main thread only.
namespace tarvik::kit {

// Installs the interface factory and the event forwarding, once; later calls do nothing. The
// back end calls it before it makes its first window.
void EnsureQtAccessibility();

}  // namespace tarvik::kit
