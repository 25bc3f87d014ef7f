/*
 * Turns the program's arguments into either an exit code or the go-ahead to run. A temporary core
 * application supplies the argument list to a Qt parser, and the outcome is settled in a fixed
 * order: bad input, then help, then version, then a normal run. The caller's options are written
 * only on that last path, so they must be ignored after any other return value.
 */
#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "firmware/diagnose_firmware.h"
#include "tarvik_version.h"

namespace tarvik {
namespace {

// Converts to the locale's encoding and writes by byte count, since the encoded length can differ
// from the QString's.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

}  // namespace

int ParseCommandLine(int argc, char** argv, const ProgramDescription& program,
                     ProgramOptions* options) {
    // A core application only, for the usage line's program path: no display is needed yet.
    QCoreApplication core(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(program.summary));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("version")},
        QStringLiteral("Show the program's version and the diagnose firmware it carries, and exit."));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Write one line to stderr for every adapter event and every failed command "
                       "(for support requests)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(verbose);

    // parse() only reports failure, where process() would print and exit by itself. An empty error
    // text here means parsing succeeded but a positional argument was left, so constFirst() has an
    // element.
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString error = parser.errorText().isEmpty()
                                  ? QStringLiteral("unexpected argument '%1'.")
                                        .arg(parser.positionalArguments().constFirst())
                                  : parser.errorText();
        print(stderr, QStringLiteral("%1: %2\n").arg(QString::fromUtf8(program.name), error));
        print(stderr, parser.helpText());
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    // Reached only without help: "--help --version" prints the help alone.
    if (parser.isSet(version)) {
        std::printf("%s %.*s\ndiagnose firmware: %s\n", program.name,
                    static_cast<int>(kProgramVersion.size()), kProgramVersion.data(),
                    CarriedFirmwareVersion().c_str());
        return 0;
    }
    options->verbose = parser.isSet(verbose);
    return kRunProgram;
}


}  // namespace tarvik
