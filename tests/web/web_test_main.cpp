// Entry of the web test program: WebEngine set up before the application, as the host does,
// and a real (Xvfb) display, since pages render through the scene graph.

#include <QGuiApplication>
#include <QStandardPaths>
#include <QtWebEngineQuick>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QtWebEngineQuick::initialize();
    QGuiApplication::setApplicationName(QStringLiteral("zelvoview-web-tests"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
