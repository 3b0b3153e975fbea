#include "core/diag/screen_trace.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>

#include <ctime>
#include <unistd.h>

namespace zv {

// Off by default: these lines are for tests and benchmarks, not for a user's log.
Q_LOGGING_CATEGORY(lcUi, "zv.ui", QtWarningMsg)

namespace {

qint64 bootClockMs()
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Taken once: the start time of a process never changes.
qint64 processStartBootMs()
{
    static const qint64 startMs = [] {
        QFile file(QStringLiteral("/proc/self/stat"));
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        const auto ticks = ScreenTrace::startTicksFromStat(file.readAll());
        const long perSecond = sysconf(_SC_CLK_TCK);
        if (!ticks || perSecond <= 0)
            return qint64(-1);
        return *ticks * 1000 / perSecond;
    }();
    return startMs;
}

// Which control holds the focus, by the nearest object name at or above it, so a test driving
// the program by keys can tell where a key will land.
void focusMoved(QQuickWindow *window)
{
    if (!lcUi().isInfoEnabled())
        return;
    QString name = QStringLiteral("none");
    for (QQuickItem *at = window->activeFocusItem(); at; at = at->parentItem()) {
        if (!at->objectName().isEmpty()) {
            name = at->objectName();
            break;
        }
        if (at == window->activeFocusItem())
            name = QString::fromLatin1(at->metaObject()->className());
    }
    qCInfo(lcUi).noquote() << "FOCUS" << name;
}

} // namespace

ScreenTrace::ScreenTrace(QObject *parent) : QObject(parent)
{
    // Read now, while the file is certain to be there and the UI thread is not yet busy.
    processStartBootMs();
}

ScreenTrace::~ScreenTrace() = default;

std::optional<qint64> ScreenTrace::startTicksFromStat(const QByteArray &stat)
{
    // The command name (field 2) is in parentheses and may itself hold spaces and ')', so the
    // fields are counted from the last ')'. The start time is field 22, the 20th after it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    if (!ok || ticks < 0)
        return std::nullopt;
    return ticks;
}

qint64 ScreenTrace::msSinceProcessStart()
{
    const qint64 start = processStartBootMs();
    const qint64 now = bootClockMs();
    if (start < 0 || now < 0)
        return -1;
    return now - start;
}

void ScreenTrace::shown(const QString &name, const QString &detail)
{
    if (!lcUi().isInfoEnabled())
        return;
    if (detail.isEmpty())
        qCInfo(lcUi).noquote() << "SCREEN" << name;
    else
        qCInfo(lcUi).noquote() << "SCREEN" << name + QLatin1Char(':') << detail.section(QLatin1Char('\n'), 0, 0);
    {
        QMutexLocker lock(&m_mutex);
        m_waiting.append(name);
    }
    watchWindows();
}

void ScreenTrace::watchWindows()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(w);
        if (!quick)
            continue;
        bool known = false;
        for (const auto &seen : std::as_const(m_windows))
            known = known || seen == quick;
        if (!known) {
            m_windows.append(quick);
            // Direct: both come on the render thread, in order, for every frame. A name shown
            // after a frame's synchronisation waits for the next frame.
            connect(quick, &QQuickWindow::afterSynchronizing, this, [this] { synchronized(); }, Qt::DirectConnection);
            connect(quick, &QQuickWindow::frameSwapped, this, [this] { swapped(); }, Qt::DirectConnection);
            connect(quick, &QQuickWindow::activeFocusItemChanged, this, [quick] { focusMoved(quick); });
        }
        quick->update();
    }
}

void ScreenTrace::synchronized()
{
    QMutexLocker lock(&m_mutex);
    m_inFrame.append(m_waiting);
    m_waiting.clear();
}

void ScreenTrace::swapped()
{
    QStringList names;
    {
        QMutexLocker lock(&m_mutex);
        names.swap(m_inFrame);
    }
    if (names.isEmpty())
        return;
    const qint64 ms = msSinceProcessStart();
    for (const QString &name : std::as_const(names))
        qCInfo(lcUi).noquote() << "SCREEN" << name << "first frame" << ms << "ms after process start";
}

} // namespace zv
