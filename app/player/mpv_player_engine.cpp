/*
 * Plays one network stream or local file at a time on a libmpv core and turns the core's property
 * changes, log lines and file events into position, buffering, track and error state. An open is
 * checked, loaded through loadSource and settled by its first picture or an error; on desktop,
 * retries come before the error. A live stream is then watched, and a standstill is published as
 * an error. Other calls can run at a co_await, so a resumed coroutine tests its life token before
 * touching members, then m_disposed, then whether its open, seek or start read is still the
 * current one.
 */
#include "player/mpv_player_engine.h"

#include "core/async/ready_latch.h"
#include "core/async/timeout.h"
#include "player/hls_fast_start.h"
#include "player/mpv_core.h"
#include "player/mpv_video_controller.h"
#include "player/mpv_video_item.h"
#include "player/pb_format.h"
#include "player/playback_diag.h"
#include "player/playback_diag_recorder.h"
#include "player/track_labels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPlayer, "zv.player")

namespace zv {

namespace {

using namespace std::chrono_literals;

// Observed properties; the id comes back with every change.
enum Observed : quint64 {
    ObsPause = 1,
    ObsPausedForCache,
    ObsCoreIdle,
    ObsSeeking,
    ObsTimePos,
    ObsVideoParams,
    ObsDuration,
    ObsEofReached,
    ObsTrackList,
    ObsSubText,
    ObsCacheTime,
};

// How long a live stream has to move on after a logged error before confirmLiveError treats the
// error as real.
constexpr auto kConfirmDelay = 4s;
// With the 12 s limit in liveStreamStalled and a look every 2 s, a standstill is raised roughly 12
// to 14 s after the last position change.
constexpr auto kStallWatchPeriod = 2s;
// How long a start position that has to be read on to is waited for.
constexpr auto kStartReadLimit = 15s;
// In microseconds, to be added to nowUs(). Errors logged within these 2 s after a retry began are
// dropped, as they can still come from the attempt it replaces.
constexpr qint64 kMuteAfterRetryUs = 2'000'000;

// Engines constructed and not yet disposed. The pointers are raw, so an engine must leave the set
// before it goes: dispose() and the destructor both remove it, and the second removal does
// nothing.
QSet<MpvPlayerEngine *> &liveSet()
{
    static QSet<MpvPlayerEngine *> engines;
    return engines;
}

// Empty until setQuitStepRegistrar fills it, so the constructor tests it before calling. An engine
// built while it is empty has no quit step.
MpvPlayerEngine::QuitStepRegistrar &registrar()
{
    static MpvPlayerEngine::QuitStepRegistrar r;
    return r;
}

void say(const QString &line)
{
    qCInfo(lcPlayer).noquote() << line;
}

// The base configuration, set before libmpv starts. Scripts (built-in ones too), config files,
// youtube-dl and default key bindings stay off: nothing but this engine decides what the core
// does. Without a sound device the null output keeps playback going instead of failing every
// stream. The audio outputs are named: libmpv's own probe goes on to SDL, whose audio state is
// one per process, so cores probing it side by side crash or hang inside it.
MpvCore::Options baseOptions()
{
    // No "file": a network playlist must not make the demuxer read local files.
    const QByteArray lavfOptions =
        "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
        "protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]";
    // The core starts idle, paused and without video; videoController() later switches vo and vid
    // on. keep-open holds a finished file at its last picture, so an end shows up as eof-reached,
    // and it is also why loadSource unpauses twice. applyTuning() sets some of these again once
    // the core runs, for instance network-timeout from 5 to 20.
    return {
        {"config", "no"},
        {"load-scripts", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"ao", "pipewire,pulse,alsa"},
        {"audio-fallback-to-null", "yes"},
        {"vid", "no"},
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
        {"network-timeout", "5"},
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"dither", "no"},
        {"cache", "yes"},
        {"cache-on-disk", "yes"},
        {"hr-seek", "yes"},
        {"hr-seek-framedrop", "no"},
        {"correct-downscaling", "no"},
        {"linear-downscaling", "no"},
        {"sigmoid-upscaling", "no"},
        {"hdr-compute-peak", "no"},
        {"subs-fallback", "yes"},
        {"subs-with-matching-audio", "yes"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"vo", "null"},
        {"demuxer-lavf-o", lavfOptions},
        {"sub-ass", "no"},
        {"sub-visibility", "no"},
        {"secondary-sub-visibility", "no"},
    };
}

// Keeps a missing field apart from an empty one: a key absent from the track map gives an invalid
// QVariant and so nullopt, while an empty title stays an empty string.
std::optional<QString> textOf(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

// libmpv reports ids as numbers; the contract carries them as text.
QString idText(const QVariant &v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    return v.toString();
}

// The characters HTTP permits in a header name. Colon, space, control characters and non-ASCII
// letters are not among them, so a name accepted here cannot end early and begin a value or a
// second header.
bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80)
        return false;
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    return QStringView(u"!#$%&'*+-.^_`|~").contains(c);
}

// These characters would end a header line early: a value of "a\r\nX: b" would go out as two
// headers.
bool hasLineBreakOrNul(const QString &s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
}

// One list entry per header, so the pair Accept and "a,b" becomes the single entry "Accept: a,b"
// with its comma intact.
QVariantList headerLines(const StreamHeaders &headers)
{
    QVariantList lines;
    for (const auto &[name, value] : headers)
        lines.append(name + QString::fromUtf8(": ") + value);
    return lines;
}

// A command's arguments, each its own node. (No braced lists inside coroutines: GCC 12 cannot
// keep their backing arrays in a coroutine frame.)
template<typename... Args>
QVariantList args(Args &&...a)
{
    // The comma fold below appends from left to right, so the nodes keep the order in which libmpv
    // expects the command's name and arguments.
    QVariantList list;
    (list.append(QVariant(QString(std::forward<Args>(a)))), ...);
    return list;
}

// Cuts off fractions rather than rounding: 1,999,999 microseconds gives "1". Used for log and
// record text; seek commands format their own three decimals.
QString wholeSeconds(Duration d)
{
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

QString callerText(const std::source_location &caller)
{
    return pbCaller({caller});
}

// libmpv writes every stream address into its log, panel passwords included: the file is made
// here, readable by this user only, and a link there is refused rather than followed.
bool prepareMpvLogFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // O_NOFOLLOW makes the open fail when the last part of the path is a link. There is no
    // O_TRUNC, so text already in the file is left alone at this point.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcPlayer, "the libmpv log file cannot be used (%s)", std::strerror(errno));
        return false;
    }
    struct stat st {};
    // Both calls work on the open descriptor, so they concern the file just opened even if the
    // path is renamed meanwhile. The mode passed to open() applies to a newly created file; fchmod
    // is what narrows an existing one, say from 0644 to 0600.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!regular)
        qCWarning(lcPlayer, "the libmpv log path is not a plain file; no log is written");
    return regular;
}

// Takes its parameters by value because a coroutine may outlive the call that made it. An engine
// that has been destroyed or disposed gives nullopt.
QCoro::Task<std::optional<QString>> readEngineProperty(QPointer<MpvPlayerEngine> engine, QString name)
{
    if (!engine)
        co_return std::nullopt;
    co_return engine->propertyText(name);
}

// The handle belongs to whoever receives it and has to be destroyed by them. Null means that the
// engine is gone, disposed or never got a core.
QCoro::Task<mpv_handle *> engineClientHandle(QPointer<MpvPlayerEngine> engine)
{
    if (!engine)
        co_return nullptr;
    co_return engine->createClientHandle("pbdiag");
}

} // namespace

// Splits off the agent because libmpv takes it through its own user-agent property, while the
// remaining headers go into http-header-fields. The name matches in any letter case, the last
// non-blank value wins, and blank ones are dropped: "User-Agent" with " " followed by "X-A" with
// "1" gives no agent and leaves just X-A.
std::pair<std::optional<QString>, StreamHeaders> splitStreamAgent(const StreamHeaders &headers)
{
    std::optional<QString> agent;
    StreamHeaders rest;
    for (const auto &[name, value] : headers) {
        if (name.compare(QLatin1String("user-agent"), Qt::CaseInsensitive) == 0) {
            const QString v = value.trimmed();
            if (!v.isEmpty())
                agent = v;
            continue;
        }
        rest.append({name, value});
    }
    return {agent, rest};
}

