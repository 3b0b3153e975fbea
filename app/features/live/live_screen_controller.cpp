/*
 * Drives a live-TV tab: which body and mode show, what the category rail has selected, which
 * channel is previewed, and how taps, full-screen playback and recording share a playlist's line.
 * Provider listeners and rebuild bring outside changes in, and small setters signal when a value
 * changes. Slow work runs in coroutines that check after a wait whether the controller still lives
 * and is attached. Preview selections also carry a generation number, so a newer selection, a
 * recording or the full-screen player makes an older one stop.
 */
#include "features/live/live_screen_controller.h"

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/shell/decoder_barrier.h"
#include "core/shell/device_tier.h"
#include "data/repositories/playlist_repository.h"
#include "core/i18n/text_placeholders.h"
#include "features/friends/friends_routes.h"
#include "features/guide/guide_routes.h"
#include "features/live/live_channel_column.h"
#include "features/live/live_context_sheets.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/live/live_preview_player.h"
#include "features/live/live_recording.h"
#include "features/live/live_selection.h"
#include "features/player/player_routes.h"
#include "player/live_handoff.h"
#include "state/active_content.h"
#include "state/content_actions/playable_builders.h"
#include "features/sync/sync_routes.h"
#include "state/friends_state.h"
#include "state/line_ledger.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/maker_service.h"
#include "state/playlist_health.h"
#include "state/playlist_style.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "widgets/playlist_screens.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QTimer>

#include <array>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcLiveScreen, "zv.live.screen")

const QString kLiveAddPlaylist = QStringLiteral("__add_playlist__");
const QString kLiveAddEpg = QStringLiteral("__add_epg__");
// The preview lets go of the line this long before the recorder opens its own connection.
constexpr std::chrono::milliseconds kRecordAfterPreview{600};
constexpr std::chrono::milliseconds kLiveSnackTime{4000};

QString liveScreenText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

QString liveModeName(int mode)
{
    // Indexed by the mode number, so the order must follow the modes' values. The names go into
    // log lines; a number outside 0 to 7 is logged as digits.
    static const std::array<const char *, 8> names{"allChannels", "recentlyWatched", "favourites", "recordings",
                                                   "reminders",   "guide",           "sharedWithMe", "sharedByMe"};
    return mode >= 0 && mode < int(names.size()) ? QString::fromLatin1(names[size_t(mode)]) : QString::number(mode);
}

// The rail entry, its label key and whether the mode shows the browser with that entry.
struct LiveModeEntry
{
    QString id;
    QString labelKey;
};
// The three modes listed here have a rail entry. For the others the answer is none, and callers
// then leave the rail as it is.
std::optional<LiveModeEntry> liveModeEntry(int mode)
{
    switch (mode) {
    case LiveScreenController::Reminders:
        return LiveModeEntry{liveRemindersSel, QStringLiteral("reminders")};
    case LiveScreenController::SharedWithMe:
        return LiveModeEntry{liveSharedWithMeSel, QStringLiteral("shared_with_me")};
    case LiveScreenController::SharedByMe:
        return LiveModeEntry{liveSharedByMeSel, QStringLiteral("shared_by_me")};
    default:
        return std::nullopt;
    }
}

QColor livePaletteColour(int index)
{
    // An index outside the palette takes the nearest end: -1 gives the first colour, a number past
    // the end the last. The palette must hold at least one colour, or the upper bound would fall
    // below the lower one.
    const int at = std::clamp(index, 0, int(playlistPalette.size()) - 1);
    return QColor::fromRgba(playlistPalette[size_t(at)]);
}

// The back interceptor the tab puts in liveBackInterceptorProvider, recognisable on the way out.
struct LiveScreenBack
{
    // Becomes null when the controller is destroyed; from then on the interceptor answers false.
    QPointer<LiveScreenController> owner;
    bool operator()() const { return owner && owner->handleShellBack(); }
};

} // namespace

const Provider<LiveDeviceKind> liveDeviceKindProvider = Provider<LiveDeviceKind>([](Ref &) {
                                                            return LiveDeviceKind{DeviceTier::tvBox(), DeviceTier::isLowRam()};
                                                        }).named("liveDeviceKindProvider");

struct LiveScreenController::Private
{
    // Created in onAttached. It is null before that, which rebind takes as nothing to do.
    std::unique_ptr<ViewRef> ref;
    // The system clock until onAttached puts the container's clock here. The pointer does not own
    // it.
    Clock *clock = &systemClock();
    // A destroyed route reads as null here, which lets resolveRoute look for a new one.
    QPointer<NavRoute> route;
    // Kept by rebuildHeader so that picking the playlist that is already active does nothing.
    std::optional<QString> activePlaylistId;
    // Set once and not cleared again, so the low-memory start category is tried one time per
    // controller.
    bool startCategoryScheduled = false;
};

LiveScreenController::LiveScreenController(QObject *parent)
    : ContainerBoundController(parent), d(std::make_unique<Private>()), m_railSelectionLabel(liveScreenText(QStringLiteral("all")))
{
    // What the shared bodies show follows the mode, the width and the rail.
    connect(this, &LiveScreenController::modeChanged, this, &LiveScreenController::sharedChanged);
    connect(this, &LiveScreenController::bodyWidthChanged, this, &LiveScreenController::sharedChanged);
    connect(this, &LiveScreenController::railSelectionChanged, this, &LiveScreenController::sharedChanged);
}

LiveScreenController::~LiveScreenController()
{
    // Ended first, so pending timers and coroutines that hold a LifeCheck see the controller as
    // gone before its parts are taken down.
    m_life.reset();
    appRouteObserver().unsubscribe(this);
    if (ProviderContainer *state = container(); state && !state->isDisposed()) {
        try {
            const std::function<bool()> installed = state->read(liveBackInterceptorProvider);
            // Another controller may have installed its own interceptor since. The entry is
            // cleared when it belongs to this controller or when its owner no longer exists, and
            // is left in place otherwise.
            if (const LiveScreenBack *back = installed.target<LiveScreenBack>(); back && (!back->owner || back->owner == this))
                state->set(liveBackInterceptorProvider, std::function<bool()>());
        } catch (const std::exception &) {
            // The scope is on its way out; nothing is left to tidy.
        }
    }
    // The listeners go here, while the members their callbacks use still exist.
    d->ref.reset();
}

// ---- inputs ----

void LiveScreenController::setBodyWidth(qreal width)
{
    // qFuzzyCompare measures the gap against the smaller value, so nothing but 0 itself would
    // match 0. Adding one to both sides lets 0 and 1e-14 count as the same width.
    if (qFuzzyCompare(m_bodyWidth + 1, width + 1))
        return;
    // Read before the width changes, so that the step from narrow to wide schedules the mode's
    // rail entry and a change within the wide layout leaves the rail alone.
    const bool wasWide = wide();
    m_bodyWidth = width;
    Q_EMIT bodyWidthChanged();
    if (wide() && !wasWide)
        scheduleModeRailEntry();
}

void LiveScreenController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
    resolveRoute();
}

void LiveScreenController::setRoute(NavRoute *route)
{
    // Unsubscribing first keeps the controller on one route at a time; a null route leaves it
    // following none.
    appRouteObserver().unsubscribe(this);
    d->route = route;
    if (route)
        appRouteObserver().subscribe(route, this);
}

// Finds the page's route from the view, or from a parent item when no view is set. It is tried at
// attach, when the view is set and one turn after attach, because the item may not be part of a
// page at first. Once a route is known, further calls do nothing.
void LiveScreenController::resolveRoute()
{
    if (d->route)
        return;
    QQuickItem *item = m_view ? m_view.data() : qobject_cast<QQuickItem *>(parent());
    if (!item)
        return;
    if (Navigator *nav = Navigator::rootNavigator())
        if (NavRoute *route = nav->routeOf(item))
            setRoute(route);
}

