#pragma once

#include <QCoroTask>
#include <QMap>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

// The resolved diagnostics mode.
struct PlaybackDiagMode
{
    bool on = false;
    bool uploads = false;
    bool verboseMpvLog = false;
    QString source = QStringLiteral("off");

    static PlaybackDiagMode off() { return {}; }
};

// Engine test switches, read once per process from the environment. They only work together
// with a diagnostics autoplay URL.
struct DiagTestSwitches
{
    bool softwareVideo = false;
    // Only "cache-pause", "cache-pause-initial" and "cache-pause-wait" can occur.
    QMap<QString, QString> mpvOptions;
    std::optional<QString> mpvLogPath;

    static const DiagTestSwitches &instance();
};

DiagTestSwitches diagTestSwitchesFromEnv(const QProcessEnvironment &env, bool allowed);

// The process-wide playback diagnostics switchboard. Diagnostics are off in this build: no
// engine gets a recorder, and the engine's calls here change nothing. UI thread only.
class PlaybackDiag
{
public:
    // Start-up awaits this once. Never fails.
    static QCoro::Task<void> load();
    static const PlaybackDiagMode &mode();
    static bool enabled();
    // Whether an engine built with these flags gets a recorder.
    static bool recordsPlayer(bool desktop, bool fullPlayer);
    static bool verboseMpvLog();
    // An engine with an open stream joins the set while diagnostics are on; leaving works
    // in every mode.
    static void trackStream(const void *engine, bool open);
    static int openStreams();
    // Completes once standard output has taken the diagnostics lines, at most after 1 s.
    static QCoro::Task<void> flushOut();
    // Adds a note ("card", "takeover" …) to the running recorders; there are none in this build.
    static void note(const QString &tag, const std::optional<QString> &detail = std::nullopt);
};

} // namespace zv