// Answers nullopt when the request may go to libmpv, otherwise the text shown as the error. The
// list of schemes is what keeps local paths and libmpv's own pseudo-protocols from being opened as
// a network stream. The agent is a separate argument because it reaches libmpv by another way than
// the headers.
std::optional<QString> refuseStreamRequest(const QString &url, const StreamHeaders &headers,
                                           const std::optional<QString> &userAgent)
{
    for (QChar c : url) {
        // Looks at the raw text, before parsing can change it. A plain space is 0x20 and passes
        // here; it is left to the strict parse below.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString::fromUtf8("The stream address holds control characters");
    }
    const QUrl parsed(url, QUrl::StrictMode);
    static const QSet<QString> allowed = {QString::fromUtf8("http"), QString::fromUtf8("https"), QString::fromUtf8("rtmp"),
                                          QString::fromUtf8("rtsp"), QString::fromUtf8("udp"),   QString::fromUtf8("rtp")};
    if (!parsed.isValid() || !allowed.contains(parsed.scheme().toLower()))
        return QString::fromUtf8("Unsupported stream address");
    for (const auto &[name, value] : headers) {
        // all_of is true for an empty range, so an empty name needs its own test.
        if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isTokenChar))
            return QString::fromUtf8("Invalid request header name");
        if (hasLineBreakOrNul(value))
            return QString::fromUtf8("Invalid request header value");
    }
    if (userAgent && hasLineBreakOrNul(*userAgent))
        return QString::fromUtf8("Invalid user agent");
    return std::nullopt;
}

// Needs three position changes, so a stream that hardly got going is not judged here, and a known
// time of the last change. Three advances and 12 s without another give true; two advances and 60
// s give false, as does a missing time.
bool liveStreamStalled(qint64 advances, std::optional<Duration> stalledFor)
{
    return advances >= 3 && stalledFor && *stalledFor >= 12s;
}

// The phrases must be written in lower case, since the text is lowered before the search. On
// desktop a match makes onErrorText drop the message, so a phrase that also occurs in a fatal
// error would hide that error and skip the retries.
bool isBenignMpvError(const QString &text)
{
    static const char *const benign[] = {"cannot seek in this stream", "--force-seekable",
                                         "failed to create file cache", "failed to create egl surface",
                                         "property not found",          "could not set avoption"};
    const QString lower = text.toLower();
    return std::any_of(std::begin(benign), std::end(benign),
                       [&](const char *b) { return lower.contains(QLatin1String(b)); });
}

// When libmpv does not start, the engine still exists with m_core null: open, stop and setVolume
// then return quietly, while play, pause, seek and the track setters throw EngineDisposedError.
// The initialisers of m_clock and the first-frame limit read m_config, so m_config has to be
// declared ahead of both in the class.
MpvPlayerEngine::MpvPlayerEngine(Config config, QObject *parent)
    : LiveSupervisable(parent), m_config(std::move(config)), m_clock(m_config.clock ? *m_config.clock : systemClock()),
      m_firstFrameLimit(m_config.deepBuffer || m_config.networkVod ? 30s : 9s)
{
    liveSet().insert(this);
    // The quit step may be run after this engine is destroyed. The QPointer is null by then and
    // the step answers with an empty coroutine.
    if (registrar())
        m_removeQuitStep = registrar()(QString::fromUtf8("player"), [guard = QPointer<MpvPlayerEngine>(this)]() {
            return guard ? guard->dispose() : []() -> QCoro::Task<void> { co_return; }();
        });

    // Comes before the core is set up, because the log level, the load hook and the observed
    // properties depend on whether there is a recorder.
    if (PlaybackDiag::recordsPlayer(m_config.desktop, m_config.fullPlayer))
        createRecorder();

    QString whyNot;
    m_core = MpvCore::create(baseOptions(), &whyNot);
    if (!m_core) {
        qCWarning(lcPlayer, "libmpv did not start: %s", qPrintable(whyNot));
        return;
    }
    // The recorder wants warnings or more; without it errors are enough, since onLogMessage acts
    // on error and fatal lines alone.
    if (m_recorder) {
        m_core->requestLogMessages(PlaybackDiag::verboseMpvLog() ? "v" : "warn");
        m_core->addHook("on_load", 0);
        connect(m_core.get(), &MpvCore::hookRan, this, [this](const QString &name) {
            if (name == QLatin1String("on_load"))
                record(QString::fromUtf8("onload-hook"));
        });
    } else {
        m_core->requestLogMessages("error");
    }
    subscribe();
    applyTuning();
}

// The recorder's callbacks go through a QPointer rather than a plain this, so a question asked
// after the engine is gone is answered with nothing.
void MpvPlayerEngine::createRecorder()
{
    const QPointer<MpvPlayerEngine> self(this);
    m_recorder = std::make_unique<PlaybackDiagRecorder>(
        [self](QString name) { return readEngineProperty(self, std::move(name)); },
        [self]() { return engineClientHandle(self); }, &m_clock);
}

// Does nothing without a recorder, so callers need not test for one. Those that do test first
// spare themselves building the detail text.
void MpvPlayerEngine::record(const QString &name, const QString &detail, std::optional<Duration> target)
{
    if (m_recorder)
        m_recorder->event(name, detail, target);
}

// Works with or without an earlier dispose(), whose steps are repeated here harmlessly. m_life is
// reset before the video controller and the core are deleted, so a coroutine they wake finds its
// token dead and leaves the members alone. The controller was built on *m_core and therefore goes
// first.
MpvPlayerEngine::~MpvPlayerEngine()
{
    liveSet().remove(this);
    releaseQuitStep();
    PlaybackDiag::trackStream(this, false);
    if (m_recorder && !m_disposed)
        m_recorder->dispose();
    m_disposed = true;
    m_life.reset();
    // The core lets go of its hold; a render context still drawing keeps it until it is freed.
    delete m_video;
    m_video = nullptr;
    m_core.reset();
}

// The exchange empties the member before calling it, so the step is removed once even though both
// dispose() and the destructor come through here.
void MpvPlayerEngine::releaseQuitStep()
{
    if (auto remove = std::exchange(m_removeQuitStep, {}))
        remove();
}

// libmpv reports an observed property once right after observing starts, even when nothing has
// changed. onProperty therefore has to cope with first values that come from an idle core with no
// file.
void MpvPlayerEngine::subscribe()
{
    connect(m_core.get(), &MpvCore::propertyChanged, this, &MpvPlayerEngine::onProperty);
    connect(m_core.get(), &MpvCore::logMessage, this, &MpvPlayerEngine::onLogMessage);
    connect(m_core.get(), &MpvCore::fileLoaded, this, &MpvPlayerEngine::onFileLoaded);
    connect(m_core.get(), &MpvCore::fileEnded, this, &MpvPlayerEngine::onFileEnded);
    // This report feeds the recorder and wakes readOnTo() when the cache has reached its target.
    if (m_recorder || m_config.desktop)
        m_core->observe(ObsCacheTime, "demuxer-cache-time");
    m_core->observe(ObsPause, "pause");
    m_core->observe(ObsPausedForCache, "paused-for-cache");
    m_core->observe(ObsCoreIdle, "core-idle");
    if (m_config.desktop)
        m_core->observe(ObsSeeking, "seeking");
    m_core->observe(ObsTimePos, "time-pos");
    m_core->observe(ObsVideoParams, "video-params");
    m_core->observe(ObsDuration, "duration");
    m_core->observe(ObsEofReached, "eof-reached");
    m_core->observe(ObsTrackList, "track-list");
    m_core->observe(ObsSubText, "sub-text");
}

