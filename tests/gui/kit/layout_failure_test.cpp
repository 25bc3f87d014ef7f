// A layout that cannot be found or read ends the program with exit code 1 after the kit's error
// box; on the offscreen platform the box closes by itself, so nothing hangs.
#include <gtest/gtest.h>

#include <QProcess>

namespace {

TEST(LayoutFailureTest, EndsTheProgramWithExitCodeOne) {
    struct Case {
        const char* mode;
        int exitCode;
    };
    const Case cases[] = {
        {"good", 0},    {"missing", 1}, {"broken", 1},
        {"no-root", 1}, {"damaged", 1}, {"no-archive", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QProcess probe;
        probe.setProgram(QStringLiteral(TARVIK_KIT_LAYOUT_PROBE));
        probe.setArguments({QString::fromLatin1(c.mode)});
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        probe.start();
        ASSERT_TRUE(probe.waitForFinished(120000)) << "the probe did not end";
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), c.exitCode);
        const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
        EXPECT_EQ(errors.contains(QStringLiteral("\"probe.xml\" could not be loaded")), c.exitCode == 1)
            << errors.toStdString();
    }
}

}  // namespace
