#include "features/player/player_routes.h"

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "core/shell/decoder_barrier.h"
#include "features/player/player_launch.h"
#include "features/sync/sync_routes.h"
#include "player/live_handoff.h"
#include "player/player_services.h"
#include "state/line_ledger.h"
#include "state/recording_lines.h"
#include "widgets/snack_bar.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPlayerEntry, "zv.player.entry")

using namespace std::chrono_literals;

// An open older than this no longer holds the next one back: it is taken to be stuck.
constexpr std::int64_t kInFlightMicros = std::chrono::microseconds(20s).count();
constexpr auto kSnackTime = 2s;

const NavTransition &playerTransition()
{
    static const NavTransition transition = NavTransition::fade(220, 160, Qt::black);
    return transition;
}

// Calls are told apart by serial numbers; 0 is no call.
struct EntryState
{
    quint64 lastToken = 0;
    quint64 openInFlight = 0;
    // On the player clock's monotonic scale, which never jumps with the wall clock.
    std::int64_t openInFlightAtMicros = 0;
    // The call whose player route is on screen: only it may clear the flag when its route ends.
    quint64 onScreenOwner = 0;
    QPointer<NavRoute> onScreenRoute;
    std::optional<Playable> lastResult;
};

EntryState &entryState()
{
    static EntryState state;
    return state;
}

void setOnScreen(quint64 owner, NavRoute *route)
{
    EntryState &state = entryState();
    const bool was = state.onScreenOwner != 0;
    state.onScreenOwner = owner;
    state.onScreenRoute = route;
    if (was != (owner != 0))
        Q_EMIT PlayerEntry::instance()->playerOnScreenChanged();
}

// Takes the player on screen down, with anything pushed over it, and lets go of its flag
// here: the replaced call resumes only later and must leave the next player's flag alone.
void closePlayerOnScreen()
{
    const QPointer<NavRoute> route = entryState().onScreenRoute;
    Navigator *navigator = route ? route->navigator() : nullptr;
    while (route && navigator && navigator->routes().contains(route.data()) && navigator->pop()) {
    }
    setOnScreen(0, nullptr);
}

// The calling screen is still there and so is the state it reads.
class CallerMounted
{
public:
    CallerMounted(QObject *context, ProviderContainer &ref) : m_context(context), m_item(qobject_cast<QQuickItem *>(context)), m_ref(&ref)
    {
    }
    explicit operator bool() const
    {
        return m_context && (!m_isItem || (m_item && m_item->window())) && m_ref && !m_ref->isDisposed();
    }

private:
    QPointer<QObject> m_context;
    QPointer<QQuickItem> m_item;
    bool m_isItem = m_item != nullptr;
    QPointer<ProviderContainer> m_ref;
};

// Ends this call's mark of an open under way, unless a later call has taken it over.
struct InFlightMark
{
    quint64 token;
    ~InFlightMark()
    {
        if (entryState().openInFlight == token)
            entryState().openInFlight = 0;
    }
};

QString entryText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

QString lineLimitBody(const LineAnswer &answer)
{
    return entryText("recording_in_progress_body") + QStringLiteral(" \"") + answer.names() + QStringLiteral("\".");
}

std::optional<ActiveRecording> runningRecordNow(ProviderContainer &ref, qint64 id)
{
    for (const ActiveRecording &recording : ref.read(activeRecordingsProvider))
        if (recording.id == id)
            return recording;
    return std::nullopt;
}

bool openStillFirst(const CallerMounted &mounted, quint64 token)
{
    return mounted && entryState().openInFlight == token && !playerOnScreen();
}

} // namespace

bool liveHandoffApplies(bool castConnected, const QString &offerUrl, const Playable &playable, bool onScreen)
{
    if (castConnected || onScreen || playable.kind != PlayKind::live)
        return false;
    if (!playable.isNetwork() || playable.isLocalRelay())
        return false;
    return playable.url == offerUrl;
}