// Deep buffering probes longer and reads 60 s ahead within 128 MiB; otherwise it is 8 s within 96
// MiB. The properties are sent without waiting and a refused one is just logged, so a single
// failure does not stop the rest.
void MpvPlayerEngine::applyTuning()
{
    const bool deep = m_config.deepBuffer;
    const bool seekable = m_config.networkVod || deep;
    // Pausing to refill the cache is for desktop sources that can seek. Elsewhere cache-pause is
    // off, and an empty cache does not put libmpv into its own paused state.
    const bool pauseOk = m_config.desktop && seekable;
    auto set = [this](const char *name, const QString &value) { m_core->setPropertyLater(name, value); };
    set("hwdec", m_config.hwdec);
    set("demuxer-lavf-analyzeduration", deep ? QString::fromUtf8("10") : QString::fromUtf8("1"));
    set("demuxer-lavf-probesize", deep ? QString::fromUtf8("32000000") : QString::fromUtf8("1000000"));
    set("cache", QString::fromUtf8("yes"));
    set("cache-secs", deep ? QString::fromUtf8("60") : QString::fromUtf8("8"));
    set("demuxer-readahead-secs", deep ? QString::fromUtf8("60") : QString::fromUtf8("8"));
    set("demuxer-max-bytes", deep ? QString::fromUtf8("128MiB") : QString::fromUtf8("96MiB"));
    set("demuxer-max-back-bytes", QString::fromUtf8("32MiB"));
    set("cache-pause-initial", pauseOk ? QString::fromUtf8("yes") : QString::fromUtf8("no"));
    set("cache-pause", pauseOk ? QString::fromUtf8("yes") : QString::fromUtf8("no"));
    if (pauseOk)
        set("cache-pause-wait", QString::fromUtf8("4"));
    set("network-timeout", QString::fromUtf8("20"));
    if (m_config.desktop)
        set("user-agent", QString::fromLatin1(kDefaultAgent));
    if (seekable) {
        set("force-seekable", QString::fromUtf8("yes"));
        set("stream-lavf-o", QString::fromUtf8("seekable=1"));
    }
    // Comes last so that a test switch naming an option set above replaces its value.
    if (m_config.desktop) {
        const auto &switches = DiagTestSwitches::instance();
        for (auto it = switches.mpvOptions.begin(); it != switches.mpvOptions.end(); ++it)
            set(it.key().toUtf8().constData(), it.value());
        // The file has to exist with its narrow mode before libmpv is told the path, because
        // libmpv opens it by name. A path that is refused leaves libmpv without a log file.
        if (switches.mpvLogPath && prepareMpvLogFile(*switches.mpvLogPath))
            set("log-file", *switches.mpvLogPath);
    }
}

// Monotonic time, so stall and mute intervals do not jump when the system clock is set.
qint64 MpvPlayerEngine::nowUs() const
{
    return m_clock.monotonicMicros();
}

// Tells listeners that something they read from the engine may have changed. Silent after
// disposal, when callbacks can still arrive.
void MpvPlayerEngine::bump()
{
    if (!m_disposed)
        Q_EMIT listenable();
}

// An empty error withdraws the one shown before; that is how a first picture or resumed movement
// clears a failure.
void MpvPlayerEngine::publishError(std::optional<PlayerError> error)
{
    if (!m_disposed)
        Q_EMIT errorStream(error);
}

// Time since the reported position last changed. None means that nothing has moved since the open,
// which liveStreamStalled does not count as a stall.
std::optional<Duration> MpvPlayerEngine::pictureStalledFor() const
{
    if (!m_lastAdvanceUs)
        return std::nullopt;
    return Duration(nowUs() - *m_lastAdvanceUs);
}

// Looks at the address as requested, not at the variant being played. The query is cut off before
// the suffix test, so "List.M3U8?k=1" becomes "list.m3u8" and is not recordable.
bool MpvPlayerEngine::canRecord() const
{
    if (!m_config.desktop || !m_config.isLive || !m_requestedUrl)
        return false;
    QString u = m_requestedUrl->toLower();
    if (const qsizetype q = u.indexOf(QLatin1Char('?')); q >= 0)
        u.truncate(q);
    return !u.endsWith(QLatin1String(".m3u8"));
}

// ---- opening ----------------------------------------------------------------------------

QCoro::Task<void> MpvPlayerEngine::open(OpenRequest request)
{
    return openSource(std::move(request), Source::Network);
}

QCoro::Task<void> MpvPlayerEngine::openLocalFile(QString path, Duration startPosition)
{
    OpenRequest request;
    request.url = std::move(path);
    request.startPosition = startPosition;
    return openSource(std::move(request), Source::LocalFile);
}

// Resolves the address first, then resets the state, then loads. A refusal is found at the start
// but raised later, so that the previous stream is stopped and the error is published like a
// failed load. A failure is also rethrown to the caller, whereas an open overtaken by a newer one
// returns quietly.
QCoro::Task<void> MpvPlayerEngine::openSource(OpenRequest request, Source source)
{
    if (m_disposed || !m_core)
        co_return;
    const auto alive = m_life.check();
    const bool desktop = m_config.desktop;

    const auto split = splitStreamAgent(request.headers);
    const std::optional<QString> agent = split.first;
    const StreamHeaders otherHeaders = split.second;
    std::optional<QString> refusal;
    // Off desktop no request headers are sent, so an empty list is checked there; the agent is
    // checked on both.
    if (source == Source::Network) {
        StreamHeaders checked;
        if (desktop)
            checked = request.headers;
        refusal = refuseStreamRequest(request.url, checked, agent);
    } else {
        const QFileInfo info(request.url);
        // Qt also counts its resource paths, such as ":/a.mp4", as absolute. The test for a
        // leading slash keeps those out.
        if (!info.isAbsolute() || !request.url.startsWith(QLatin1Char('/')) || !info.isFile())
            refusal = QString::fromUtf8("Not a local media file");
    }

    QString toLoad = request.url;
    if (desktop) {
        // Numbers the requests separately from m_openGeneration, because the stream now playing
        // stays current during the lookup. If open A takes 1 and waits while open B takes 2, A
        // resumes, sees 2 and returns without touching B's state. stop() raises the number too and
        // so calls off a lookup under way.
        const quint64 n = ++m_openRequests;
        if (!refusal && source == Source::Network) {
            const QString agentToSend = agent.value_or(QString::fromLatin1(kDefaultAgent));
            toLoad = co_await resolveHlsFastStart(request.url, agentToSend, otherHeaders, request.uaFallback);
            if (!alive || m_disposed || m_openRequests != n)
                co_return;
        }
    }

    // From here to the volume call nothing is awaited, so other code sees the old state or the
    // complete new one. A start read left from the previous open is woken first and finds itself
    // replaced.
    endStartRead();
    m_cacheTime.reset();
    m_ended = false;
    m_position = Duration{0};
    m_duration = Duration{0};
    // Ends a seekCorrection still running for the previous source.
    ++m_seekGeneration;
    // A source that cannot seek is read from its beginning and moved on within what was read;
    // until then the engine stands at the start position.
    const bool readToStart = request.readToStart && request.startPosition > Duration{0};
    if (readToStart) {
        m_startRead = std::make_shared<StartRead>();
        m_startRead->target = request.startPosition;
    }

    // Coroutines holding the older number give up at their next check. Retries and reloads keep
    // the number, as they belong to the same open.
    const quint64 generation = ++m_openGeneration;
    m_requestedUrl = request.url;
    m_wantsToPlay = true;
    m_advances = 0;
    m_lastAdvanceUs.reset();
    m_lastTimePos.reset();
    m_healRaised = false;
    cancelLiveTimers();
    if (desktop) {
        m_requestHeaders = otherHeaders;
        m_userAgent = agent.value_or(QString::fromLatin1(kDefaultAgent));
        // The browser agent is tried when the caller allows it and has given no agent of its own,
        // so an agent that was asked for is not replaced.
        m_browserRetryAllowed = request.uaFallback && !agent;
        m_browserRetryUsed = false;
        m_errorsMutedUntilUs.reset();
        m_pendingSubtitles = request.subtitles;
        m_masterRetryUsed = false;
        // Differs from m_requestedUrl when the lookup chose a variant; tryMasterRetry relies on
        // that difference.
        m_currentUrl = toLoad;
        PlaybackDiag::trackStream(this, true);
    }
    if (m_recorder) {
        PlaybackDiagRecorder::Begin begin;
        begin.url = request.url;
        begin.userAgent = desktop ? m_userAgent : QString();
        begin.headerCount = int(otherHeaders.size());
        begin.hwdec = m_config.hwdec;
        begin.live = m_config.isLive;
        begin.networkVod = m_config.networkVod;
        begin.deepBuffer = m_config.deepBuffer;
        begin.variant = toLoad != request.url;
        begin.start = request.startPosition;
        m_recorder->beginPlayback(begin);
    }

    // stop() turns libmpv's volume to 0 without changing m_volume, so the next open has to set it
    // again or it would play silently.
    const double volume = desktop ? m_volume : 100.0;
    try {
        co_await m_core->setProperty("volume", volume);
    } catch (const std::exception &) {
    }
    if (!alive || m_disposed)
        co_return;
    // "start" stays in force for later loads, so it is written on every open that gets here, with
    // 0 when there is no position. Fractions are cut off: 90.7 s starts at 90.
    const auto startSeconds = readToStart ? std::chrono::seconds(0)
                                          : std::chrono::duration_cast<std::chrono::seconds>(request.startPosition);
    try {
        co_await m_core->setProperty("start", QString::number(std::max<qint64>(0, startSeconds.count())));
        if (alive && !m_disposed && desktop)
            co_await m_core->setProperty("user-agent", m_userAgent);
    } catch (const std::exception &) {
    }
    if (!alive || m_disposed)
        co_return;

    m_firstPicture = false;
    publishError(std::nullopt);

    try {
        if (refusal) {
            // Nothing of the refused address reaches libmpv; what played before stops.
            try {
                co_await m_core->command(args(QString::fromUtf8("stop")));
            } catch (const std::exception &) {
            }
            // Thrown into the handler below, so a refusal takes the same path as a failed load.
            throw std::invalid_argument(refusal->toStdString());
        }
        co_await loadSource(toLoad);
    } catch (const std::exception &e) {
        // With the engine destroyed no member may be read, not even to decide whether to publish.
        if (!alive)
            throw;
        // A failure that belongs to an overtaken open must not show an error over the newer one.
        if (!m_disposed && m_openGeneration == generation) {
            endStartRead();
            m_firstFrameTimer.cancel();
            publishError(PlayerError(QString::fromUtf8("media_kit_error"), QString::fromUtf8(e.what()),
                                     std::current_exception()));
        }
        throw;
    }
    if (!alive || m_disposed || m_openGeneration != generation)
        co_return;
    if (readToStart) {
        co_await readOnTo(generation);
        if (!alive || m_disposed || m_openGeneration != generation)
            co_return;
    }
    record(QString::fromUtf8("open-returned"), QString::fromUtf8("autoplay=true"));
    // Started after loading and reading on, so the wait for a render context or for the start
    // position does not use up the first-frame limit.
    startFirstFrameTimer();
    // Not awaited: the open returns while the correction carries on by itself and ends when the
    // engine or its seek generation changes.
    if (request.startPosition > Duration{0} && !readToStart)
        seekCorrection(request.startPosition);
    bump();
}

