#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

class QQuickWindow;

namespace zv {

// Tells the log which screen is shown and when it first reached the display, for the
// whole-program tests and the start-up benchmark:
//
//     Component.onCompleted: ScreenTrace.shown("shell")
//
// logs "SCREEN shell" at once and "SCREEN shell first frame <N> ms after process start" once the
// first frame that holds it has been swapped to the screen. The lines go to the category
// "zv.ui" at info level, which is off unless QT_LOGGING_RULES turns it on ("zv.ui.info=true").
// Once a screen was shown, every move of a window's focus logs "FOCUS <name>": the object name
// of the focused item or of the nearest item above it that has one.
//
// Threads: shown() runs on the UI thread; the frame signals come on the render thread, so
// the names waiting for a frame are guarded by a mutex.
class ScreenTrace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenTrace(QObject *parent = nullptr);
    ~ScreenTrace() override;

    // `detail`, when given, follows the first line after a colon (its first line only), so a
    // test can tell which message a screen shows.
    Q_INVOKABLE void shown(const QString &name, const QString &detail = QString());

    // Milliseconds since this process started, from the kernel's start time of the process
    // (clock ticks since boot, so the resolution is one tick, usually 10 ms); -1 when unknown.
    static qint64 msSinceProcessStart();
    // The start time (clock ticks since boot) in the text of /proc/<pid>/stat.
    static std::optional<qint64> startTicksFromStat(const QByteArray &stat);

private:
    void watchWindows();
    void synchronized();
    void swapped();

    QMutex m_mutex;
    // Shown, not yet in a synchronised frame.
    QStringList m_waiting;
    // In the frame being rendered; logged when it is swapped.
    QStringList m_inFrame;
    QList<QPointer<QQuickWindow>> m_windows;
};

} // namespace zv