// The context handed to pages, sheets and dialogs: the view, else a parent item, else the
// controller itself, so callers do not have to deal with null.
QObject *LiveScreenController::callingView()
{
    if (m_view)
        return m_view;
    if (auto *item = qobject_cast<QQuickItem *>(parent()))
        return item;
    return this;
}

// ---- derived values ----

QString LiveScreenController::railLabel() const
{
    if (!m_railSelection)
        return liveScreenText(QStringLiteral("all"));
    // The entries tested below are translated on each read and so follow the current language.
    // Other selections, such as categories and groups, answer the label stored when they were
    // chosen.
    const QString &id = *m_railSelection;
    if (id == liveFavouritesSel)
        return liveScreenText(QStringLiteral("favourites"));
    if (id == liveRecentSel)
        return liveScreenText(QStringLiteral("recently_watched"));
    if (id == liveCatchupSel)
        return liveScreenText(QStringLiteral("catch_up_tv"));
    if (id == liveRemindersSel)
        return liveScreenText(QStringLiteral("reminders"));
    return m_railSelectionLabel;
}

bool LiveScreenController::showFavouritesBar() const
{
    // An empty optional compares unequal to any id, so the rail's All needs no check of its own
    // here.
    return m_railSelection == liveFavouritesSel || isGroupSel(m_railSelection);
}

bool LiveScreenController::showRecentsBar() const
{
    return m_railSelection == liveRecentSel;
}

QString LiveScreenController::groupEntryId() const
{
    return isGroupSel(m_railSelection) ? *m_railSelection : QString();
}

bool LiveScreenController::middleIsReminders() const
{
    return m_railSelection == liveRemindersSel;
}

namespace {

// Each shared channel's friend, named in the translated line of `key`; only its first "%s"
// is filled, so a friend called "%s" stays as typed.
QVariantMap liveShareAttributions(const QHash<QString, QString> &names, const QString &key)
{
    const QString line = liveScreenText(key);
    QVariantMap lines;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        lines.insert(it.key(), fillPlaceholder(line, QStringLiteral("%s"), it.value(), Occurrences::First));
    return lines;
}

} // namespace

bool LiveScreenController::showSharedToggle() const
{
    // Without a container the device counts as no TV, so the toggle shows.
    return !(container() && container()->read(liveDeviceKindProvider).tv);
}

// True in two cases: the sent side chosen inside SharedWithMe, at any width, and either shared
// mode on the narrow layout. On the wide layout SharedByMe and the received side are shown through
// their rail entry instead, which scheduleModeRailEntry selects.
bool LiveScreenController::sharedListBody() const
{
    if (m_mode == SharedWithMe && m_showSentShares && showSharedToggle())
        return true;
    return !wide() && (m_mode == SharedWithMe || m_mode == SharedByMe);
}

// SharedByMe is the sent side by itself. In SharedWithMe the stored choice counts only where the
// toggle is offered, so on a TV it has no effect.
bool LiveScreenController::sharedSentSide() const
{
    return m_mode == SharedByMe || (m_mode == SharedWithMe && m_showSentShares && showSharedToggle());
}

QString LiveScreenController::sharedEntryId() const
{
    return sharedSentSide() ? liveSharedByMeSel : liveSharedWithMeSel;
}

QString LiveScreenController::sharedEntryLabel() const
{
    return liveScreenText(sharedEntryId() == liveSharedByMeSel ? QStringLiteral("shared_by_me") : QStringLiteral("shared_with_me"));
}

QVariantMap LiveScreenController::sharedBodyAttributions() const
{
    if (sharedEntryId() == liveSharedByMeSel)
        return liveShareAttributions(m_shareRecipients, QStringLiteral("shared_to"));
    return liveShareAttributions(m_shareSenders, QStringLiteral("shared_by"));
}

QVariantMap LiveScreenController::columnAttributions() const
{
    if (m_railSelection == liveSharedWithMeSel)
        return liveShareAttributions(m_shareSenders, QStringLiteral("shared_by"));
    // The portrait layout names only senders.
    if (m_railSelection == liveSharedByMeSel && wide())
        return liveShareAttributions(m_shareRecipients, QStringLiteral("shared_with"));
    return {};
}

void LiveScreenController::chooseSharedSide(bool sent)
{
    setUserInteracted(true);
    const bool sideChanged = m_showSentShares != sent;
    m_showSentShares = sent;
    // Coming from another mode, this also enters SharedWithMe and remembers the mode that Back
    // returns to.
    if (m_mode != SharedWithMe) {
        m_prevMode = m_mode;
        setMode(SharedWithMe);
        scheduleModeRailEntry();
    }
    // A mode change raises sharedChanged through the constructor's connection. This one covers a
    // change of side while the mode stays the same.
    if (sideChanged)
        Q_EMIT sharedChanged();
}

QVariant LiveScreenController::selectedChannel() const
{
    return m_selectedChannel ? liveChannelVariant(*m_selectedChannel) : QVariant();
}

QVariant LiveScreenController::browseHighlight() const
{
    return m_browseHighlight ? liveChannelVariant(*m_browseHighlight) : QVariant();
}

// ---- state changes ----