// Holds playback paused while the source is read up to the start position, then seeks inside the
// cache and lets it play. With a target of 600 s and only 480 s read at the limit, it goes to 480
// s. The local shared pointer keeps this read's state valid after m_startRead is replaced, and
// comparing the two tells whether it has been.
QCoro::Task<void> MpvPlayerEngine::readOnTo(quint64 generation)
{
    const auto alive = m_life.check();
    const std::shared_ptr<StartRead> read = m_startRead;
    if (!read)
        co_return;
    const Duration target = read->target;
    try {
        co_await m_core->setProperty("pause", true);
    } catch (const std::exception &) {
    }
    if (!alive || m_disposed || m_startRead != read)
        co_return;
    // A source slower than that is not waited for past the limit: it plays from what was read.
    m_startReadLimit.start(kStartReadLimit, [read] {
        // The timer holds the shared state and not the engine, so firing late merely marks a read
        // that nobody waits for.
        read->limitPassed = true;
        read->wake.open();
    });
    // Until this file has loaded, the reported read may still be the previous source's, which
    // can lie far past the target; so only libmpv's answer after the load ends the hold.
    Duration readTo{0};
    for (;;) {
        // Armed before asking, so a report that comes in meanwhile wakes the next look.
        const ReadyLatch woken;
        read->wake = woken;
        if (read->loaded) {
            readTo = co_await readUpTo();
            if (!alive || m_disposed || m_startRead != read || m_openGeneration != generation)
                co_return;
            if (readTo >= target)
                break;
        }
        // Tested after asking, so the last answer still counts. If the limit passes before the
        // file has loaded, readTo is still 0, no seek is sent and playback begins at the start.
        if (read->limitPassed)
            break;
        co_await woken.wait();
        if (!alive || m_disposed || m_startRead != read || m_openGeneration != generation)
            co_return;
    }
    endStartRead();
    const Duration to = std::min(target, readTo);
    if (to < target)
        say(QString::fromUtf8("read only %1s of the %2s to start at").arg(wholeSeconds(to), wholeSeconds(target)));
    if (to > Duration{0}) {
        try {
            // Microseconds become seconds with three decimals, 90,500,000 giving "90.500". The
            // exact flag asks for the position itself rather than the keyframe before it.
            co_await m_core->command(args(QString::fromUtf8("seek"), QString::number(to.count() / 1e6, 'f', 3),
                                          QString::fromUtf8("absolute+exact")));
        } catch (const std::exception &e) {
            // It plays from where it stands rather than staying held.
            say(QString::fromUtf8("could not move on to %1s: %2").arg(wholeSeconds(to), QString::fromUtf8(e.what())));
        }
        if (!alive)
            co_return;
    }
    try {
        // The viewer may have paused during the wait; m_wantsToPlay is false then and the hold
        // simply becomes that pause.
        if (!m_disposed && m_openGeneration == generation && m_wantsToPlay)
            co_await m_core->setProperty("pause", false);
    } catch (const std::exception &) {
    }
    if (alive && !m_disposed)
        bump();
}

// The timestamp up to which the demuxer has read. A failed, missing or negative answer counts as
// 0, nothing read yet, so readOnTo keeps waiting; 1.5 gives 1,500,000 microseconds.
QCoro::Task<Duration> MpvPlayerEngine::readUpTo()
{
    QVariant value;
    try {
        value = co_await m_core->property("demuxer-cache-time");
    } catch (const std::exception &) {
        co_return Duration{0};
    }
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    co_return ok && seconds > 0 ? Duration(static_cast<qint64>(std::llround(seconds * 1e6))) : Duration{0};
}

void MpvPlayerEngine::onFileLoaded()
{
    m_fileLoaded = true;
    // A start read takes notice of a load only after loadSource has had its loadfile answered, so
    // an earlier file's load cannot pass for this one.
    if (m_disposed || !m_startRead || !m_startRead->asked)
        return;
    m_startRead->loaded = true;
    m_startRead->wake.open();
}

void MpvPlayerEngine::onFileEnded(int reason)
{
    // A file stopped or replaced takes its picture with it; one that played to its end keeps it.
    if (reason != MPV_END_FILE_REASON_STOP)
        return;
    m_fileLoaded = false;
    m_firstPicture = false;
}

void MpvPlayerEngine::endStartRead()
{
    // Does nothing when no read is under way, so open, stop, dispose and readOnTo can each call it
    // without testing. The member is emptied before the latch opens, which lets the waiter tell
    // that it was called off.
    m_startReadLimit.cancel();
    // Its waiter wakes and finds that it is no longer the read under way.
    if (auto read = std::exchange(m_startRead, nullptr))
        read->wake.open();
}

// Shared by open, both retries and reloadLive. It keeps the current generation and returns quietly
// when overtaken, so callers have to check the generation again before going on. Failures to set
// the headers or to unpause are passed over, while a refused loadfile is thrown to the caller.
QCoro::Task<void> MpvPlayerEngine::loadSource(QString url)
{
    const auto alive = m_life.check();
    const quint64 generation = m_openGeneration;
    // libmpv plays without video when a file is loaded before the render context exists.
    if (m_video && !m_video->hasRenderContext()) {
        co_await m_video->waitForRenderContext();
        if (!alive || m_disposed || m_openGeneration != generation)
            co_return;
    }
    // A list node keeps every header whole: a comma inside a value is not a separator.
    // Named values only: GCC 12 destroys the temporary of a ?: inside a co_await twice.
    QVariantList fields;
    // Off desktop the list stays empty.
    if (m_config.desktop)
        fields = headerLines(m_requestHeaders);
    try {
        co_await m_core->setProperty("http-header-fields", QVariant(fields));
    } catch (const std::exception &) {
    }
    if (!alive || m_disposed || m_openGeneration != generation)
        co_return;
    try {
        co_await m_core->setProperty("pause", false);
    } catch (const std::exception &) {
    }
    if (!alive || m_disposed || m_openGeneration != generation)
        co_return;
    // The file's first picture can come before the command's answer reaches this loop, and
    // until libmpv has loaded the file the positions it reports are still the previous one's.
    m_firstPicture = false;
    m_fileLoaded = false;
    co_await m_core->command(args(QString::fromUtf8("loadfile"), url, QString::fromUtf8("replace")));
    if (!alive || m_disposed || m_openGeneration != generation)
        co_return;
    // Set after the answer, so file-loaded events from before this point are not taken for the new
    // file.
    if (m_startRead)
        m_startRead->asked = true;
    // Once more: a file kept open at its end pauses itself again when it is unpaused, so the
    // first unpause above does not reach the next file after a source that ended.
    try {
        co_await m_core->setProperty("pause", false);
    } catch (const std::exception &) {
    }
}

