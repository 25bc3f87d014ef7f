#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The main window's message texts, which the terminal program shows too (before what the user
// can do about each): one home, so that the two programs say the same. The texts keep the
// window program's padding and empty lines; the terminal program leaves those out.
namespace tarvik {

// A second copy of the tool, the window program or the terminal one.
inline constexpr std::string_view kAlreadyRunningTitle = "Warning ";
inline constexpr std::string_view kAlreadyRunningText = "\nManager is already running!";

// A failed adapter job: the text, then the link's error line.
inline constexpr std::string_view kLinkErrorTitle = "USB Error";
inline constexpr std::string_view kLinkErrorText =
    "Please ensure your Tarvik is firmly connected to PC.\n\n";

// A refused diagnosis (WM_DIAGNOSE_ERROR): the title, and the text for each reason.
inline constexpr std::string_view kDiagnoseErrorTitle = "Error";
// "Working Mode Error.\n\n", "Memory Error.\n\n" or "Enum Data Length Error.\n\n"; empty for a
// reason the link does not give.
std::string_view DiagnoseErrorText(std::uintptr_t reason);

// Start-up problems.
inline constexpr std::string_view kStartupErrorTitle = "Error";
// "The adapter link could not be started (error N)."
std::string LinkStartFailureText(std::int64_t error);
inline constexpr std::string_view kNoNotificationsTitle = "Warning";
inline constexpr std::string_view kNoNotificationsText =
    "Plugging the Tarvik in or out cannot be followed.\nConnect it before you start this tool.";

}  // namespace tarvik
