/*
 * Runs two live panes side by side and moves the sound between them. The left pane starts once,
 * when both a playable and a container have arrived, in either order; the right one gets its
 * engine when a channel is first picked and keeps it for later picks. Engine signals reach the
 * view through each pane's changed signal. The pick and retry tasks hold a life check, which the
 * destructor ends before it releases the panes. Released engines are counted until disposed, so
 * that multiViewEnginesReleased can wait for them.
 */
#include "features/player/multi_view_screen.h"

#include "core/async/settle_count.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "features/player/player_log.h"
#include "features/player/second_channel_picker.h"
#include "player/player_services.h"
#include "state/preference_switches.h"

namespace zv {

namespace {

// Pane engines on their way out.
SettleCount g_paneEnginesLeaving;

void disposePaneEngine(std::unique_ptr<LiveSupervisable> engine)
{
    if (!engine)
        return;
    // Counted before the task starts, so a wait begun right after the screen closes already sees
    // this engine.
    g_paneEnginesLeaving.add();
    // The engine is a parameter and not a capture: parameters are kept in the coroutine frame,
    // while the lambda object is gone after this statement.
    auto task = [](LiveSupervisable *owned) -> QCoro::Task<void> {
        try {
            auto disposing = owned->dispose();
            co_await disposing;
        } catch (...) {
        }
        // Reached after a failed dispose too, since otherwise the count would never drop and
        // waiters would hang. deleteLater leaves the deletion to the event loop.
        owned->deleteLater();
        g_paneEnginesLeaving.done();
    }(engine.release());
    Q_UNUSED(task)
}

OpenRequest paneRequest(const Playable &item)
{
    OpenRequest request;
    request.url = item.url;
    for (auto it = item.headers.cbegin(); it != item.headers.cend(); ++it)
        request.headers.append({it.key(), it.value()});
    request.uaFallback = item.uaFallback;
    return request;
}

} // namespace

const Provider<SecondChannelPicker> secondChannelPickerProvider =
    Provider<SecondChannelPicker>([](Ref &) { return SecondChannelPicker(&pickSecondChannel); })
        .named("secondChannelPickerProvider");

QCoro::Task<void> multiViewEnginesReleased()
{
    return g_paneEnginesLeaving.settled();
}

// --- a pane ---------------------------------------------------------------------------------

void MultiViewPane::setEngine(std::unique_ptr<LiveSupervisable> engine)
{
    // Assigning over an engine would destroy it without dispose(), so callers set one only while
    // the pane has none.
    m_engine = std::move(engine);
    Q_EMIT changed();
}

void MultiViewPane::setError(const std::optional<PlayerError> &error)
{
    m_error = error;
    Q_EMIT changed();
}

void MultiViewPane::ticked()
{
    const bool spinning = buffering();
    const bool titled = titleUnderSpinner();
    // Ticks that alter neither value are dropped, so the view's bindings are not evaluated again
    // for nothing.
    if (spinning == m_shownBuffering && titled == m_shownTitle)
        return;
    m_shownBuffering = spinning;
    m_shownTitle = titled;
    Q_EMIT changed();
}

void MultiViewPane::release()
{
    // Disconnected first so that signals during disposal no longer reach the pane. The move leaves
    // m_engine null, so a second release disposes nothing.
    disconnect(m_errorSub);
    disconnect(m_tickSub);
    disposePaneEngine(std::move(m_engine));
}

// --- the screen -----------------------------------------------------------------------------

MultiViewScreenController::MultiViewScreenController(QObject *parent)
    : ContainerBoundController(parent), m_panes{new MultiViewPane(this), new MultiViewPane(this)}
{
}

MultiViewScreenController::~MultiViewScreenController()
{
    // Tasks suspended in a pick or a retry see this when they resume and return without touching
    // members.
    m_life.reset();
    for (MultiViewPane *pane : m_panes)
        pane->release();
}

void MultiViewScreenController::setArgs(Playable playable, QList<Playable> channels)
{
    m_playable = std::move(playable);
    m_channels = std::move(channels);
    Q_EMIT argsChanged();
    startWhenReady();
}

QVariant MultiViewScreenController::playableValue() const
{
    return m_playable ? QVariant::fromValue(*m_playable) : QVariant();
}

void MultiViewScreenController::setPlayableValue(const QVariant &value)
{
    // Once started, the left pane keeps its channel and a new value is ignored.
    if (m_started || !value.canConvert<Playable>())
        return;
    m_playable = value.value<Playable>();
    Q_EMIT argsChanged();
    startWhenReady();
}

QVariantList MultiViewScreenController::channelsValue() const
{
    QVariantList out;
    for (const Playable &channel : m_channels)
        out.append(QVariant::fromValue(channel));
    return out;
}

void MultiViewScreenController::setChannelsValue(const QVariantList &value)
{
    // Values that do not convert are dropped. Nothing starts here, as the list is first read when
    // a second channel is picked.
    m_channels.clear();
    for (const QVariant &channel : value)
        if (channel.canConvert<Playable>())
            m_channels.append(channel.value<Playable>());
    Q_EMIT argsChanged();
}

void MultiViewScreenController::setContext(QObject *context)
{
    m_context = context;
    Q_EMIT argsChanged();
}

void MultiViewScreenController::onAttached(ProviderContainer &container)
{
    m_container = &container;
    startWhenReady();
}

void MultiViewScreenController::startWhenReady()
{
    if (m_started || !m_container || !m_playable)
        return;
    // Set before any work so that a later call cannot make a second left engine.
    m_started = true;
    MultiViewPane &a = *left();
    a.m_item = m_playable;
    a.setEngine(tileEngine());
    // Wired before the open, so that an error during it reaches the pane.
    wire(a);
    a.m_soundOn = true;
    // The left pane plays at the engine's own volume until the sound is moved.
    detail::detachTask(openPane(a), "multi-view left pane");
}

std::unique_ptr<LiveSupervisable> MultiViewScreenController::tileEngine()
{
    MpvPlayerEngine::Config config;
    config.desktop = true;
    config.isLive = true;
    config.hwdec = m_container->read(hardwareDecodingProvider) ? QStringLiteral("auto-safe") : QStringLiteral("no");
    config.clock = m_container->read(playerClockProvider);
    return m_container->read(playerEngineFactoryProvider)(config);
}

void MultiViewScreenController::wire(MultiViewPane &pane)
{
    MultiViewPane *target = &pane;
    pane.m_errorSub = connect(pane.m_engine.get(), &PlayerEngine::errorStream, target,
                              [target](const std::optional<PlayerError> &error) { target->setError(error); });
    pane.m_tickSub = connect(pane.m_engine.get(), &PlayerEngine::listenable, target, &MultiViewPane::ticked);
}

QCoro::Task<void> MultiViewScreenController::openPane(MultiViewPane &pane)
{
    if (!pane.m_engine || !pane.m_item)
        co_return;
    try {
        auto opening = pane.m_engine->open(paneRequest(*pane.m_item));
        co_await opening;
    } catch (const std::exception &e) {
        qCDebug(lcPlayer).noquote() << QStringLiteral("MULTIVIEW open failed: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

QCoro::Task<void> MultiViewScreenController::setVolumeQuietly(PlayerEngine &engine, double volume)
{
    try {
        auto setting = engine.setVolume(volume);
        co_await setting;
    } catch (...) {
    }
}

void MultiViewScreenController::setActive(int index)
{
    if (!m_started)
        return;
    // Index 1 means the right pane and any other value the left, so 2 gives 0.
    m_active = index == 1 ? 1 : 0;
    qCDebug(lcPlayer).noquote() << QStringLiteral("MULTIVIEW sound on pane %1").arg(m_active);
    for (int i = 0; i < 2; ++i) {
        MultiViewPane &pane = *m_panes[i];
        pane.m_soundOn = i == m_active;
        Q_EMIT pane.changed();
        // The right pane has no engine until a channel is picked; its volume is then set by the
        // call at the end of addOrChangeBTask.
        if (pane.m_engine)
            detail::detachTask(setVolumeQuietly(*pane.m_engine, i == m_active ? 100 : 0), "multi-view volume");
    }
    Q_EMIT activeChanged();
}

void MultiViewScreenController::addOrChangeB()
{
    detail::detachTask(addOrChangeBTask(), "multi-view second channel");
}

void MultiViewScreenController::retry(int index)
{
    detail::detachTask(retryTask(index), "multi-view retry");
}

QCoro::Task<void> MultiViewScreenController::addOrChangeBTask()
{
    if (!m_started)
        co_return;
    const LifeCheck alive = m_life.check();
    std::optional<Playable> picked;
    try {
        const SecondChannelPicker pick = m_container->read(secondChannelPickerProvider);
        auto picking = pick(context(), *m_container, *m_playable, m_channels);
        picked = co_await picking;
    } catch (...) {
    }
    // A pick that ends with no channel and one that throws both leave picked empty and change
    // nothing. The life check is tested before any member is used.
    if (!alive || !picked)
        co_return;

    MultiViewPane &b = *right();
    if (!b.m_engine) {
        b.setEngine(tileEngine());
        wire(b);
    }
    // A new channel goes on the same engine without a stop first.
    b.m_item = std::move(picked);
    b.setError(std::nullopt);
    auto opening = openPane(b);
    co_await opening;
    if (!alive)
        co_return;
    // openPane swallows failures, so the sound moves to the right even when the open failed.
    setActive(1);
}

QCoro::Task<void> MultiViewScreenController::retryTask(int index)
{
    if (!m_started)
        co_return;
    MultiViewPane &pane = *this->pane(index);
    if (!pane.m_engine || !pane.m_item)
        co_return;
    const LifeCheck alive = m_life.check();
    pane.setError(std::nullopt);
    auto opening = openPane(pane);
    co_await opening;
    if (!alive || !pane.m_engine)
        co_return;
    // m_active is read after the open, as the sound may have moved meanwhile: retrying pane 0
    // while pane 1 sounds gives volume 0.
    const bool sounding = (index == 1 ? 1 : 0) == m_active;
    auto setting = setVolumeQuietly(*pane.m_engine, sounding ? 100 : 0);
    co_await setting;
}

} // namespace zv
