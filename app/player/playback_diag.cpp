#include "player/playback_diag.h"

#include <QRegularExpression>
#include <QStringList>

namespace zv {

namespace {

struct Switchboard
{
    bool loaded = false;
    PlaybackDiagMode mode;
    QSet<const void *> streams;
};

Switchboard &board()
{
    static Switchboard b;
    return b;
}

bool absolutePath(const QString &p)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return p.startsWith(QLatin1Char('/')) || drive.match(p).hasMatch();
}

} // namespace

DiagTestSwitches diagTestSwitchesFromEnv(const QProcessEnvironment &env, bool allowed)
{
    DiagTestSwitches s;
    if (!allowed)
        return s;
    const QString url = env.value(QStringLiteral("ZELVOVIEW_DIAG_PLAY_URL")).trimmed().toLower();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return s;

    static const QRegularExpression valueShape(QStringLiteral("^[a-z0-9.]{1,8}$"));
    const QStringList pieces = env.value(QStringLiteral("ZELVOVIEW_DIAG_MPV_OPTS")).split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = piece.left(eq).trimmed();
        const QString value = piece.mid(eq + 1).trimmed();
        const bool known = name == QLatin1String("cache-pause") || name == QLatin1String("cache-pause-initial")
            || name == QLatin1String("cache-pause-wait");
        if (known && valueShape.match(value).hasMatch())
            s.mpvOptions.insert(name, value);
    }

    const QString logPath = env.value(QStringLiteral("ZELVOVIEW_DIAG_MPV_LOG")).trimmed();
    if (!logPath.isEmpty() && logPath.size() <= 400 && !logPath.contains(QLatin1Char('\n')) && absolutePath(logPath))
        s.mpvLogPath = logPath;

    s.softwareVideo = env.value(QStringLiteral("ZELVOVIEW_DIAG_SW_VIDEO")) == QLatin1String("1");
    return s;
}

const DiagTestSwitches &DiagTestSwitches::instance()
{
    static const DiagTestSwitches s = diagTestSwitchesFromEnv(QProcessEnvironment::systemEnvironment(), true);
    return s;
}

QCoro::Task<void> PlaybackDiag::load(PreferencesStore &)
{
    board().loaded = true;
    board().mode = PlaybackDiagMode::off();
    co_return;
}

const PlaybackDiagMode &PlaybackDiag::mode()
{
    return board().mode;
}

bool PlaybackDiag::enabled()
{
    return board().mode.on;
}

bool PlaybackDiag::recordsPlayer(bool desktop, bool fullPlayer)
{
    return desktop && fullPlayer && board().mode.on;
}

bool PlaybackDiag::verboseMpvLog()
{
    return board().mode.verboseMpvLog;
}

void PlaybackDiag::trackStream(const void *engine, bool open)
{
    if (open) {
        if (board().mode.on)
            board().streams.insert(engine);
    } else {
        board().streams.remove(engine);
    }
}

int PlaybackDiag::openStreams()
{
    return static_cast<int>(board().streams.size());
}

QCoro::Task<void> PlaybackDiag::flushOut()
{
    // Nothing is held back while diagnostics are off.
    co_return;
}

void PlaybackDiag::note(const QString &, const QString &) {}

} // namespace zv