bool playerOnScreen()
{
    return entryState().onScreenOwner != 0;
}

std::optional<Playable> lastPlayerResult()
{
    return entryState().lastResult;
}

void resetPlayerEntryForTests()
{
    setOnScreen(0, nullptr);
    // Serial numbers go on, so a call from before the reset never matches a later one.
    const quint64 lastToken = entryState().lastToken;
    entryState() = EntryState{};
    entryState().lastToken = lastToken;
}

PlayerEntry *PlayerEntry::instance()
{
    static PlayerEntry notifier(nullptr);
    return &notifier;
}

PlayerEntry::PlayerEntry(QObject *parent)
    : QObject(parent)
{
}

PlayerEntry *PlayerEntry::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *view = new PlayerEntry(qmlEngine);
    connect(instance(), &PlayerEntry::playerOnScreenChanged, view, &PlayerEntry::playerOnScreenChanged);
    return view;
}

const Provider<QVariant> playerPageProvider =
    Provider<QVariant>([](Ref &) { return QVariant(QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerScreen.qml"))); })
        .named("playerPageProvider");

const Provider<LineLimitDialog> lineLimitDialogProvider =
    Provider<LineLimitDialog>([](Ref &) -> LineLimitDialog { return showLineLimitDialog; }).named("lineLimitDialogProvider");

bool castReachable(const Playable &playable)
{
    return playable.isNetwork() && !playable.isLocalRelay();
}

const Provider<PlayerCast> playerCastProvider =
    Provider<PlayerCast>([](Ref &) -> PlayerCast { return castMedia; }).named("playerCastProvider");

QCoro::Task<void> openPlayer(QObject *context, ProviderContainer &ref, Playable playable, OpenPlayerOptions options)
{
    // 1. One open at a time, unless the one under way looks stuck.
    EntryState &state = entryState();
    Clock &clock = *ref.read(playerClockProvider);
    const std::int64_t now = clock.monotonicMicros();
    if (state.openInFlight != 0 && now - state.openInFlightAtMicros < kInFlightMicros)
        co_return;
    const quint64 token = ++state.lastToken;
    state.openInFlight = token;
    state.openInFlightAtMicros = now;
    state.lastResult.reset();
    const InFlightMark mark{token};
    const CallerMounted mounted(context, ref);

    // 2. A preview's engine serves only the very stream it plays.
    std::optional<LiveHandoffOffer> offer = std::move(options.handoff);
    if (offer && !liveHandoffApplies(ref.read(castServiceProvider).has_value(), offer->url(), playable, playerOnScreen())) {
        auto declining = offer->decline();
        co_await declining;
        if (!mounted)
            co_return;
        offer.reset();
    }

    // 3. One player on screen at a time.
    if (playerOnScreen()) {
        if (!options.replaceExisting || !mounted)
            co_return;
        closePlayerOnScreen();
        auto settling = DecoderBarrier::awaitDecoderRelease(clock);
        co_await settling;
        if (!mounted)
            co_return;
    }

    const QString playlistId = playable.playlistId.value_or(QString());
    if (!playable.isNetwork() || playable.isLocalRelay()) {
        // 4. Local files, the recorder's relay and other schemes use no provider line.
        ref.set(playerLineUseProvider, std::optional<LineUse>());
    } else {
        // 5. Another device may hold the line; an offered engine already holds it here.
        if (!offer) {
            auto confirming = confirmTakeOverLine(context, ref, playlistId, options.lineCheck);
            const bool agreed = co_await confirming;
            if (!agreed || !mounted)
                co_return;
        }

        // 6. Recordings on this line may fill it.
        LineAnswer answer;
        try {
            auto asking = askLine(ref, playable.contentId.value_or(QString()), playable.title, playlistId);
            answer = co_await asking;
        } catch (const HolderDisposedError &) {
            co_return;
        }
        if (!mounted)
            co_return;

        // 7. Only the viewer may stop a recording; one that was scheduled keeps running.
        if (!answer.free) {
            const LineLimitDialog ask = ref.read(lineLimitDialogProvider);
            auto asking = ask(context, entryText("recording_in_progress_title"), lineLimitBody(answer));
            const bool proceed = co_await asking;
            if (!proceed || !mounted)
                co_return;
            const std::optional<LineUse> holder = answer.firstRecording();
            const std::optional<ActiveRecording> running =
                holder && holder->recordingId ? runningRecordNow(ref, *holder->recordingId) : std::nullopt;
            if (running) {
                auto stopping = stopRecordNow(ref, running);
                co_await stopping;
                if (!mounted)
                    co_return;
            }
        }

        // 8.
        ref.set(playerLineUseProvider,
                std::optional<LineUse>(LineUse{playlistId.trimmed(), LineUser::playback, playable.title, std::nullopt, std::nullopt,
                                               playable.contentId}));
    }

    // 9. A connected receiver plays it instead; when it cannot, the player opens here.
    if (ref.read(castServiceProvider) && castReachable(playable)) {
        const bool live = playable.kind == PlayKind::live;
        CastMediaRequest request;
        request.live = live;
        request.startAt = live ? 0us : playable.startAt;
        request.subtitle = playable.shownSubtitle();
        request.title = playable.shownTitle();
        request.url = playable.url;
        const PlayerCast cast = ref.read(playerCastProvider);
        auto casting = cast(ref, request);
        const bool started = co_await casting;
        if (started) {
            if (!mounted)
                co_return;
            const std::optional<CastTarget> device = ref.read(castServiceProvider);
            const QString receiver = device && !device->name.isEmpty() ? device->name : entryText("your_tv");
            const PlayerSnack snack = ref.read(playerSnackProvider);
            snack(context, entryText("casting_to") + QLatin1Char(' ') + receiver + QStringLiteral(" · ") + request.title, kSnackTime);
            co_return;
        }
    }

    // 10. A later call took over, or a player came up meanwhile.
    if (!openStillFirst(mounted, token))
        co_return;

    // 11. The preview parks its engine for the player; without it the line is the player's to take.
    std::optional<QString> handoffToken;
    if (offer) {
        auto parking = offer->park();
        handoffToken = co_await parking;
        if (!handoffToken) {
            auto declining = offer->decline();
            co_await declining;
            if (!mounted)
                co_return;
            auto confirming = confirmTakeOverLine(context, ref, playlistId, options.lineCheck);
            const bool agreed = co_await confirming;
            if (!agreed)
                co_return;
        }
        if (!openStillFirst(mounted, token)) {
            if (handoffToken) {
                auto releasing = LiveHandoff::releaseHandoff(*handoffToken);
                co_await releasing;
            }
            co_return;
        }
    }

    // 12. From here the on-screen flag guards, not the open mark.
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcPlayerEntry) << "no root navigator to show the player on";
        co_return;
    }
    setOnScreen(token, nullptr);
    state.openInFlight = 0;
    // Parented from the start, so QML never takes it for its own; the route owns it once pushed.
    auto *launch = new PlayerLaunch(PlayerScreenArgs{playable, options.zap, options.openGuide, options.recordingLiveUrl,
                                                     options.episodes, handoffToken, options.handBack},
                                    navigator);
    NavRoute *route = nullptr;
    try {
        route = navigator->push(ref.read(playerPageProvider), {{QStringLiteral("launch"), QVariant::fromValue<QObject *>(launch)}},
                                playerTransition());
    } catch (...) {
        if (state.onScreenOwner == token)
            setOnScreen(0, nullptr);
        throw;
    }
    launch->setParent(route);
    if (state.onScreenOwner == token)
        state.onScreenRoute = route;
    auto ending = route->ended();
    const std::optional<QVariant> result = co_await ending;
    if (state.onScreenOwner != token)
        co_return;
    state.lastResult = playerResultFromVariant(result.value_or(QVariant()));
    setOnScreen(0, nullptr);
}

} // namespace zv