void LiveScreenController::setMode(int mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void LiveScreenController::setRail(std::optional<QString> id, const QString &label)
{
    // An empty id means All, just as a missing one does.
    if (id && id->isEmpty())
        id.reset();
    // Both parts are compared because a renamed group keeps its id and still has to reach the view
    // with its new label.
    if (m_railSelection == id && m_railSelectionLabel == label)
        return;
    m_railSelection = std::move(id);
    m_railSelectionLabel = label;
    Q_EMIT railSelectionChanged();
}

void LiveScreenController::setRailToAll()
{
    setRail(std::nullopt, liveScreenText(QStringLiteral("all")));
}

void LiveScreenController::setUserInteracted(bool value)
{
    if (m_userInteracted == value)
        return;
    m_userInteracted = value;
    Q_EMIT userInteractedChanged();
}

void LiveScreenController::setCovered(bool value)
{
    if (m_coveredByRoute == value)
        return;
    m_coveredByRoute = value;
    Q_EMIT coveredByRouteChanged();
}

void LiveScreenController::setPreviewUrl(std::optional<QString> url)
{
    // An empty address counts as no preview, so the tests for a running preview need to look at
    // the optional alone.
    if (url && url->isEmpty())
        url.reset();
    if (m_previewUrl == url)
        return;
    m_previewUrl = std::move(url);
    Q_EMIT previewUrlChanged();
}

void LiveScreenController::setRefused(std::optional<QString> identity)
{
    if (m_refusedIdentity == identity)
        return;
    m_refusedIdentity = std::move(identity);
    Q_EMIT refusedIdentityChanged();
}

void LiveScreenController::setBrowse(std::optional<LiveChannel> channel)
{
    // Signals for each channel it is given, even the same one again; clearing a highlight that is
    // already clear stays silent.
    if (!m_browseHighlight && !channel)
        return;
    m_browseHighlight = std::move(channel);
    Q_EMIT browseHighlightChanged();
}

void LiveScreenController::highlight(const LiveChannel &channel)
{
    // Worked out before the members are overwritten. The channel is compared as well as its
    // identity, so changed details under the same identity still reach the view.
    const bool same = m_selectedChannel && *m_selectedChannel == channel && m_selectedIdentity == channel.identity();
    m_selectedIdentity = channel.identity();
    m_selectedChannel = channel;
    if (!same)
        Q_EMIT selectionChanged();
    // The address may belong to the channel selected before, so it is cleared at once, also when
    // the same channel is selected again. selectForPreview sets a new one later if there is
    // something to play.
    setPreviewUrl(std::nullopt);
}

// Puts every preview selection under way out of date: selectForPreview keeps the number it was
// given and stops once the current one differs. Calling this without starting a selection, as
// recording and full-screen playback do, is therefore enough to cancel one.
int LiveScreenController::nextPreviewGeneration()
{
    ++m_previewGeneration;
    Q_EMIT previewGenerationChanged();
    return m_previewGeneration;
}

void LiveScreenController::stopPreview()
{
    // Without an address there is no preview to end, so the decoder barrier is told of a disposal
    // only when a preview was really dropped.
    if (!m_previewUrl)
        return;
    setPreviewUrl(std::nullopt);
    DecoderBarrier::markDecoderDisposed(*d->clock);
}

void LiveScreenController::setBody(int body)
{
    if (m_body == body)
        return;
    m_body = body;
    Q_EMIT bodyChanged();
}

// ---- building ----

void LiveScreenController::onAttached(ProviderContainer &container)
{
    d->ref = std::make_unique<ViewRef>(container);
    d->clock = container.read(liveClockProvider);
    ViewRef &ref = *d->ref;

    // With no earlier value, an active tab counts as just activated.
    ref.listen(liveTabActiveProvider, [this](const bool *before, const bool &now) {
        if (now && !(before && *before))
            onTabActivated();
    });
    ref.listen(stopLivePreviewPulseProvider, [this](const int *, const int &) { stopPreview(); });
    ref.listen(restoreLivePreviewPulseProvider, [this](const int *, const int &) {
        // Passed as not automatic, so the channel goes through the question about taking over the
        // line instead of giving way quietly.
        if (m_selectedChannel && !m_previewUrl)
            selectForPreviewDetached(*m_selectedChannel, false);
    });
    ref.listen(livePreviewChannelRequestProvider, [this](const std::optional<QString> *, const std::optional<QString> &request) {
        if (request && !request->isEmpty())
            landOnRequestedChannel();
    });
    ref.listen(activeRecordingsProvider, [this](const QList<ActiveRecording> *before, const QList<ActiveRecording> &now) {
        pcOnRecordingsChanged(before, now);
    });
    ref.listen(mediaGroupsProvider(QStringLiteral("channel")),
               [this](const AsyncValue<QList<MediaGroup>> *, const AsyncValue<QList<MediaGroup>> &groups) {
                   onChannelGroupsChanged(groups);
               });
    rebind();
    resolveRoute();

    // After the first frame: the recordings the recorder is capturing are re-attached, Back is
    // taken over, and a channel another screen asked for meanwhile is landed on.
    const LifeCheck alive = m_life.check();
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive || !d->ref)
            return;
        // The view may have been placed in its page since the attach, so the route is looked for
        // again.
        resolveRoute();
        ProviderContainer *state = this->container();
        if (!state)
            return;
        // Must be set before the rebind at the end of this block: rebuild holds back the landing
        // on recent channels until it is true.
        m_recordingRestored = true;
        detail::detachTask(restoreActiveRecording(*state, true), "re-attaching recordings");
        state->set(liveBackInterceptorProvider, std::function<bool()>(LiveScreenBack{this}));
        landOnRequestedChannel();
        if (state->read(liveDeviceKindProvider).tv)
            Q_EMIT focusNodeRequested(QStringLiteral("liveChip0"));
        rebind();
    });
}

// Besides the first binding, this makes rebuild look again at conditions that are plain members
// and not watched, such as m_recentsLanded and m_userInteracted. Changing those alone does not run
// it.
void LiveScreenController::rebind()
{
    if (d->ref)
        d->ref->bind([this] { rebuild(); });
}

void LiveScreenController::rebuild()
{
    ViewRef &ref = *d->ref;

    // Which whole-tab view shows.
    const bool unusable = ref.watch(playlistUnusableProvider);
    const PlaylistHealth health = ref.watch(playlistHealthProvider);
    const AsyncValue<QList<LiveChannel>> all = ref.watch(liveChannelsProvider(QString()));
    // While the repository is loading the browser stays up. A load that ended without a
    // repository, failed ones included, shows the body for no live TV.
    const AsyncValue<std::shared_ptr<ContentRepository>> repo = ref.watch(contentRepoForActivePlaylistProvider);
    // A list that has no value yet counts as empty. An unreachable playlist then shows the problem
    // body, while one whose channels are already there keeps the browser.
    const bool allEmpty = !all.hasValue() || all.valueOrNull()->isEmpty();
    if (unusable || (health == PlaylistHealth::unreachable && allEmpty))
        setBody(PlaylistProblem);
    else if (!repo.isLoading() && !(repo.hasValue() && *repo.valueOrNull()))
        setBody(NoLiveTv);
    else
        setBody(Browser);

    rebuildHeader();

    // A low-memory device starts on one category rather than the whole list.
    if (!m_userInteracted && !m_railSelection && !d->startCategoryScheduled && ref.read(liveDeviceKindProvider).lowMemory) {
        const QList<Category> categories = ref.watch(liveCategoriesProvider).valueOr({});
        if (!categories.isEmpty()) {
            // Takes the first category whose name does not contain "radio" in any case: of Radio,
            // News and Sport it picks News. If all of them match, the first category is used.
            const auto notRadio = std::find_if(categories.begin(), categories.end(), [](const Category &category) {
                return !category.categoryName().toLower().contains(QStringLiteral("radio"));
            });
            const Category start = notRadio != categories.end() ? *notRadio : categories.first();
            // Set before the timer fires, so another rebuild in the meantime does not schedule a
            // second start.
            d->startCategoryScheduled = true;
            // Put off by one turn so that the rail's signals are not raised in the middle of a
            // rebuild. The conditions are tested again because the user may have chosen something
            // by then.
            QTimer::singleShot(0, this, [this, start, alive = m_life.check()] {
                if (alive && !m_userInteracted && !m_railSelection)
                    setRail(start.categoryId(), start.categoryName());
            });
        }
    }

    // The landing on this device's recent channels, once per arrival on the tab.
    if (!m_recentsLanded && !m_userInteracted && m_recordingRestored) {
        // Watched while the landing is still due. A list without a value leaves the flag down, so
        // a later rebuild tries again; an empty list uses the landing up without moving anything.
        const AsyncValue<QList<LiveChannel>> recents = ref.watch(ownRecentlyWatchedChannelsProvider);
        if (recents.hasValue()) {
            m_recentsLanded = true;
            if (!recents.valueOrNull()->isEmpty()) {
                // Copied, because the list may have changed by the time the timer fires.
                const LiveChannel newest = recents.valueOrNull()->first();
                const LifeCheck alive = m_life.check();
                QTimer::singleShot(0, this, [this, alive, newest] {
                    if (alive)
                        landOnRecents(newest);
                });
            }
        }
    }
}

