#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace zv {

// Keeps the display from blanking while an object holds it (the full-screen player does while
// its page lives), through the desktop's screen-saver service on the session bus. Without a
// bus or a service nothing happens. UI thread only.
class ScreenAwake : public QObject
{
    Q_OBJECT
public:
    explicit ScreenAwake(QObject *parent = nullptr);
    ~ScreenAwake() override; // releases

    void hold(const QString &reason);
    void release();
    bool held() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace zv
