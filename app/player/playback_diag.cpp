#include "player/playback_diag.h"

#include "player/playback_diag_recorder.h"

#include <cstdio>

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

void PlaybackDiag::note(const QString &kind, const QString &detail)
{
    if (board().mode.on)
        PlaybackDiagRecorder::noteOpenRecorders(kind, detail);
}

PlaybackDiag::Hooks &PlaybackDiag::hooks()
{
    static Hooks h{[](const QString &line) {
                       const QByteArray bytes = line.toUtf8() + '\n';
                       std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                   },
                   {}, {}, {}, {}};
    return h;
}

void PlaybackDiag::resetForTests() {}

QCoro::Task<void> PlaybackDiag::load(PreferencesStore &, QProcessEnvironment)
{
    co_return;
}

bool PlaybackDiag::forcedByEnv()
{
    return false;
}

QCoro::Task<void> PlaybackDiag::setPref(bool)
{
    co_return;
}

const Observable<bool> &PlaybackDiag::pref()
{
    static Observable<bool> o(false);
    return o;
}

const Observable<std::optional<QString>> &PlaybackDiag::lastReport()
{
    static Observable<std::optional<QString>> o;
    return o;
}

bool PlaybackDiag::uploads()
{
    return board().mode.uploads;
}

void PlaybackDiag::out(const QString &line)
{
    hooks().out(line);
}

QCoro::Task<int> PlaybackDiag::submitReport(QStringList, QString)
{
    co_return -1;
}

std::optional<PbMainLoad> parsePbMainLoad(const std::optional<QString> &)
{
    return std::nullopt;
}

PlaybackDiagMode resolvePlaybackDiagMode(bool, const QProcessEnvironment &, bool)
{
    return PlaybackDiagMode::off();
}

QStringList pbPartsThatFit(const QStringList &parts, qint64)
{
    return parts;
}

} // namespace zv
