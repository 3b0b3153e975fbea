#pragma once

#include "core/reactive/observable.h"

#include <QCoroTask>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class PreferencesStore;

// A busy loop of `busyMs` on the UI thread every `periodMs`, to reproduce a busy interface.
struct PbMainLoad
{
    int busyMs = 0;
    int periodMs = 0;
    bool operator==(const PbMainLoad &) const = default;
};

// "busy:period", blanks allowed around each part; none unless 1 ≤ busy ≤ 5000,
// 20 ≤ period ≤ 600000 and busy < period.
std::optional<PbMainLoad> parsePbMainLoad(const std::optional<QString> &text);

// The resolved diagnostics mode.
struct PlaybackDiagMode
{
    bool on = false;
    bool uploads = false;
    bool verboseMpvLog = false;
    QString source = QStringLiteral("off"); // "off", "autoplay", "env" or "pref"
    std::optional<PbMainLoad> mainLoad;     // autoplay only

    static PlaybackDiagMode off() { return {}; }
    bool operator==(const PlaybackDiagMode &) const = default;
};

PlaybackDiagMode resolvePlaybackDiagMode(bool loaded, const QProcessEnvironment &env, bool pref);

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

// Where diagnostics lines are written: standard output by default.
class PbConsole
{
public:
    enum class Write { ok, busy, broken };
    virtual ~PbConsole() = default;
    // Never blocks. busy: try again later; broken: the console is gone for good.
    virtual Write writeLine(const QString &line) = 0;
    // Completes once what was written has been handed to the file, or the console broke.
    virtual QCoro::Task<void> flush() = 0;
    // Called once, on the UI thread, when the console closes or breaks.
    virtual void onDone(std::function<void()> done) = 0;
};

// The process-wide playback diagnostics switchboard: the mode, the line sink, the notes of the
// player screen, the open streams and the report queue. Everything but the sink's writer
// thread runs on the UI thread.
class PlaybackDiag
{
public:
    // Replaceable for tests and benchmarks; other code calls the operations below, never the
    // defaults directly.
    struct Hooks
    {
        std::function<void(const QString &line)> out;                        // the held-line writer
        std::function<PbConsole &()> console;                                // standard output
        std::function<QCoro::Task<int>(QStringList parts)> uploader;         // via the crash log
        std::function<QCoro::Task<void>()> sender;                           // the crash log's flush
        std::function<QCoro::Task<QString>()> deviceId;                      // the device repository
        std::function<Clock &()> clock;                                      // the drain and flush timers
    };
    static Hooks &hooks();
    // Puts every hook back to its default and forgets the sink's state; for tests.
    static void resetForTests();

    // Start-up awaits this once. Never fails. Reads the environment and "playback_diag".
    static QCoro::Task<void> load(PreferencesStore &prefs);
    // As load, over a given environment; for tests.
    static QCoro::Task<void> load(PreferencesStore &prefs, QProcessEnvironment env);
    static bool forcedByEnv();
    static QCoro::Task<void> setPref(bool on);
    static const Observable<bool> &pref();
    static const Observable<std::optional<QString>> &lastReport();

    static const PlaybackDiagMode &mode();
    static bool enabled();
    // Whether an engine built with these flags gets a recorder.
    static bool recordsPlayer(bool desktop, bool fullPlayer);
    static bool verboseMpvLog();
    static bool uploads();

    // Sends (kind, detail) to every open recording ("card", "takeover" …).
    static void note(const QString &kind, const QString &detail = {});
    // An engine with an open stream joins the set while diagnostics are on; leaving works in
    // every mode.
    static void trackStream(const void *engine, bool open);
    static int openStreams();

    // Every diagnostics line goes here; never blocks, keeps order.
    static void out(const QString &line);
    // Completes once standard output has taken the held lines, at most after 1 s. Never fails.
    static QCoro::Task<void> flushOut();

    static constexpr int kReportsPerRun = 3;
    // The report queue: -1 the mode never uploads, -2 three reports were accepted already this
    // run, 0 nothing was queued, else the parts queued. Never fails.
    static QCoro::Task<int> submitReport(QStringList parts, QString reportId);
};

// The parts that fit the crash log's file after `usedBytes`: at most 12, each costing its
// characters, one per line feed and 256.
QStringList pbPartsThatFit(const QStringList &parts, qint64 usedBytes);

} // namespace zv
