#pragma once

#include "core/async/clock.h"

#include <QObject>

namespace zv::test {

// A FakeClock for Qt Quick tests: `TestClock { id: clock }` from "import ZelvoViewTest", handed
// to a controller's `clock` property (a QObject that is a zv::Clock), moved on with advance().
class QmlTestClock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *clock READ clock CONSTANT FINAL)
public:
    explicit QmlTestClock(QObject *parent = nullptr);

    QObject *clock() { return &m_clock; }
    Q_INVOKABLE void advance(int ms) { m_clock.advanceMs(ms); }
    Q_INVOKABLE double monotonicMs() const { return double(m_clock.monotonicMicros()) / 1000.0; }

    // Registers TestClock 1.0 in the module "ZelvoViewTest".
    static void registerType();

private:
    FakeClock m_clock;
};

} // namespace zv::test
