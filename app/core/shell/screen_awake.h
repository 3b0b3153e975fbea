#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

namespace zv {

// Keeps the display from blanking while an object holds it (the full-screen player does while
// its page lives), through the desktop's screen-saver service (org.freedesktop.ScreenSaver)
// on the session bus. The hold is a level, not a count: holding twice holds once. Calls never
// wait for the service; without a bus, without the service or when it refuses, nothing is
// held and only a debug line says so. UI thread only.
class ScreenAwake : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    explicit ScreenAwake(QObject *parent = nullptr);
    // On the bus at `busAddress` instead of the session bus; tests pass a private bus.
    explicit ScreenAwake(QString busAddress, QObject *parent = nullptr);
    ~ScreenAwake() override; // releases

    void hold(const QString &reason);
    void release();
    // Whether the owner holds it, whatever the service answered.
    bool held() const { return m_held; }

private:
    struct Inhibition
    {
        QDBusConnection bus;
        uint cookie = 0;
    };

    QDBusConnection bus() const;
    void inhibited(const QDBusConnection &bus, uint cookie);

    QString m_busAddress; // empty: the session bus
    bool m_held = false;
    bool m_asking = false;
    std::optional<Inhibition> m_inhibition;
};

} // namespace zv