void LiveScreenController::rebuildHeader()
{
    ViewRef &ref = *d->ref;
    const QList<Playlist> playlists = ref.watch(playlistsProvider).valueOr({});
    const AsyncValue<std::optional<Playlist>> activeValue = ref.watch(activePlaylistProvider);
    // A missing value and a value that holds no playlist both end as none. The header then shows
    // an empty name, the palette colour at index 0 and no icon.
    const std::optional<Playlist> active = activeValue.hasValue() ? *activeValue.valueOrNull() : std::nullopt;
    d->activePlaylistId = active ? std::optional(active->id) : std::nullopt;

    m_playlistCount = int(playlists.size());
    m_activePlaylistName = active ? active->name : QString();
    m_activePlaylistColour = livePaletteColour(active ? ref.watch(playlistColourIndexProvider(active->id)) : 0);
    m_activePlaylistIcon = active ? ref.watch(playlistIconProvider(active->id)).value_or(QString()) : QString();
    m_unseenShared = ref.watch(unseenSharedChannelsProvider);
    const QHash<QString, QString> senders = ref.watch(sharedChannelSendersProvider);
    const QHash<QString, QString> recipients = ref.watch(sentChannelRecipientsProvider);
    // Compared first because the header is rebuilt for many reasons, and sharedChanged makes the
    // shared bodies read their attributions again.
    if (senders != m_shareSenders || recipients != m_shareRecipients) {
        m_shareSenders = senders;
        m_shareRecipients = recipients;
        Q_EMIT sharedChanged();
    }

    QVariantList chips;
    chips.append(QVariantMap{{QStringLiteral("mode"), int(Reminders)},
                             {QStringLiteral("labelKey"), QStringLiteral("reminders")},
                             {QStringLiteral("icon"), QStringLiteral("notifications_active")},
                             {QStringLiteral("iconColour"), QString()},
                             {QStringLiteral("badge"), 0}});
    // This chip exists only where recording is possible, so positions shift: with it the shared
    // chip is third, without it second.
    if (ref.watch(canRecordProvider))
        chips.append(QVariantMap{{QStringLiteral("mode"), int(Recordings)},
                                 {QStringLiteral("labelKey"), QStringLiteral("recordings")},
                                 {QStringLiteral("icon"), QStringLiteral("fiber_manual_record")},
                                 {QStringLiteral("iconColour"), QStringLiteral("#e53935")},
                                 {QStringLiteral("badge"), 0}});
    chips.append(QVariantMap{{QStringLiteral("mode"), int(SharedWithMe)},
                             {QStringLiteral("labelKey"), QStringLiteral("shared")},
                             {QStringLiteral("icon"), QStringLiteral("swap_horiz")},
                             {QStringLiteral("iconColour"), QString()},
                             {QStringLiteral("badge"), m_unseenShared}});
    m_modeChips = chips;

    QVariantList rows;
    // Colour and icon are watched for each listed playlist, so a change of style on one that is
    // not active rebuilds the header too.
    for (const Playlist &playlist : playlists) {
        const bool isActive = active && active->id == playlist.id;
        rows.append(QVariantMap{
            {QStringLiteral("id"), playlist.id},
            {QStringLiteral("name"), playlist.name},
            {QStringLiteral("type"), playlist.type.toUpper()},
            {QStringLiteral("colour"), livePaletteColour(ref.watch(playlistColourIndexProvider(playlist.id)))},
            {QStringLiteral("icon"), ref.watch(playlistIconProvider(playlist.id)).value_or(QString())},
            {QStringLiteral("active"), isActive},
        });
    }
    m_pickerRows = rows;
    Q_EMIT headerChanged();
}

// ---- life of the tab ----

void LiveScreenController::didPushNext()
{
    setCovered(true);
}

void LiveScreenController::didPopNext()
{
    // The cover is lifted one turn later, so code that runs in the same turn as the pop still sees
    // the tab as covered.
    const LifeCheck alive = m_life.check();
    QTimer::singleShot(0, this, [this, alive] {
        if (alive)
            setCovered(false);
    });
}

void LiveScreenController::onTabActivated()
{
    // Coming back to a tab that lay under another page is not a fresh arrival: mode, rail and
    // selection stay as they were, and no landing follows.
    if (m_coveredByRoute) {
        setCovered(false);
        return;
    }
    setMode(AllChannels);
    // Arms the landing on recent channels again. It also needs m_userInteracted to be false, and
    // the rebind at the end lets rebuild act on both. The rail and the selected channel are not
    // reset here.
    m_recentsLanded = false;
    setUserInteracted(false);
    if (ProviderContainer *state = container(); state && state->read(liveDeviceKindProvider).tv) {
        const LifeCheck alive = m_life.check();
        QTimer::singleShot(0, this, [this, alive] {
            if (alive)
                Q_EMIT focusNodeRequested(QStringLiteral("liveChip0"));
        });
    }
    rebind();
}

void LiveScreenController::landOnRecents(LiveChannel channel)
{
    // The landing was scheduled a turn earlier; a choice the user has made since then wins.
    if (m_userInteracted || !container())
        return;
    setMode(AllChannels);
    setRail(liveRecentSel, liveScreenText(QStringLiteral("recently_watched")));
    highlight(channel);
    const LiveDeviceKind device = container()->read(liveDeviceKindProvider);
    if (device.tv) {
        const LifeCheck alive = m_life.check();
        QTimer::singleShot(0, this, [this, alive] {
            if (alive && container())
                pulse(*container(), liveRestoreCategoryFocusProvider);
        });
    }
    // The row is highlighted already; the preview follows separately, and a failure there leaves
    // the landing itself in place.
    autoPreviewLanded(std::move(channel), device.lowMemory).then([] {}, [](const std::exception &error) {
        qCWarning(lcLiveScreen) << "the landing preview failed:" << error.what();
    });
}

QCoro::Task<void> LiveScreenController::autoPreviewLanded(LiveChannel channel, bool lowMemory)
{
    const LifeCheck alive = m_life.check();
    const QString identity = channel.identity();
    // Tested after the waits below: the landing gives way as soon as the user acts or another
    // channel is selected. It captures by reference, which holds because the locals live in the
    // coroutine's frame.
    const auto stillLanded = [&] {
        return alive && container() && !m_userInteracted && m_selectedIdentity == identity;
    };
    auto resolving = container()->read(liveAutoPreviewProvider.notifier()).resolved();
    const bool autoPreview = co_await std::move(resolving);
    if (!autoPreview || !stillLanded())
        co_return;
    // A low-memory device waits until the previous decoder is released before the preview asks for
    // another one.
    if (lowMemory) {
        auto releasing = DecoderBarrier::awaitDecoderRelease(*d->clock);
        co_await std::move(releasing);
        if (!stillLanded())
            co_return;
    }
    // Automatic, so it gives up on a busy line without putting a question to a user who asked for
    // nothing.
    auto selecting = selectForPreview(channel, true);
    co_await std::move(selecting);
}

void LiveScreenController::landOnRequestedChannel()
{
    ProviderContainer *state = container();
    if (!state)
        return;
    const std::optional<QString> request = state->read(livePreviewChannelRequestProvider);
    if (!request || request->isEmpty())
        return;
    // Cleared before the work begins, so a request is served once. The listener sees this write as
    // well and skips it, because the request is then empty.
    state->set(livePreviewChannelRequestProvider, std::optional<QString>());
    const QString streamId = *request;
    const LifeCheck alive = m_life.check();
    QTimer::singleShot(0, this, [this, alive, streamId] {
        if (alive)
            landOnRequested(streamId).then([] {}, [](const std::exception &) {
                // A request that cannot be served is dropped.
            });
    });
}

QCoro::Task<void> LiveScreenController::landOnRequested(QString streamId)
{
    const LifeCheck alive = m_life.check();
    if (!container())
        co_return;
    // Waits for the channel list to load, since a request can arrive before the channels do.
    auto loading = container()->read(liveChannelsProvider(QString()).future());
    const QList<LiveChannel> all = co_await std::move(loading);
    if (!alive || !container())
        co_return;
    // The request carries a stream id and no playlist, so when two playlists use the same id the
    // first channel in the list is taken.
    const auto found = std::find_if(all.begin(), all.end(), [&](const LiveChannel &c) { return c.streamId() == streamId; });
    if (found == all.end())
        co_return;
    // Counts as the user's own choice. That keeps the landing on recent channels and the
    // low-memory start category from replacing the requested channel.
    setUserInteracted(true);
    setRail(liveRecentSel, liveScreenText(QStringLiteral("recently_watched")));
    auto selecting = selectForPreview(*found, false);
    co_await std::move(selecting);
}

void LiveScreenController::onChannelGroupsChanged(const AsyncValue<QList<MediaGroup>> &groups)
{
    // Without a value, as during a first load or after a failure, the chosen group is kept. Only a
    // list that is present and lacks the group sends the rail back to All; a group found under a
    // new name just updates the label.
    if (!isGroupSel(m_railSelection) || !groups.hasValue())
        return;
    const QString groupId = groupIdOf(*m_railSelection);
    for (const MediaGroup &group : *groups.valueOrNull()) {
        if (group.id != groupId)
            continue;
        if (group.name != m_railSelectionLabel)
            setRail(m_railSelection, group.name);
        return;
    }
    setRailToAll();
}