// Seeks again when a source ignores its start position. It looks up to 75 times at 400 ms, about
// 30 s and more with corrections, and repeats the seek at most four times. With a target of 600 s,
// a position of 595 s is close enough, being within 10 s, while 12 s brings a correction. A seek
// by the viewer or a new open raises m_seekGeneration and ends it.
QCoro::Task<void> MpvPlayerEngine::seekCorrection(Duration target)
{
    const auto alive = m_life.check();
    const quint64 g = m_seekGeneration;
    Duration p0 = m_position;
    int corrections = 0;
    const QString t = wholeSeconds(target);
    for (int check = 0; check < 75; ++check) {
        if (m_disposed || m_seekGeneration != g)
            co_return;
        co_await m_clock.sleepMs(400);
        if (!alive || m_disposed || m_seekGeneration != g)
            co_return;
        // An unchanged position says nothing: the source may still be loading and stand at the 0
        // set by openSource.
        if (m_position == p0)
            continue;
        if (m_position >= target - 10s) {
            p0 = m_position;
            continue;
        }
        // Four corrections have been sent and the position is behind again, so more seeks would
        // only keep interrupting playback.
        if (corrections == 4) {
            say(QString::fromUtf8("SEEKROLL gave up at %1s — %2 seek(s) to %3s did not stick")
                    .arg(wholeSeconds(m_position)).arg(corrections).arg(t));
            co_return;
        }
        ++corrections;
        record(QString::fromUtf8("seekroll"),
               QString::fromUtf8("to %1s from %2s correction %3").arg(t, wholeSeconds(m_position)).arg(corrections), target);
        say(QString::fromUtf8("SEEKROLL at %1s, behind %2s — correction %3").arg(wholeSeconds(m_position), t).arg(corrections));
        try {
            co_await m_core->command(args(QString::fromUtf8("seek"), QString::number(target.count() / 1e6, 'f', 3),
                                      QString::fromUtf8("absolute")));
        } catch (const std::exception &) {
        }
        if (!alive || m_disposed)
            co_return;
        // Leaves time for the seek's own position report, so the next comparison starts from where
        // it landed.
        co_await m_clock.sleepMs(900);
        if (!alive)
            co_return;
        p0 = m_position;
    }
    say(QString::fromUtf8("SEEKROLL window closed at %1s (target %2s, %3 correction(s))")
            .arg(wholeSeconds(m_position), t).arg(corrections));
}

// ---- reports from libmpv ------------------------------------------------------------------

