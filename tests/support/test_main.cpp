// Entry of the logic test program: a GUI application on the offscreen platform, so tests can
// use QML engines and the event loop without a display.

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fixtures are read from the sources and generated media are kept once per build folder.
    if (qEnvironmentVariableIsEmpty("ZV_SOURCE_DIR"))
        qputenv("ZV_SOURCE_DIR", ZV_TEST_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("ZV_BUILD_DIR"))
        qputenv("ZV_BUILD_DIR", ZV_TEST_BUILD_DIR);
    // Keep every test away from the user's real data and settings, and each test program from
    // the others': ctest runs many side by side, and one preferences file shared between them
    // loses writes and hands one program's language to the next.
    QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication::setApplicationName(QStringLiteral("zelvoview-tests"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
