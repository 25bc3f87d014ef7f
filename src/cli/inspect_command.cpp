/*
 * Carries out the inspect command: reads a report file, has it decoded, and either lists it or
 * writes it out in another tool's format. RunInspect reads and checks the file, then passes a
 * complete report on to Export if an export was asked for. Failures come back as an Outcome with a
 * message and advice.
 */
#include "cli/inspect_command.h"

#include <vector>

#include "cli/inspect_files.h"
#include "cli/terminal_io.h"
#include "inspect/inspection.h"
#include "inspect/exports.h"
#include "inspect/inspection_output.h"

namespace tarvik::cli {
namespace {

// The output file is touched last: an unknown format or a report that cannot be converted returns
// before WriteNewFile, so an existing file survives both, even with force.
Outcome Export(const inspect::Inspection& inspection, const std::vector<std::uint8_t>& bytes,
               const std::string& path, const InspectExport& exportTo) {
    const auto format = inspect::ExportFormatNamed(exportTo.format);
    if (!format) {
        return Failed("Error", "There is no export format " + exportTo.format + ".",
                      "Use pcapng (for Wireshark and tshark), umockdev (for umockdev-run and "
                      "lsusb) or hid-recorder (for hid-tools).",
                      OutcomeKind::Usage);
    }
    std::string why;
    const std::string content = inspect::Export(*format, inspection, bytes, &why);
    // Empty content is the sign of failure, and `why` then completes the message.
    if (content.empty()) {
        return Failed("Error",
                      "The test report " + path + " cannot be exported as " + exportTo.format +
                          ": " + why + ".",
                      "Check that the report holds the enumeration of a device; inspect shows "
                      "what it holds.");
    }
    if (const int error = WriteNewFile(exportTo.path, content, exportTo.force); error != 0) {
        // Told apart from other write errors because --force helps here.
        if (error == kFileExists) {
            return Failed("Error", exportTo.path + " already exists.",
                          "Give another FILE, or add --force to replace it.");
        }
        return Failed("Error",
                      "The export " + exportTo.path + " cannot be written: " +
                          SystemErrorText(error) + ".",
                      "Check that the folder exists and that you may write in it.");
    }
    Outcome outcome =
        Done("Exported " + path + " as " + exportTo.format + " to " + exportTo.path + ".\n");
    outcome.data["export"] = {{"format", exportTo.format}, {"file", exportTo.path}};
    return outcome;
}

}  // namespace

Outcome RunInspect(const std::string& path, Console& console, const InspectExport* exportTo) {
    std::vector<std::uint8_t> bytes;
    if (const int error = ReadReportBytes(path, inspect::kLargestReport, &bytes); error != 0) {
        // kNotAFile is a system code whose general text would mislead: EINVAL on Linux reads
        // "Invalid argument".
        const std::string why = error == kNotAFile ? "it is not a file" : SystemErrorText(error);
        return Failed("Error", "The test report " + path + " cannot be read: " + why + ".",
                      "Check the file's name and that you may read it.");
    }
    // Up to one byte past the limit was read, so a larger size means a larger file; a file of
    // exactly kLargestReport bytes passes.
    if (bytes.size() > inspect::kLargestReport) {
        return Failed("Error", path + " is larger than any test report (at most 65,599 bytes).",
                      "Check that it is a report the Tarvik diagnose tool saved.");
    }

    const inspect::Inspection inspection = inspect::InspectReport(bytes);
    // An incomplete report is not exported even when asked for: it falls through to the failure
    // below, and no export file is made.
    if (exportTo != nullptr && inspection.complete) {
        return Export(inspection, bytes, path, *exportTo);
    }
    Outcome outcome;
    if (inspection.complete) {
        outcome = Done(inspect::ListInspection(inspection, bytes, path));
    } else {
        outcome = Failed(
            "Error",
            path + " does not hold a whole test report: " + inspection.informationBlock.note + ".",
            "A test report is the adapter's 64-byte information block followed by "
            "the enumeration data; check that this is a report the Tarvik diagnose "
            "tool saved.");
        // What there is, is shown all the same.
        if (!console.json()) console.out(inspect::ListInspection(inspection, bytes, path));
    }
    // Complete and incomplete reports both get here, so --json also shows what a broken report
    // holds.
    outcome.data["report"] = inspect::InspectionJson(inspection, bytes, path);
    return outcome;
}

}  // namespace tarvik::cli