void MpvPlayerEngine::onProperty(quint64 id, const QVariant &value)
{
    if (m_disposed)
        return;
    switch (id) {
    case ObsPause:
        setPaused(value.toBool());
        // The core idles while the viewer has paused; that is no wait for the source.
        if (m_paused && !m_pausedForCache)
            setBuffering(false);
        bump();
        break;
    case ObsPausedForCache: {
        m_pausedForCache = value.toBool();
        setBuffering(m_pausedForCache);
        bump();
        break;
    }
    case ObsCoreIdle: {
        const bool idle = value.toBool();
        m_coreIdle = idle;
        // Leaving idle ends buffering. Going idle counts as buffering only after a first report,
        // because the initial one describes a core that has nothing to play yet, and only while
        // not paused.
        if (!idle)
            setBuffering(false);
        else if (m_coreIdleReported && !m_paused)
            setBuffering(true);
        m_coreIdleReported = true;
        bump();
        break;
    }
    case ObsCacheTime:
        // No value means that libmpv has no cache to report; the last known time is kept rather
        // than replaced by 0.
        if (!value.isValid())
            break;
        m_cacheTime = Duration(static_cast<qint64>(std::llround(value.toDouble() * 1e6)));
        if (m_recorder)
            m_recorder->onCacheEnd(*m_cacheTime);
        // Just wakes the waiter, which asks libmpv itself before it believes the figure.
        if (m_startRead && m_startRead->loaded && *m_cacheTime >= m_startRead->target)
            m_startRead->wake.open();
        break;
    case ObsSeeking: {
        const bool v = value.toBool();
        if (v != m_seeking) {
            m_seeking = v;
            bump();
        }
        break;
    }
    case ObsTimePos:
        onPosition(value);
        break;
    case ObsVideoParams: {
        const QVariantMap params = value.toMap();
        int w = params.value(QString::fromUtf8("dw")).toInt();
        int h = params.value(QString::fromUtf8("dh")).toInt();
        const int rotate = params.value(QString::fromUtf8("rotate")).toInt();
        if (rotate == 90 || rotate == 270)
            std::swap(w, h);
        // Without video the property is an empty map and both sizes read 0, which is not a
        // picture.
        if (w > 0 || h > 0)
            markFirstPicture();
        break;
    }
    case ObsDuration:
        // An unknown length is shown as 0, and a length known earlier is cleared.
        m_duration = value.isValid() ? Duration(static_cast<qint64>(value.toDouble() * 1e6)) : Duration{0};
        bump();
        break;
    case ObsEofReached:
        // The change back to false is passed over; m_ended is cleared by an open or a reload. A
        // live stream has no proper end, so reaching one is handed on as a failure.
        if (value.toBool()) {
            m_ended = true;
            setBuffering(false);
            bump();
            record(QString::fromUtf8("completed"));
            if (m_config.isLive)
                raiseHeal(QString::fromUtf8("the source ended the stream"));
        }
        break;
    case ObsTrackList:
        onTrackList(value);
        break;
    case ObsSubText: {
        const QString text = value.toString();
        if (text != m_subtitleText) {
            m_subtitleText = text;
            Q_EMIT subtitleTextChanged();
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlayerEngine::onPosition(const QVariant &value)
{
    if (!value.isValid())
        return;
    const double seconds = value.toDouble();
    const Duration position(static_cast<qint64>(std::llround(seconds * 1e6)));
    // Compares libmpv's own number rather than the rounded position. The first report after an
    // open counts as movement, while the same time repeated during a stall does not.
    const bool moved = !m_lastTimePos || *m_lastTimePos != seconds;
    m_lastTimePos = seconds;
    m_position = position;
    if (m_recorder)
        m_recorder->onPosition(position);
    if (moved) {
        ++m_advances;
        m_lastAdvanceUs = nowUs();
        // Playback has recovered without a reload, so the error is withdrawn. After the end a last
        // position report can still come in, and that is no recovery.
        if (m_healRaised && !m_ended) {
            m_healRaised = false;
            publishError(std::nullopt);
        }
    }
    // Audio-only sources have no video size, so for them a position past 0 stands in for the first
    // picture. Before the file has loaded, positions may still be the previous one's.
    if (seconds > 0 && m_fileLoaded)
        markFirstPicture();
    bump();
}

// Settles a load: from here on errors go to confirmLiveError instead of starting a retry.
// loadSource clears the flag, so this runs again after a reload or retry and restarts the stall
// watch.
void MpvPlayerEngine::markFirstPicture()
{
    if (m_firstPicture || m_disposed)
        return;
    m_firstPicture = true;
    record(QString::fromUtf8("first-frame"));
    m_firstFrameTimer.cancel();
    publishError(std::nullopt);
    if (m_config.isLive)
        m_stallWatch.startPeriodic(kStallWatchPeriod, [this] { onStallWatch(); });
    if (m_config.desktop && !m_pendingSubtitles.isEmpty())
        addPendingSubtitles(m_openGeneration);
}

// The second argument marks a pause nobody asked for: the core is paused although play is wanted
// and the source has not ended.
void MpvPlayerEngine::setPaused(bool paused)
{
    m_paused = paused;
    if (m_recorder && !m_disposed)
        m_recorder->onPlaying(!paused, paused && m_wantsToPlay && !m_ended);
}

void MpvPlayerEngine::setBuffering(bool buffering)
{
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    if (m_recorder && !m_disposed)
        m_recorder->onBuffering(buffering);
}

void MpvPlayerEngine::onLogMessage(const QString &prefix, const QString &level, const QString &text)
{
    if (m_recorder && !m_disposed)
        m_recorder->onMpvLog(prefix, level, text.trimmed());
    if (level != QLatin1String("error") && level != QLatin1String("fatal"))
        return;
    static const QSet<QString> prefixes = {QString::fromUtf8("file"), QString::fromUtf8("vd"), QString::fromUtf8("ad"),
                                           QString::fromUtf8("cplayer"), QString::fromUtf8("stream")};
    const QString message = text.trimmed();
    // ffmpeg's lines are taken only for connection failures: "tcp: connection refused" goes on,
    // while a decoder complaint under the same prefix stops here. The recorder has already been
    // given both.
    if (prefixes.contains(prefix) || (prefix == QLatin1String("ffmpeg") && message.startsWith(QLatin1String("tcp:"))))
        onErrorText(message);
}

// What an error does depends on the first picture. Before it, the open has failed, so a retry is
// started or the error is published. After it, a live stream gets time to prove that it still
// plays, and for other sources the error is merely recorded.
void MpvPlayerEngine::onErrorText(const QString &text)
{
    if (text.isEmpty() || m_disposed)
        return;
    if (m_recorder)
        m_recorder->onMpvError(text, !m_firstPicture, isBenignMpvError(text));
    if (m_config.desktop) {
        if (isBenignMpvError(text))
            return;
        if (m_errorsMutedUntilUs && nowUs() < *m_errorsMutedUntilUs)
            return;
    }
    if (!m_firstPicture) {
        // The master comes first, and starting it skips the browser retry for now. If the master
        // fails as well, its error arrives here again and may start the browser retry.
        if (m_config.desktop && (tryMasterRetry() || tryBrowserRetry()))
            return;
        // Keeps the later timeout from replacing this more exact message.
        m_firstFrameTimer.cancel();
        publishError(PlayerError(QString::fromUtf8("media_kit_error"), text));
        return;
    }
    if (m_config.isLive)
        confirmLiveError(text);
}

// ---- first picture and retries ------------------------------------------------------------

void MpvPlayerEngine::startFirstFrameTimer()
{
    // A picture that has already come stays: the timer then finds it and says nothing.
    m_firstFrameTimer.cancel();
    m_firstFrameTimer.start(m_firstFrameLimit, [this] { onFirstFrameTimeout(); });
}

void MpvPlayerEngine::onFirstFrameTimeout()
{
    if (m_disposed || m_firstPicture)
        return;
    record(QString::fromUtf8("first-frame-timeout"), QString::fromUtf8("%1s").arg(m_firstFrameLimit.count()));
    // Only the variant is given up for its master here. A master retry starts the timer anew once
    // its load has been sent, so a second timeout finds the retry used and publishes the error.
    if (m_config.desktop && tryMasterRetry())
        return;
    auto failure = std::make_exception_ptr(FirstFrameTimeout(m_firstFrameLimit));
    publishError(PlayerError(QString::fromUtf8("first_frame_timeout"),
                             QString::fromUtf8("No first frame within %1s").arg(m_firstFrameLimit.count()), failure));
}

// Applies when the lookup picked a variant: with "master" requested and "720p" current, "master"
// is loaded and becomes current, so a second call answers false. The flags and the mute are set
// before runMasterRetry, because a coroutine runs at once up to its first wait.
bool MpvPlayerEngine::tryMasterRetry()
{
    if (!m_requestedUrl || !m_currentUrl || *m_requestedUrl == *m_currentUrl || m_masterRetryUsed)
        return false;
    m_masterRetryUsed = true;
    m_currentUrl = m_requestedUrl;
    record(QString::fromUtf8("retry"), QString::fromUtf8("HLS variant failed; opening the master"));
    forgetHlsFastStart(*m_requestedUrl);
    m_errorsMutedUntilUs = nowUs() + kMuteAfterRetryUs;
    runMasterRetry(m_openGeneration);
    return true;
}

QCoro::Task<void> MpvPlayerEngine::runMasterRetry(quint64 generation)
{
    const auto alive = m_life.check();
    if (m_disposed || m_openGeneration != generation)
        co_return;
    say(QString::fromUtf8("MK: the HLS variant failed — opening the master"));
    try {
        co_await loadSource(*m_requestedUrl);
    } catch (const std::exception &) {
        co_return;
    }
    if (alive && !m_disposed && m_openGeneration == generation)
        startFirstFrameTimer();
}

// Once per open, and only where openSource allowed it. It goes back to the requested address, so
// after this tryMasterRetry has no variant left to replace.
bool MpvPlayerEngine::tryBrowserRetry()
{
    if (!m_browserRetryAllowed || m_browserRetryUsed || !m_requestedUrl)
        return false;
    m_browserRetryUsed = true;
    m_currentUrl = m_requestedUrl;
    record(QString::fromUtf8("retry"), QString::fromUtf8("refused; retrying with the browser agent"));
    m_errorsMutedUntilUs = nowUs() + kMuteAfterRetryUs;
    runBrowserRetry(m_openGeneration);
    return true;
}

QCoro::Task<void> MpvPlayerEngine::runBrowserRetry(quint64 generation)
{
    const auto alive = m_life.check();
    try {
        // m_userAgent keeps the default agent. libmpv stays with the browser's through later
        // reloads until the next open sets the property again.
        co_await m_core->setProperty("user-agent", QString::fromLatin1(kBrowserAgent));
        if (!alive || m_disposed || m_openGeneration != generation)
            co_return;
        say(QString::fromUtf8("MK: refused with the default agent — retrying as a browser"));
        co_await loadSource(*m_requestedUrl);
    } catch (const std::exception &) {
        co_return;
    }
    if (alive && !m_disposed && m_openGeneration == generation)
        startFirstFrameTimer();
}

// ---- live supervision -----------------------------------------------------------------------

void MpvPlayerEngine::cancelLiveTimers()
{
    m_liveErrorTimer.cancel();
    m_stallWatch.cancel();
}

// A pause the viewer asked for is no standstill, and a failure already raised is not raised again
// until playback moves or is reloaded.
void MpvPlayerEngine::onStallWatch()
{
    if (m_disposed || !m_wantsToPlay || m_healRaised)
        return;
    const auto stalled = pictureStalledFor();
    if (liveStreamStalled(m_advances, stalled))
        raiseHeal(QString::fromUtf8("no progress for %1s").arg(wholeSeconds(*stalled)));
}

// Gives the stream 4 s to show that it survived. With m_advances at 120 when the error comes, 124
// at the end means it still plays and 120 raises the failure. Errors during the wait are ignored,
// so the first text is the one reported.
void MpvPlayerEngine::confirmLiveError(const QString &text)
{
    if (m_healRaised || m_liveErrorTimer.isActive())
        return;
    m_advancesAtError = m_advances;
    m_liveErrorTimer.start(kConfirmDelay, [this, text] {
        if (m_advances == m_advancesAtError)
            raiseHeal(QString::fromUtf8("error with no progress after: ") + text);
    });
}

// Where the end of a live stream, a stall and a confirmed error meet. m_healRaised lets one of
// them through until movement, a reload or an open clears it. Before the first picture the failure
// belongs to the open and is handled by onErrorText or the first-frame timer.
void MpvPlayerEngine::raiseHeal(const QString &reason)
{
    if (!m_config.isLive || m_disposed || !m_wantsToPlay || !m_firstPicture || m_healRaised)
        return;
    m_healRaised = true;
    m_liveErrorTimer.cancel();
    record(QString::fromUtf8("self-heal"), reason);
    say(QString::fromUtf8("MK live: %1 — handing to the reconnect ladder").arg(reason));
    publishError(PlayerError(QString::fromUtf8("media_kit_error"), reason));
}

// Loads the current stream again without raising the generation, so an open during the reload
// makes this answer false. True means that the load was accepted; whether a picture follows is
// left to the first-frame timer.
QCoro::Task<bool> MpvPlayerEngine::reloadLive(bool hard, std::source_location caller)
{
    if (m_disposed || !m_requestedUrl || !m_core)
        co_return false;
    const auto alive = m_life.check();
    const quint64 g = m_openGeneration;
    if (m_recorder)
        record(QString::fromUtf8("reload"),
               QString::fromUtf8("hard=%1 by %2").arg(hard ? QString::fromUtf8("true") : QString::fromUtf8("false"), callerText(caller)));
    // Restarts the stall clock. m_advances keeps its count, so without this the time spent stalled
    // would count against the new connection.
    m_lastAdvanceUs = nowUs();
    m_ended = false;
    m_healRaised = false;
    m_liveErrorTimer.cancel();
    m_wantsToPlay = true;
    QString url = *m_requestedUrl;
    if (m_config.desktop) {
        if (m_currentUrl)
            url = *m_currentUrl;
        m_masterRetryUsed = false;
    }
    try {
        co_await loadSource(url);
    } catch (const std::exception &) {
        co_return false;
    }
    if (!alive || m_disposed || m_openGeneration != g)
        co_return false;
    startFirstFrameTimer();
    co_return true;
}

// ---- tracks and subtitles -------------------------------------------------------------------

void MpvPlayerEngine::onTrackList(const QVariant &value)
{
    // Both lists are rebuilt from each report, so a track that has gone disappears, and video
    // tracks are left out. Desktop gets menu labels and the selection mark; elsewhere titles pass
    // unchanged and no track is marked.
    QList<RawTrack> audio;
    QList<RawTrack> subs;
    for (const QVariant &entry : value.toList()) {
        const QVariantMap t = entry.toMap();
        const QString id = idText(t.value(QString::fromUtf8("id")));
        if (id == QLatin1String("no") || id == QLatin1String("auto"))
            continue;
        RawTrack raw{id, textOf(t.value(QString::fromUtf8("title"))), textOf(t.value(QString::fromUtf8("lang")))};
        const QString type = t.value(QString::fromUtf8("type")).toString();
        if (type == QLatin1String("audio"))
            audio.append(raw);
        else if (type == QLatin1String("sub"))
            subs.append(raw);
    }
    m_rawAudio = audio;
    m_rawSubtitles = subs;
    if (!m_config.desktop) {
        m_audioTracks.clear();
        for (const RawTrack &t : std::as_const(m_rawAudio))
            m_audioTracks.append({t.id, t.title, t.language, false});
        m_subtitleTracks.clear();
        for (const RawTrack &t : std::as_const(m_rawSubtitles))
            m_subtitleTracks.append({t.id, t.title, t.language, false});
        bump();
        return;
    }
    publishTracks();
    // The list is already out with the last known selection. This runs on without being awaited
    // and publishes again if libmpv has chosen other tracks.
    refreshSelection();
}

// Builds the public lists from the raw tracks and the selected ids, so either may change before a
// call. Labels are worked out for a whole list at once, and label i belongs to track i.
void MpvPlayerEngine::publishTracks()
{
    auto labels = [](const QList<RawTrack> &tracks) {
        std::vector<TrackNaming> naming;
        for (const RawTrack &t : tracks)
            naming.emplace_back(t.language, t.title);
        return trackMenuLabels(naming);
    };
    auto language = [](const std::optional<QString> &lang) -> std::optional<QString> {
        if (!lang)
            return std::nullopt;
        const QString l = lang->trimmed();
        // "und" is the language code for undetermined, so it is treated like a missing language.
        if (l.isEmpty() || l == QLatin1String("und"))
            return std::nullopt;
        return l;
    };
    const QStringList audioLabels = labels(m_rawAudio);
    QList<AudioTrackInfo> audio;
    for (qsizetype i = 0; i < m_rawAudio.size(); ++i)
        audio.append({m_rawAudio[i].id, audioLabels[i], language(m_rawAudio[i].language),
                      m_selectedAid && *m_selectedAid == m_rawAudio[i].id});
    const QStringList subLabels = labels(m_rawSubtitles);
    QList<SubtitleTrackInfo> subs;
    for (qsizetype i = 0; i < m_rawSubtitles.size(); ++i)
        subs.append({m_rawSubtitles[i].id, subLabels[i], language(m_rawSubtitles[i].language),
                     m_selectedSid && *m_selectedSid == m_rawSubtitles[i].id});
    m_audioTracks = audio;
    m_subtitleTracks = subs;
    bump();
}

QCoro::Task<void> MpvPlayerEngine::refreshSelection()
{
    if (m_disposed || !m_core)
        co_return;
    const auto alive = m_life.check();
    QString aid;
    QString sid;
    try {
        const QVariant audio = co_await m_core->property("aid");
        aid = idText(audio);
        if (!alive || m_disposed)
            co_return;
        const QVariant subtitle = co_await m_core->property("sid");
        sid = idText(subtitle);
    } catch (const std::exception &) {
        co_return;
    }
    if (!alive || m_disposed)
        co_return;
    // Without this test an unchanged selection would still notify the listeners on every track
    // report.
    if (m_selectedAid == aid && m_selectedSid == sid)
        co_return;
    m_selectedAid = aid;
    m_selectedSid = sid;
    publishTracks();
}

QCoro::Task<void> MpvPlayerEngine::addPendingSubtitles(quint64 generation)
{
    const auto alive = m_life.check();
    // Takes the list out before the first wait, so a second first picture, after a reload for
    // example, finds it empty and does not add the files twice.
    const QList<SubtitleSource> sources = std::exchange(m_pendingSubtitles, {});
    for (const SubtitleSource &source : sources) {
        if (!alive || m_disposed || m_openGeneration != generation)
            co_return;
        // Subtitle files come from the provider like the stream: only over http(s).
        const QUrl url(source.url, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            continue;
        const auto lang = cleanTrackField(source.lang);
        QString title = QString::fromUtf8("Subtitles");
        if (lang) {
            // A code of up to three letters without a known name is shown in capitals, "qqx" as
            // "QQX", while longer text stays as written. With no language the title is
            // "Subtitles".
            QString asWritten = *lang;
            if (asWritten.size() <= 3)
                asWritten = asWritten.toUpper();
            title = languageName(*lang).value_or(asWritten);
        }
        QString language = source.lang.value_or(QString()).trimmed();
        if (language == QLatin1String("und"))
            language.clear();
        try {
            // "auto" adds the track without selecting it outright. A file that fails is passed
            // over and the next one is still tried.
            co_await m_core->command(args(QString::fromUtf8("sub-add"), source.url, QString::fromUtf8("auto"), title, language));
        } catch (const std::exception &) {
        }
    }
}

QCoro::Task<void> MpvPlayerEngine::setAudioTrack(AudioTrackInfo track)
{
    if (m_disposed || !m_core)
        throw EngineDisposedError();
    const auto alive = m_life.check();
    // An id that is not in the current list, left from an earlier file perhaps, falls back to
    // libmpv's own choice.
    QString id = QString::fromUtf8("auto");
    for (const RawTrack &t : std::as_const(m_rawAudio))
        if (t.id == track.id)
            id = t.id;
    record(QString::fromUtf8("audio-track"), id);
    try {
        co_await m_core->setProperty("aid", id);
    } catch (const std::exception &) {
    }
    if (alive && m_config.desktop)
        co_await refreshSelection();
}

QCoro::Task<void> MpvPlayerEngine::setSubtitle(std::optional<SubtitleTrackInfo> track)
{
    if (m_disposed || !m_core)
        throw EngineDisposedError();
    const auto alive = m_life.check();
    record(QString::fromUtf8("subtitle"), track ? track->id : QString::fromUtf8("off"));
    // Both no track and an id that is not in the list turn subtitles off.
    QString id = QString::fromUtf8("no");
    if (track)
        for (const RawTrack &t : std::as_const(m_rawSubtitles))
            if (t.id == track->id)
                id = t.id;
    try {
        co_await m_core->setProperty("sid", id);
    } catch (const std::exception &) {
    }
    if (alive && m_config.desktop)
        co_await refreshSelection();
}

// ---- simple controls --------------------------------------------------------------------------

QCoro::Task<void> MpvPlayerEngine::play(std::source_location caller)
{
    if (m_disposed || !m_core)
        throw EngineDisposedError();
    if (!m_wantsToPlay && m_lastAdvanceUs)
        m_lastAdvanceUs = nowUs(); // a pause is not a stall
    // Set before the wait, because the stall watch and readOnTo read it while libmpv's answer is
    // still on its way. A refused change is thrown to the caller, here as in pause() and seek().
    m_wantsToPlay = true;
    if (m_recorder)
        record(QString::fromUtf8("play()"), callerText(caller));
    co_await m_core->setProperty("pause", false);
}

QCoro::Task<void> MpvPlayerEngine::pause(std::source_location caller)
{
    if (m_disposed || !m_core)
        throw EngineDisposedError();
    // Also silences the stall watch and raiseHeal, so a paused live stream is not reconnected.
    m_wantsToPlay = false;
    if (m_recorder)
        record(QString::fromUtf8("pause()"), callerText(caller));
    co_await m_core->setProperty("pause", true);
}

QCoro::Task<void> MpvPlayerEngine::seek(Duration position, std::source_location caller)
{
    if (m_disposed || !m_core)
        throw EngineDisposedError();
    // The viewer's seek takes over from a start correction, which would otherwise pull playback
    // back to the old target.
    ++m_seekGeneration;
    if (m_recorder)
        record(QString::fromUtf8("seek"),
               QString::fromUtf8("to %1s from %2s by %3").arg(wholeSeconds(position), wholeSeconds(m_position), callerText(caller)),
               position);
    co_await m_core->command(args(QString::fromUtf8("seek"), QString::number(position.count() / 1e6, 'f', 3),
                              QString::fromUtf8("absolute")));
}

QCoro::Task<void> MpvPlayerEngine::setVolume(double volume)
{
    if (m_disposed || !m_core)
        co_return;
    // NaN compares false with both bounds and would pass through clamp unchanged, so it is turned
    // into 0 first. The value is stored even if libmpv refuses it, and the next open applies it.
    m_volume = std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 100.0);
    try {
        co_await m_core->setProperty("volume", m_volume);
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> MpvPlayerEngine::stop(std::source_location caller)
{
    if (m_disposed || !m_core)
        co_return;
    const auto alive = m_life.check();
    // Makes an open that is still looking up its variant give up instead of starting after this
    // stop.
    ++m_openRequests;
    if (m_recorder)
        m_recorder->stopPlayback(callerText(caller));
    if (m_config.desktop)
        PlaybackDiag::trackStream(this, false);
    m_firstFrameTimer.cancel();
    m_firstPicture = false;
    m_wantsToPlay = false;
    cancelLiveTimers();
    endStartRead();
    // The stream's connection is closed only once the file has ended: a stop completes then
    // (within a bound), so that an open after it never finds the line still held.
    const bool loaded = m_core->propertyText("idle-active") == QStringLiteral("no");
    const auto ended = std::make_shared<ReadyLatch>();
    QMetaObject::Connection endSub;
    // Connected before the command is sent, so an end that comes ahead of the command's answer
    // still opens the latch. The latch is shared because the slot may outlive this coroutine's
    // frame.
    if (loaded)
        endSub = connect(m_core.get(), &MpvCore::fileEnded, this, [ended] { ended->open(); });
    try {
        co_await m_core->setProperty("pause", true);
        if (!alive || m_disposed)
            co_return;
        co_await m_core->setProperty("volume", 0.0);
        if (!alive || m_disposed)
            co_return;
        co_await m_core->command(args(QString::fromUtf8("stop")));
        // With nothing loaded no end event would follow, so the wait is skipped rather than run to
        // its 2 s limit.
        if (loaded && alive && !m_disposed)
            co_await withTimeout(ended->wait(), std::chrono::seconds(2), m_clock);
    } catch (const std::exception &) {
    }
    QObject::disconnect(endSub);
}

QQuickItem *MpvPlayerEngine::buildVideo(VideoFit fit)
{
    auto *item = new MpvVideoItem();
    item->setFit(fit);
    item->setEngine(this);
    return item;
}

// Creates the controller on first use and turns video on, which baseOptions() had left off. The
// output is switched before a track is selected, so the track finds an output to open on. Once the
// controller exists, loadSource waits for its render context.
MpvVideoController *MpvPlayerEngine::videoController()
{
    if (m_video || m_disposed || !m_core)
        return m_video;
    m_video = new MpvVideoController(*m_core, this);
    const bool software = m_config.desktop && DiagTestSwitches::instance().softwareVideo;
    m_core->setPropertyLater("hwdec", software ? QString::fromUtf8("no") : m_config.hwdec);
    m_core->setPropertyLater("vo", QString::fromUtf8("libmpv"));
    m_core->setPropertyLater("vid", QString::fromUtf8("auto"));
    return m_video;
}

// Fill stretches the picture by dropping the aspect ratio. Cover keeps the ratio and crops through
// panscan 1, and other fits show the whole picture with bars.
void MpvPlayerEngine::applyVideoFit(VideoFit fit)
{
    if (m_disposed || !m_core)
        return;
    m_core->setPropertyLater("keepaspect", fit != VideoFit::Fill);
    m_core->setPropertyLater("panscan", fit == VideoFit::Cover ? 1.0 : 0.0);
}

std::optional<QString> MpvPlayerEngine::propertyText(const QString &name) const
{
    if (m_disposed || !m_core)
        return std::nullopt;
    return m_core->propertyText(name.toUtf8().constData());
}

mpv_handle *MpvPlayerEngine::createClientHandle(const char *name) const
{
    if (m_disposed || !m_core)
        return nullptr;
    return m_core->createClient(name);
}

// Winds the engine down in a fixed order: stop the file, cut the signals, wait for the sampler,
// release the video, shut the core down, then let the reports finish. m_disposed is set first,
// which silences the callbacks and makes a second call return at once, without waiting for the
// first. After each wait only the life token is tested, since the engine may have been deleted
// meanwhile.
QCoro::Task<void> MpvPlayerEngine::dispose()
{
    if (m_disposed)
        co_return;
    const auto alive = m_life.check();
    m_disposed = true;
    if (m_recorder)
        m_recorder->dispose();
    liveSet().remove(this);
    if (m_config.desktop)
        PlaybackDiag::trackStream(this, false);
    releaseQuitStep();
    m_firstFrameTimer.cancel();
    cancelLiveTimers();
    endStartRead();
    if (!m_core)
        co_return;
    // Bounded: a core that stopped answering must not hold up the quit sequence; shutdown
    // below lets go of it all the same.
    try {
        auto stopping = withTimeout(m_core->command(args(QString::fromUtf8("stop"))), m_config.releaseLimit);
        co_await std::move(stopping);
    } catch (const std::exception &) {
    }
    if (!alive)
        co_return;
    // From here on nothing the core reports reaches the engine, while its remaining parts are
    // taken down one by one.
    disconnect(m_core.get(), nullptr, this, nullptr);
    // The sampling thread reads this core through a client of its own; the core would wait
    // for it anyway, but a stopped sampler lets the shutdown below finish at once.
    if (m_recorder) {
        co_await m_recorder->samplerStopped();
        if (!alive)
            co_return;
    }
    // A render context must be gone before its core is destroyed.
    if (m_video) {
        co_await m_video->release(m_config.releaseLimit);
        if (!alive)
            co_return;
    }
    co_await m_core->shutdown(m_config.releaseLimit);
    if (!alive || !m_recorder)
        co_return;
    co_await m_recorder->reportsDone();
    if (!alive)
        co_return;
    co_await PlaybackDiag::flushOut();
}

// An engine leaves this count when dispose() begins, so 0 does not mean that the cores are gone;
// MpvCore::liveCores counts those.
int MpvPlayerEngine::liveEngines()
{
    return static_cast<int>(liveSet().size());
}

// Calling dispose() already runs it to its first wait, so every engine is on its way down before
// the first is awaited, and the total is near the slowest engine's time rather than the sum. The
// last wait covers cores that another holder still keeps, for at most 5 s.
QCoro::Task<void> MpvPlayerEngine::disposeAll()
{
    // All at once, as the quit sequence runs its steps; each engine's own wait is bounded.
    std::vector<QCoro::Task<void>> disposals;
    // A copy, because each dispose() removes its engine from the set while the loop runs.
    const QList<MpvPlayerEngine *> engines = liveSet().values();
    for (MpvPlayerEngine *engine : engines)
        disposals.push_back(engine->dispose());
    for (auto &disposal : disposals)
        co_await std::move(disposal);
    co_await MpvCore::waitUntilNoCores(std::chrono::seconds(5));
}

// Hands back the previous registrar so that a caller can restore it. Engines already built keep
// the quit step they registered.
MpvPlayerEngine::QuitStepRegistrar MpvPlayerEngine::setQuitStepRegistrar(QuitStepRegistrar r)
{
    return std::exchange(registrar(), std::move(r));
}

} // namespace zv
