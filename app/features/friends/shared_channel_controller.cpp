/*
 * Backs the view of a channel that a friend shared, from the launch object it is given. Setting a
 * launch or attaching a container binds rebuild, which derives the playlist and favourite state
 * and feeds the programme line. Watching and toggling run as detached coroutines whose failures
 * end in the log. The toggle relies on the playlist id that the last rebuild stored.
 */
#include "features/friends/shared_channel_controller.h"

#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/player/player_routes.h"
#include "state/content_actions/item_actions.h"
#include "state/content_actions/playable_builders.h"
#include "state/state_spine.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSharedChannel, "zv.friends.sharedchannel")

namespace zv {

namespace {

// Used both to look up the favourite state and to toggle it; the two must agree, or the button
// would show one entry and change another.
const QString kSharedChannelKind = QStringLiteral("channel");

// The channel is taken by value so that it survives the suspension even if the launch goes away.
// The container is a bare pointer and must outlive the task.
QCoro::Task<void> sharedChannelPlay(QPointer<QObject> context, ProviderContainer *container, LiveChannel channel)
{
    auto building = buildLivePlayable(*container, channel);
    const std::optional<Playable> playable = co_await std::move(building);
    // The page may have closed while the stream was being resolved.
    if (!playable || !context)
        co_return;
    auto opening = openPlayer(context.data(), *container, *playable);
    co_await std::move(opening);
}

QCoro::Task<void> sharedChannelToggle(ProviderContainer *container, FavouriteToggle item)
{
    auto toggling = zv::toggleFavourite(*container, std::move(item));
    co_await std::move(toggling);
}

// Awaiting the task rethrows what it threw, so a std::exception becomes a warning here instead of
// leaving the detached coroutine.
QCoro::Task<void> sharedChannelLogged(QCoro::Task<void> work, const char *what)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        qCWarning(lcSharedChannel) << what << "failed:" << error.what();
    }
}

} // namespace

const Provider<Clock *> sharedChannelClockProvider =
    Provider<Clock *>([](Ref &) -> Clock * { return &systemClock(); }).named("sharedChannelClockProvider");

SharedChannelLaunch::SharedChannelLaunch(LiveChannel channel, std::optional<QString> sharedBy,
                                         std::optional<SharedProgramme> programme, QObject *parent)
    : QObject(parent), m_channel(std::move(channel)), m_sharedBy(std::move(sharedBy)), m_programme(std::move(programme))
{
}

SharedChannelController::SharedChannelController(QObject *parent)
    : ContainerBoundController(parent), m_line(new SharedProgrammeLineState(this))
{
}

SharedChannelController::~SharedChannelController() = default;

void SharedChannelController::setLaunch(SharedChannelLaunch *launch)
{
    if (m_launch == launch)
        return;
    // Handlers of launchChanged already see the new launch, but the favourite state still belongs
    // to the previous one until the rebinding below.
    m_launch = launch;
    Q_EMIT launchChanged();
    bindState();
}

void SharedChannelController::setView(QObject *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

QString SharedChannelController::channelName() const
{
    return m_launch ? m_launch->channel().name() : QString();
}

QVariantMap SharedChannelController::tileChannel() const
{
    return {{QStringLiteral("name"), channelName()}};
}

QString SharedChannelController::sharedBy() const
{
    // A missing sender and one made only of spaces both come out as an empty string.
    return m_launch ? m_launch->sharedBy().value_or(QString()).trimmed() : QString();
}

bool SharedChannelController::hasProgramme() const
{
    return m_launch && m_launch->programme().has_value();
}

void SharedChannelController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    bindState();
}

void SharedChannelController::bindState()
{
    // Does nothing until a container is attached; onAttached calls it again, so the launch and the
    // container may arrive in either order.
    if (m_ref && container())
        m_ref->bind([this] { rebuild(); });
}

void SharedChannelController::rebuild()
{
    // Without a launch these defaults stand, so clearing it also resets the stored playlist and
    // the favourite flag.
    QString playlistId;
    bool favourite = false;
    if (m_launch) {
        const LiveChannel &channel = m_launch->channel();
        const QString activeId = activePlaylistIdOf(m_ref->watch(activePlaylistProvider));
        const QString ownId = channel.playlistId().value_or(QString());
        // The channel's own playlist wins: own "a" with active "b" gives "a", and a missing or
        // empty own id gives "b".
        playlistId = ownId.isEmpty() ? activeId : ownId;
        const AsyncValue<bool> known = m_ref->watch(isFavouriteProvider(FavouriteRef{kSharedChannelKind, channel.streamId(), playlistId}));
        // While the answer has no value the channel counts as not a favourite.
        if (const bool *value = known.valueOrNull())
            favourite = *value;
        if (const std::optional<SharedProgramme> &programme = m_launch->programme()) {
            Clock *clock = m_ref->read(sharedChannelClockProvider);
            // Whole seconds, rounded down: 1999 ms gives 1. The clock is read and not watched, so
            // the line gets the time of this rebuild.
            const qint64 nowSecs = clock->nowMs() / 1000;
            m_line->show(programme->title, programme->start, programme->end, nowSecs);
        }
    }
    // The playlist id is compared too, since it can change while the flag stays the same and the
    // toggle needs the current one.
    if (m_favouritePlaylistId == playlistId && m_favourite == favourite)
        return;
    m_favouritePlaylistId = playlistId;
    m_favourite = favourite;
    Q_EMIT stateChanged();
}

void SharedChannelController::watch()
{
    detail::detachTask(sharedChannelLogged(watchNow(), "watch"), "shared channel watch");
}

void SharedChannelController::toggleFavourite()
{
    detail::detachTask(sharedChannelLogged(toggleFavouriteNow(), "favourite"), "shared channel favourite");
}

QCoro::Task<void> SharedChannelController::watchNow()
{
    ProviderContainer *own = container();
    if (!m_launch || !own)
        co_return;
    // The player opens from the view when one is set, otherwise from this controller. The QPointer
    // turns null if that object is destroyed, which sharedChannelPlay checks before opening.
    QPointer<QObject> context = m_view ? m_view.data() : static_cast<QObject *>(this);
    auto playing = sharedChannelPlay(context, own, m_launch->channel());
    co_await std::move(playing);
}

QCoro::Task<void> SharedChannelController::toggleFavouriteNow()
{
    ProviderContainer *own = container();
    if (!m_launch || !own)
        co_return;
    // This reference points into the launch, so everything needed is copied into the item before
    // the first suspension.
    const LiveChannel &channel = m_launch->channel();
    FavouriteToggle item;
    item.categoryId = channel.categoryId().value_or(QString());
    item.contentId = channel.streamId();
    item.contentType = kSharedChannelKind;
    item.imageUrl = channel.streamIcon().value_or(QString());
    // The same id the favourite state was watched under, so the toggle acts on the entry the user
    // sees.
    item.playlistId = m_favouritePlaylistId;
    item.title = channel.name();
    item.isAdult = channel.isAdult();
    auto toggling = sharedChannelToggle(own, std::move(item));
    co_await std::move(toggling);
}

} // namespace zv
