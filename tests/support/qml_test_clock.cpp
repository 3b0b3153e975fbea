/*
 * Makes the clock creatable in QML; registerType must run before a file importing it loads.
 */
#include "support/qml_test_clock.h"

#include <QQmlEngine>

namespace zv::test {

QmlTestClock::QmlTestClock(QObject *parent) : QObject(parent) {}

void QmlTestClock::registerType()
{
    qmlRegisterType<QmlTestClock>("ZelvoViewTest", 1, 0, "TestClock");
}

} // namespace zv::test