// ---- modes and the rail ----

void LiveScreenController::selectMode(int mode)
{
    qCInfo(lcLiveScreen).noquote() << "LIVEMODE select: " + liveModeName(m_mode) + " -> " + liveModeName(mode);
    // Choosing the current mode again does nothing, except that AllChannels with a rail entry
    // chosen goes back to All.
    if (mode == m_mode) {
        if (mode == AllChannels && m_railSelection) {
            setUserInteracted(true);
            setRailToAll();
        }
        return;
    }
    // The guide opens as a page over the tab and does not become the mode, so the mode below it is
    // unchanged when it closes.
    if (mode == Guide) {
        setUserInteracted(true);
        openGuideChip();
        return;
    }
    setUserInteracted(true);
    m_prevMode = m_mode;
    setMode(mode);
    if (mode == AllChannels) {
        setRailToAll();
        if (container() && container()->read(liveDeviceKindProvider).tv)
            QTimer::singleShot(0, this, [this, alive = m_life.check()] {
                // Two turns pass before the focus moves, and the rail is checked again at the end:
                // a category chosen in between keeps its own focus.
                QTimer::singleShot(0, this, [this, alive] {
                    if (alive && container() && !m_railSelection)
                        pulse(*container(), liveRestoreCategoryFocusProvider);
                });
            });
    }
    scheduleModeRailEntry();
}

void LiveScreenController::scheduleModeRailEntry()
{
    if (!liveModeEntry(m_mode) || !wide())
        return;
    const LifeCheck alive = m_life.check();
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive || !wide())
            return;
        // Read when the timer fires, not when it was scheduled. If the mode went from Reminders to
        // SharedWithMe in between, the rail gets the entry of SharedWithMe, and a mode without an
        // entry leaves it alone.
        const std::optional<LiveModeEntry> entry = liveModeEntry(m_mode);
        if (entry && m_railSelection != entry->id)
            setRail(entry->id, liveScreenText(entry->labelKey));
    });
}

void LiveScreenController::selectCategory(const QString &id, const QString &label)
{
    setBrowse(std::nullopt);
    setUserInteracted(true);
    setRail(id, label);
    // A choice other than the reminders entry brings the mode back to AllChannels and remembers
    // the old mode for Back. The reminders entry leaves the mode as it is.
    if (id != liveRemindersSel && m_mode != AllChannels) {
        m_prevMode = m_mode;
        setMode(AllChannels);
    }
    if (id != liveRemindersSel && container() && container()->read(liveDeviceKindProvider).tv) {
        // Taken from the member and not from the argument, because setRail turns an empty id into
        // none. The comparison two turns later drops the focus request when another entry was
        // chosen meanwhile.
        const std::optional<QString> chosen = m_railSelection;
        QTimer::singleShot(0, this, [this, chosen, alive = m_life.check()] {
            QTimer::singleShot(0, this, [this, chosen, alive] {
                if (alive && m_railSelection == chosen)
                    Q_EMIT focusNodeRequested(QStringLiteral("liveFirstChannel"));
            });
        });
    }
}

void LiveScreenController::openGuideChip()
{
    openGuide().then([] {}, [](const std::exception &error) { qCWarning(lcLiveScreen) << "the guide failed:" << error.what(); });
}

QCoro::Task<void> LiveScreenController::openGuide()
{
    if (!container())
        co_return;
    const LifeCheck alive = m_life.check();
    stopPreview();
    // Set here rather than left to didPushNext, so the tab counts as covered before the guide's
    // page exists.
    setCovered(true);
    auto guiding = openLiveGuideScreen(callingView());
    co_await std::move(guiding);
    // A guide that never pushed a page leaves nothing to pop.
    if (alive && (!d->route || d->route->isCurrent()))
        setCovered(false);
}

bool LiveScreenController::handleShellBack()
{
    // False means that Back was not used here: in AllChannels, or without a container, there is no
    // mode to leave.
    if (!container() || m_mode == AllChannels)
        return false;
    // One step is remembered. Going from AllChannels to Reminders to SharedWithMe, the first Back
    // returns to Reminders and the next, with nothing remembered, to AllChannels.
    const int target = m_prevMode.value_or(AllChannels);
    qCInfo(lcLiveScreen).noquote() << "LIVEMODE back: " + liveModeName(m_mode) + " -> " + liveModeName(target);
    setUserInteracted(true);
    m_prevMode.reset();
    if (target == Guide) {
        m_guideCategoryId.reset();
        m_guideCategoryName.clear();
        m_guideCategoryChosen = false;
    }
    setMode(target);
    return true;
}

void LiveScreenController::restoreChannelFocus()
{
    if (container())
        pulse(*container(), liveRestoreChannelFocusProvider);
}

void LiveScreenController::restoreCategoryFocus()
{
    if (container())
        pulse(*container(), liveRestoreCategoryFocusProvider);
}

// ---- channels ----

void LiveScreenController::browseChannel(const QVariant &channel)
{
    setBrowse(liveChannelOf(channel));
}

void LiveScreenController::clearBrowse()
{
    setBrowse(std::nullopt);
}

void LiveScreenController::tapChannel(const QVariant &channel, const QVariant &shownList, int index)
{
    const std::optional<LiveChannel> tapped = liveChannelOf(channel);
    if (!tapped)
        return;
    // The view does not wait for the tap to finish, so a failure ends in the log.
    tapChannelAsync(*tapped, liveChannelListOf(shownList), index).then([] {}, [](const std::exception &error) {
        qCWarning(lcLiveScreen) << "a channel tap failed:" << error.what();
    });
}

void LiveScreenController::goFullscreen(const QVariant &channels, int index)
{
    goFullscreenAsync(liveChannelListOf(channels), index).then([] {}, [](const std::exception &error) {
        qCWarning(lcLiveScreen) << "the full-screen player failed:" << error.what();
    });
}

// For callers that cannot wait: listeners and timers. A failure is logged and does not reach them.
void LiveScreenController::selectForPreviewDetached(LiveChannel channel, bool automatic)
{
    selectForPreview(std::move(channel), automatic).then([] {}, [](const std::exception &error) {
        qCWarning(lcLiveScreen) << "a preview selection failed:" << error.what();
    });
}

// Goes through the special cases in order: an unresolved share, the catch-up list, then a channel
// being recorded. Only after those is the line asked about, and a full line needs the user's
// consent. At the end a tap on the channel already selected opens the full-screen player, and a
// tap on another one previews it.
QCoro::Task<void> LiveScreenController::tapChannelAsync(LiveChannel channel, QList<LiveChannel> shownList, int index)
{
    ProviderContainer *state = container();
    if (!state)
        co_return;
    const LifeCheck alive = m_life.check();
    setUserInteracted(true);
    // A share that matched none of the user's channels is looked for again by its title.
    if (isUnresolvedShareId(channel.streamId())) {
        SharedItem share;
        share.id = 0;
        share.kind = QStringLiteral("channel");
        // The first 11 characters of the id are cut off and the rest serves as the title to look
        // for.
        share.title = channel.streamId().mid(11);
        share.seen = true;
        share.ts = 0;
        share.fromName = QString();
        share.fromCode = QString();
        auto opening = openSharedItem(callingView(), *state, std::move(share));
        co_await std::move(opening);
        co_return;
    }
    if (m_railSelection == liveCatchupSel) {
        auto opening = openCatchupScreen(callingView(), channel);
        co_await std::move(opening);
        co_return;
    }
    // Needs a relay address to play from. A recording without one does not end the tap here; it
    // goes on to the question about the line.
    if (const std::optional<ActiveRecording> recording =
            readRecordingForChannel(*state, channel.streamId(), channel.name(), channel.playlistId());
        recording && recording->relayUrl) {
        auto playing = playFromRecording(channel, *recording);
        co_await std::move(playing);
        co_return;
    }

    auto asking = askLine(*state, channel.streamId(), channel.name(), channel.playlistId().value_or(QString()));
    const LineAnswer line = co_await std::move(asking);
    if (!alive || !container())
        co_return;
    if (!line.free) {
        const QString body = liveScreenText(QStringLiteral("recording_in_progress_body")) + QStringLiteral(" \"") + line.names() +
                             QStringLiteral("\".");
        auto confirming = state->read(lineLimitDialogProvider)(callingView(), liveScreenText(QStringLiteral("recording_in_progress_title")), body);
        const bool accepted = co_await std::move(confirming);
        // The dialog can stay open for as long as the user likes, so the controller may be gone or
        // detached when the answer comes.
        if (!accepted || !alive || !container())
            co_return;
        // Consent stops the one recording that the line's first recording use names, and only if
        // it is still running. Otherwise nothing is stopped and the tap simply goes on.
        if (const std::optional<LineUse> first = line.firstRecording(); first && first->recordingId) {
            std::optional<ActiveRecording> running;
            for (const ActiveRecording &r : state->read(activeRecordingsProvider))
                if (r.id == *first->recordingId)
                    running = r;
            if (running) {
                auto stopping = stopRecordNow(*state, running);
                co_await std::move(stopping);
                if (!alive || !container())
                    co_return;
            }
        }
    }

    if (m_selectedIdentity == channel.identity()) {
        auto opening = goFullscreenAsync(std::move(shownList), index);
        co_await std::move(opening);
    } else {
        auto selecting = selectForPreview(std::move(channel), false);
        co_await std::move(selecting);
    }
}

// Selects a channel and works out what its preview plays, if anything. A selection by the user
// highlights the row at once and may ask to take the line over; an automatic one first makes sure
// the line is not in use and otherwise gives up without touching the selection. After each wait
// the result is dropped if a newer generation has begun.
QCoro::Task<void> LiveScreenController::selectForPreview(LiveChannel channel, bool automatic)
{
    ProviderContainer *state = container();
    if (!state)
        co_return;
    const LifeCheck alive = m_life.check();
    const QString playlistId = channel.playlistId().value_or(QString()).trimmed();
    const QString identity = channel.identity();

    // Tested before a new generation is taken, so an automatic attempt that ends here does not
    // cancel a selection under way.
    if (automatic && lineHeldByAnotherRoom(*state, playlistId))
        co_return;
    const int generation = nextPreviewGeneration();
    setRefused(std::nullopt);
    const auto current = [&] { return alive && container() && generation == m_previewGeneration; };

    if (automatic) {
        const std::shared_ptr<ZelvonetRepository> service = state->read(zelvonetRepositoryProvider);
        auto asking = service->lineBusy(LineBusyQuery{playlistId, true, false});
        const LineBusyAnswer busy = co_await std::move(asking);
        if (!current())
            co_return;
        // Nothing has been highlighted yet, so the earlier selection and its address stay.
        if (busy.busy) {
            qCInfo(lcLiveScreen).noquote() << QStringLiteral("AUTOPLAY held — another device is on this line");
            co_return;
        }
    }

    std::optional<qint64> freeAt;
    if (!automatic) {
        // Highlighted before the question, so the row already shows as selected while it is asked.
        // Refusing leaves the row selected without a preview.
        highlight(channel);
        // When a stream is parked for this very channel, as it can be after the full-screen
        // player, the question about taking over the line is skipped.
        if (!LiveHandoff::isParkedFor(channel.streamId(), channel.playlistId())) {
            PendingLineCheck check = startLineCheck(*state, playlistId);
            auto confirming = confirmTakeOverLine(callingView(), *state, playlistId, check);
            const bool confirmed = co_await std::move(confirming);
            if (!current())
                co_return;
            if (!confirmed) {
                // The highlight has cleared the address, so the line use recorded for the earlier
                // preview is withdrawn too.
                state->set(previewLineUseProvider, std::optional<LineUse>());
                co_return;
            }
            freeAt = check.freeAnsweredAtMicros();
        }
    } else {
        highlight(channel);
    }

    auto asking = askLine(*state, channel.streamId(), channel.name(), playlistId);
    const LineAnswer line = co_await std::move(asking);
    // landOnRecents changes the selection without taking a generation, so the identity is compared
    // as well as the number.
    if (!current() || m_selectedIdentity != identity)
        co_return;
    // A relay address is previewed directly, whether or not the line is free, and no new preview
    // use of the line is recorded for it.
    if (line.relayUrl) {
        setPreviewUrl(line.relayUrl);
        co_return;
    }
    if (!line.free) {
        state->set(previewLineUseProvider, std::optional<LineUse>());
        // Kept by identity. pcOnRecordingsChanged reads the mark and tries the channel again when
        // a recording ends.
        setRefused(identity);
        co_return;
    }
    auto building = buildLivePlayable(*state, channel);
    const std::optional<Playable> playable = co_await std::move(building);
    if (!current() || m_selectedIdentity != identity)
        co_return;
    // The time of the free answer is stored together with the address it goes with. An automatic
    // selection and one that skipped the question have no such time and store nothing.
    if (playable && freeAt)
        setLastFreeLineAnswer(FreeLineAnswer{*freeAt, playable->url});
    setPreviewUrl(playable ? std::optional(playable->url) : std::nullopt);
    // Stays empty when there is nothing to play, and setting it then withdraws the line use of the
    // earlier preview.
    std::optional<LineUse> use;
    if (playable)
        use = LineUse{playlistId, LineUser::preview, channel.name(), std::nullopt, std::nullopt, channel.streamId()};
    state->set(previewLineUseProvider, use);
    qCInfo(lcLiveScreen) << "preview of" << channel.name() << (playable ? "starts" : "has nothing to play");
}

QCoro::Task<void> LiveScreenController::goFullscreenAsync(QList<LiveChannel> channels, int index)
{
    ProviderContainer *state = container();
    if (!state || channels.isEmpty())
        co_return;
    const LifeCheck alive = m_life.check();
    // An index outside the list ends the call further down, before the running preview is touched.
    const bool addressed = index >= 0 && index < channels.size();
    if (addressed) {
        const LiveChannel &chosen = channels.at(index);
        if (const std::optional<ActiveRecording> recording =
                readRecordingForChannel(*state, chosen.streamId(), chosen.name(), chosen.playlistId());
            recording && recording->relayUrl) {
            auto playing = playFromRecording(chosen, *recording);
            co_await std::move(playing);
            co_return;
        }
    }
    if (!addressed)
        co_return;
    // Cancels a selection still under way, which could otherwise set a preview address again while
    // the player opens.
    nextPreviewGeneration();

    // No preview here can hand its engine over, so it goes before the player opens.
    stopPreview();
    auto releasing = previewEnginesReleased();
    co_await std::move(releasing);
    // One turn of the event loop: what "after the frame" means for logic without a window.
    auto turning = timerWait(std::chrono::milliseconds(0));
    co_await std::move(turning);
    if (!alive || !container())
        co_return;

    // The tab counts as covered from here, before the player's page is pushed.
    setCovered(true);
    PlayLiveListOptions options;
    options.sourceLabel = railLabel();
    // No selection is the rail's All, which the guide keys as all channels.
    options.sourceKey = m_railSelection.value_or(QString());
    options.handBack = true;
    auto playing = playLiveList(callingView(), *state, channels, index, std::move(options));
    co_await std::move(playing);
    if (!alive || !container())
        co_return;

    // Remembered so that the releases below let go of this parked stream and not of one parked
    // later. With no channel selected there is no preview to pass it to, so it is released right
    // away.
    const ParkedLive *parked = LiveHandoff::parked();
    if (!m_selectedIdentity) {
        LiveHandoff::releaseIfStill(parked);
        co_return;
    }
    // The channel opened is the starting point, the selected channel replaces it if it is in the
    // list, and a channel the user zapped to in the player wins over both. Opened on A with B
    // selected and left on C, the tab previews C.
    LiveChannel target = channels.at(index);
    for (const LiveChannel &channel : std::as_const(channels))
        if (channel.identity() == *m_selectedIdentity) {
            target = channel;
            break;
        }
    if (const std::optional<LiveChannel> zapped = zappedAwayTo(target, channels))
        target = *zapped;
    auto selecting = selectForPreview(target, false);
    co_await std::move(selecting);
    // The parked stream is kept for one more turn after the address is set, so a preview that
    // reacts to the address can still claim it. If it is still parked after that, it is released.
    auto settling = timerWait(std::chrono::milliseconds(0));
    co_await std::move(settling);
    LiveHandoff::releaseIfStill(parked);
    if (alive && container() && container()->read(liveDeviceKindProvider).tv)
        restoreRowAfterPlayer();
}

// Finds the channel the player ended on when that is not the one meant to be previewed. The answer
// is none when the player left no result, ended on the meant channel, or ended on a channel that
// is in neither list.
std::optional<LiveChannel> LiveScreenController::zappedAwayTo(const LiveChannel &meant, const QList<LiveChannel> &list)
{
    ProviderContainer *state = container();
    if (!state)
        return std::nullopt;
    const std::optional<Playable> result = state->read(livePlayerResultProvider)();
    if (!result || !result->contentId || result->contentId->isEmpty())
        return std::nullopt;
    const QString resultPlaylist = result->playlistId.value_or(QString()).trimmed();
    const auto same = [&](const LiveChannel &channel) {
        if (channel.streamId() != *result->contentId)
            return false;
        const QString own = channel.playlistId().value_or(QString()).trimmed();
        // A playlist id missing on either side still matches. Stream 5 of playlist p1 matches a
        // result of 5 without a playlist, but not a result of 5 from p2.
        return own.isEmpty() || resultPlaylist.isEmpty() || own == resultPlaylist;
    };
    if (same(meant))
        return std::nullopt;
    for (const LiveChannel &channel : list)
        if (same(channel))
            return channel;
    // The player may have left the list it was opened with, so the search goes on through all
    // channels. If they are not loaded, this finds nothing.
    const AsyncValue<QList<LiveChannel>> all = state->read(liveChannelsProvider(QString()));
    for (const LiveChannel &channel : all.valueOr({}))
        if (same(channel))
            return channel;
    return std::nullopt;
}

// Plays a channel through the relay of its running recording. The preview is cancelled and stopped
// first, and once the player closes the selected channel is previewed again.
QCoro::Task<void> LiveScreenController::playFromRecording(LiveChannel channel, ActiveRecording recording)
{
    ProviderContainer *state = container();
    if (!state || !recording.relayUrl)
        co_return;
    const LifeCheck alive = m_life.check();
    nextPreviewGeneration();
    stopPreview();
    setCovered(true);
    // Built for its address alone, which is passed along as the live alternative. Without one the
    // recording still plays.
    auto building = buildLivePlayable(*state, channel);
    const std::optional<Playable> live = co_await std::move(building);
    if (!alive || !container())
        co_return;
    Playable fromRecording;
    fromRecording.url = *recording.relayUrl;
    fromRecording.title = channel.name();
    fromRecording.kind = PlayKind::live;
    fromRecording.contentId = channel.streamId();
    OpenPlayerOptions options;
    if (live)
        options.recordingLiveUrl = live->url;
    const LivePlayerOpener opener = state->read(livePlayerOpenerProvider);
    auto playing = opener(callingView(), *state, fromRecording, options);
    co_await std::move(playing);
    // The preview that returns is of the selected channel, which need not be the one just watched.
    // With nothing selected there is none to bring back.
    if (!alive || !container() || !m_selectedChannel)
        co_return;
    auto selecting = selectForPreview(*m_selectedChannel, false);
    co_await std::move(selecting);
    if (alive && container() && container()->read(liveDeviceKindProvider).tv)
        restoreRowAfterPlayer();
}

void LiveScreenController::restoreRowAfterPlayer()
{
    const LifeCheck alive = m_life.check();
    QTimer::singleShot(0, this, [this, alive] {
        ProviderContainer *state = container();
        if (!alive || !state)
            return;
        // Written before the pulse, so that whoever reacts to the pulse already finds which row to
        // focus.
        state->set(restoreRowIdentityProvider, m_selectedIdentity);
        pulse(*state, liveRestoreChannelFocusProvider);
    });
}

// ---- the playlist picker ----

void LiveScreenController::pickerChosen(const QString &result)
{
    pickerChosenAsync(result).then([] {}, [](const std::exception &error) {
        qCWarning(lcLiveScreen) << "the playlist choice failed:" << error.what();
    });
}

QCoro::Task<void> LiveScreenController::pickerChosenAsync(QString result)
{
    ProviderContainer *state = container();
    if (!state || result.isEmpty())
        co_return;
    const LifeCheck alive = m_life.check();
    // Two reserved ids stand for actions; any other result is taken as a playlist id.
    if (result == kLiveAddPlaylist) {
        auto adding = openAddPlaylistPage(callingView(), *state);
        co_await std::move(adding);
        if (!alive || !container())
            co_return;
        setUserInteracted(true);
        setRailToAll();
        co_return;
    }
    if (result == kLiveAddEpg) {
        auto opening = openGuideSourcesPage(callingView());
        co_await std::move(opening);
        co_return;
    }
    if (result == d->activePlaylistId)
        co_return;
    const std::shared_ptr<PlaylistRepository> playlists = state->read(playlistRepositoryProvider);
    try {
        auto activating = playlists->setActive(result);
        co_await std::move(activating);
    } catch (const std::exception &error) {
        qCWarning(lcLiveScreen) << "could not make the playlist active:" << error.what();
        // A failed switch leaves the rail and the highlight as they were.
        co_return;
    }
    if (!alive || !container())
        co_return;
    // The highlight and the rail entry were chosen in the previous playlist, so both are dropped
    // after the switch.
    setBrowse(std::nullopt);
    setUserInteracted(true);
    setRailToAll();
}

void LiveScreenController::editPlaylist(const QString &playlistId)
{
    if (!container())
        return;
    // Looked up by id when the edit is asked for. A playlist removed since the picker was drawn
    // opens nothing.
    const QList<Playlist> playlists = container()->read(playlistsProvider).valueOr({});
    for (const Playlist &playlist : playlists) {
        if (playlist.id == playlistId) {
            detail::detachTask(showPlaylistEditDialog(callingView(), *container(), playlist), "playlist edit dialog");
            return;
        }
    }
}

void LiveScreenController::showChannelMenu(const QVariant &channel)
{
    if (const std::optional<LiveChannel> c = liveChannelOf(channel))
        showChannelContextMenu(callingView(), *c);
}

// ---- recording ----

void LiveScreenController::record(const QVariant &channel)
{
    const std::optional<LiveChannel> chosen = liveChannelOf(channel);
    if (!chosen)
        return;
    onRecord(*chosen).then([] {}, [](const std::exception &error) {
        qCWarning(lcLiveScreen) << "the record button failed:" << error.what();
    });
}

QCoro::Task<void> LiveScreenController::onRecord(LiveChannel channel)
{
    // A second press while an action runs is dropped, not queued. The flag also tells
    // pcOnRecordingsChanged to leave the preview to this action.
    if (m_recordActionRunning || !container())
        co_return;
    m_recordActionRunning = true;
    // Cleared however the action ends, before a failure reaches the caller.
    struct Running
    {
        LiveScreenController *owner;
        // Keeps the destructor from writing to a controller that was destroyed while the action
        // waited.
        LifeCheck alive;
        ~Running()
        {
            if (alive)
                owner->m_recordActionRunning = false;
        }
    } running{this, m_life.check()};
    auto acting = recordAction(std::move(channel));
    co_await std::move(acting);
}

// On a channel that is being recorded the button stops the recording and previews the channel
// again. Otherwise the steps run in a fixed order: ask the user, free a full line, check the
// storage, drop the preview, pause, start the recorder. A refusal at an early step leaves the
// later ones undone.
QCoro::Task<void> LiveScreenController::recordAction(LiveChannel channel)
{
    ProviderContainer *state = container();
    if (!state)
        co_return;
    const LifeCheck alive = m_life.check();
    const auto here = [&] { return alive && container(); };
    const QString name = channel.name();
    const std::optional<QString> playlistId = channel.playlistId();

    // The channel records: the button stops it and the preview comes back.
    if (const std::optional<ActiveRecording> running = readRecordingForChannel(*state, channel.streamId(), name, playlistId)) {
        auto stopping = stopRecordNow(*state, running);
        co_await std::move(stopping);
        if (!here())
            co_return;
        // A QCoro task runs from the moment it is called, so the selection is already under way
        // when the notice shows. Awaiting it afterwards keeps the notice from waiting for the
        // preview.
        auto selecting = selectForPreview(channel, false);
        liveSnack(liveRecordNotice(QStringLiteral("recording_stopped"), name));
        co_await std::move(selecting);
        co_return;
    }

    auto asking = askLine(*state, channel.streamId(), name, playlistId.value_or(QString()));
    const LineAnswer line = co_await std::move(asking);
    if (!here())
        co_return;
    if (line.free) {
        const RecordingTranslate translate = pcRecordingWording(&uiText);
        auto warning = recordingSpaceWarning(*state, translate);
        const std::optional<QString> spaceWarning = co_await std::move(warning);
        if (!here())
            co_return;
        // A space warning is added as a paragraph of its own and does not stop the user from going
        // on; the storage check further down can.
        QString body = recordConfirmBody(*state, translate, line.limit, playlistId);
        if (spaceWarning)
            body += QStringLiteral("\n\n") + *spaceWarning;
        auto confirming = confirmRecordAction(liveRecordConfirmTitle(name), body, uiText(QStringLiteral("record")));
        if (!co_await std::move(confirming))
            co_return;
    } else {
        auto confirming = confirmRecordAction(uiText(QStringLiteral("already_recording_title")), liveLineFullBody(line),
                                              uiText(QStringLiteral("record")));
        const bool confirmed = co_await std::move(confirming);
        if (!confirmed || !here())
            co_return;
        if (const std::optional<ActiveRecording> holder = liveLineHolder(line, state->read(activeRecordingsProvider))) {
            auto stopping = stopRecordNow(*state, holder);
            co_await std::move(stopping);
        } else {
            // The start is still tried after this, and its result decides what the user is told.
            qCInfo(lcLiveScreen) << "the line is held by a booking; nothing is stopped for" << name;
        }
    }
    if (!here())
        co_return;

    // Checked after the questions, because the space may have changed while they were open, and
    // before the preview is stopped, so that ending here leaves the preview running.
    auto checking = recordingStorageLow(*state);
    const bool low = co_await std::move(checking);
    if (!here())
        co_return;
    if (low) {
        liveSnack(uiText(recordingStorageKey(QStringLiteral("recording_no_space"))));
        co_return;
    }

    // The preview's connection closes before the recorder opens one; a selection under way
    // must not bring it back meanwhile.
    nextPreviewGeneration();
    stopPreview();
    auto pausing = d->clock->sleep(kRecordAfterPreview);
    co_await std::move(pausing);
    if (!here())
        co_return;

    auto starting = startRecordNow(*state, channel);
    const bool started = co_await std::move(starting);
    if (!here())
        co_return;
    qCInfo(lcLiveScreen) << "record-now of" << name << (started ? "started" : "failed");
    if (started) {
        liveSnack(liveRecordNotice(QStringLiteral("recording_started"), name));
        co_return;
    }
    // The preview was dropped for the recorder, so a failed start brings it back. The selection
    // begins before the notice and is awaited after it, as in the stop case.
    auto selecting = selectForPreview(channel, false);
    liveSnack(uiText(QStringLiteral("recording_failed")));
    co_await std::move(selecting);
}

QCoro::Task<bool> LiveScreenController::confirmRecordAction(QString title, QString body, QString actionLabel)
{
    ProviderContainer *state = container();
    if (!state)
        co_return false;
    const LifeCheck alive = m_life.check();
    auto asking = state->read(liveRecordConfirmProvider)(callingView(), std::move(title), std::move(body), std::move(actionLabel));
    const bool confirmed = co_await std::move(asking);
    // A yes that arrives after the controller is gone or detached counts as a no, so a caller may
    // go on with its members once this answers true.
    co_return confirmed && alive && container();
}

void LiveScreenController::liveSnack(const QString &text)
{
    ProviderContainer *state = container();
    if (!state)
        return;
    // The provider may hold an empty function, and then the notice is dropped.
    if (const PlayerSnack show = state->read(playerSnackProvider))
        show(callingView(), text, kLiveSnackTime);
}

// Brings the selected channel's preview back when a recording it depended on has ended. It gives
// up early if no recording ended, if nothing is selected, or if another recording of the same
// channel still runs.
void LiveScreenController::pcOnRecordingsChanged(const QList<ActiveRecording> *before, const QList<ActiveRecording> &now)
{
    const std::optional<QList<ActiveRecording>> previous = before ? std::optional(*before) : std::nullopt;
    if (!pcARecordingEnded(previous, now) || !m_selectedChannel || !m_selectedIdentity)
        return;
    const LiveChannel channel = *m_selectedChannel;
    const QString identity = channel.identity();
    if (identity != *m_selectedIdentity)
        return;
    const auto matchesChannel = [&](const ActiveRecording &recording) {
        return recording.matches(channel.streamId(), channel.name(), channel.playlistId());
    };
    if (std::any_of(now.begin(), now.end(), matchesChannel))
        return;

    // The preview depended on the recording in one of three ways: it played through the local
    // relay, it was refused because of the line, or nothing was playing and the recording that
    // went was of this very channel. In other cases it is left alone.
    const bool relayed = isLoopbackStreamUrl(m_previewUrl);
    const bool refused = m_refusedIdentity == identity;
    bool endedHere = false;
    if (!m_previewUrl && before) {
        for (const ActiveRecording &ended : *before) {
            // Gone means that the id was in the earlier list and is missing from the new one: from
            // ids 1 and 2 to id 2, recording 1 has gone.
            const bool gone = std::none_of(now.begin(), now.end(), [&](const ActiveRecording &r) { return r.id == ended.id; });
            if (gone && matchesChannel(ended))
                endedHere = true;
        }
    }
    if (!relayed && !refused && !endedHere)
        return;
    setRefused(std::nullopt);
    // A record action under way either previews the channel again itself or is about to use the
    // line for the recorder, so a selection started here would compete with it.
    if (m_recordActionRunning)
        return;

    if (m_view && m_view->window())
        m_view->window()->update();
    const LifeCheck alive = m_life.check();
    QTimer::singleShot(0, this, [this, alive, channel, identity, relayed] {
        if (!alive || !container() || m_selectedIdentity != identity)
            return;
        // The relay's address is of no use once its recording has ended, so it is cleared before
        // the new selection. It is tested again because another address may have been set since
        // the timer was started.
        if (relayed && isLoopbackStreamUrl(m_previewUrl))
            setPreviewUrl(std::nullopt);
        // Automatic, since the user did nothing: if another device has taken the line by now, the
        // preview stays away without asking.
        selectForPreviewDetached(channel, true);
    });
}

} // namespace zv
