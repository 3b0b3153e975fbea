/*
 * Runs the navigation shell: it picks the screen, keeps the selected tab and the providers derived
 * from it, routes keys and focus, polls in the background and queues the exit questions.
 * onAttached() makes the helpers, then the listeners and timers, and last binds rebuild(), which
 * chooses the screen from the playlist and home providers. Timers and posted work carry a
 * LifeCheck, since they may wake after the shell has gone. setLifecycle() stops the polls in the
 * background and restarts them on return.
 */
#include "features/shell/main_scaffold_controller.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/view_ref.h"
#include "core/shell/desktop_exit.h"
#include "core/shell/fullscreen_player.h"
#include "core/shell/recording_presence.h"
#include "features/home/home_routes.h"
#include "features/recordings/recordings_routes.h"
#include "features/shell/due_reminders.h"
#include "features/shell/recording_soon.h"
#include "features/shell/shell_banners.h"
#include "features/shell/shell_routes.h"
#include "state/account_library.h"
#include "state/active_content.h"
#include "state/catalogue_freshness.h"
#include "state/friends_state.h"
#include "state/heartbeat.h"
#include "state/live/live_signals.h"
#include "state/parental/adult_filter.h"
#include "state/sharing_placeholder.h"
#include "state/state_spine.h"
#include "state/update_check.h"
#include "widgets/dpad_focus.h"
#include "widgets/snack_host.h"

#include <QCoroSignal>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>

namespace zv {

const Provider<Clock *> shellClockProvider =
    Provider<Clock *>([](Ref &) -> Clock * { return &systemClock(); }).named("shellClockProvider");

namespace {

// The whole-program tests shorten the once-a-minute poll (ZV_SHELL_POLL_SECONDS, 1 to 59) so
// as not to wait up to a minute for a reminder; nothing else sets it.
std::chrono::milliseconds friendsPeriod()
{
    // Worked out on the first call and kept, so a later change of the variable has no effect. "5"
    // gives five seconds; "0", "60" or text that is no number gives kFriendsPeriod.
    static const std::chrono::milliseconds period = [] {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("ZV_SHELL_POLL_SECONDS", &ok);
        return ok && seconds >= 1 && seconds < 60 ? std::chrono::milliseconds(std::chrono::seconds(seconds))
                                                  : std::chrono::milliseconds(MainScaffoldController::kFriendsPeriod);
    }();
    return period;
}

struct TabInfo
{
    const char *key;
    const char *activity;
    bool needsPlaylist;
};

// Indexed by tab number, so the rows must stay in step with kHome, kLive, kMovies and kSeries.
constexpr TabInfo kTabs[MainScaffoldController::kTabCount] = {
    {"home", "Home", false},     {"live", "Live TV", true}, {"movies", "Movies", true}, {"series", "Series", true},
    {"radio", "Radio", false},   {"hub", "Hub", false},     {"search", "Search", true},
};

// Process-wide, not per shell: a new shell after a soft restart keeps them.
struct UpdateMemory
{
    std::optional<std::int64_t> lastCheckMs;
    QString lastAnnouncedVersion;
};

UpdateMemory &updateMemory()
{
    static UpdateMemory memory;
    return memory;
}

bool isNavKey(int key)
{
    // Key_Enter is the numpad's Enter, which is not a navigation key here.
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Select:
    case Qt::Key_Return:
        return true;
    default:
        return false;
    }
}

// The nearest vertically scrolling Flickable (ListView, GridView …) around `item`.
QQuickItem *nearestVerticalScroll(QQuickItem *item)
{
    // The search starts at the parent, so a focused Flickable is not taken as its own
    // surroundings. A null item or no match gives null.
    for (QQuickItem *at = item ? item->parentItem() : nullptr; at; at = at->parentItem()) {
        if (!at->inherits("QQuickFlickable"))
            continue;
        // A ListView has an orientation; a type without one yields an invalid value here and is
        // judged by its flick direction alone.
        const QVariant orientation = at->property("orientation");
        if (orientation.isValid() && orientation.toInt() == Qt::Horizontal)
            continue;
        // Flickable.HorizontalFlick
        if (at->property("flickableDirection").toInt() == 1)
            continue;
        return at;
    }
    return nullptr;
}

double scrollOffset(const QQuickItem *scroll)
{
    // The content origin of a ListView can move away from 0, so contentY alone does not give the
    // distance from the top. With originY at -120 and contentY at 80 the offset is 200.
    return scroll->property("contentY").toDouble() - scroll->property("originY").toDouble();
}

bool isScrolledAway(const QQuickItem *scroll)
{
    return scroll && scrollOffset(scroll) > 0;
}

void snapToTop(QQuickItem *scroll)
{
    if (!scroll)
        return;
    const double offset = scrollOffset(scroll);
    // At the top or above it there is nothing to do. NaN fails the comparison too, but is let
    // through so that the animation still runs.
    if (!(offset > 0) && !std::isnan(offset))
        return;
    // The scroller owns the animation, so it goes with the view if that is destroyed midway;
    // otherwise it deletes itself when it ends.
    auto *animation = new QPropertyAnimation(scroll, "contentY", scroll);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(scroll->property("originY").toDouble());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<bool> confirmThrough(QPointer<MainScaffoldController> shell)
{
    // With the shell gone there is nobody to ask, so the close goes ahead.
    if (!shell)
        co_return true;
    auto asking = shell->confirmPcExit();
    const bool close = co_await std::move(asking);
    co_return close;
}

} // namespace

// One question of the shell's dialog; answered once.
class DialogWait : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void answered(bool close);
};

struct MainScaffoldController::Dialog
{
    QString title;
    QString message;
    // What the question answers when the shell goes before the user does.
    bool answerWhenGone = false;
    // Shared, because askDialog() and the answer posted by the destructor each hold on to it after
    // the dialog has left the list.
    std::shared_ptr<DialogWait> wait = std::make_shared<DialogWait>();
};

MainScaffoldController::MainScaffoldController(QObject *parent)
    : ContainerBoundController(parent)
    , m_updater(new UpdateRunner(this))
    , m_exit([] { exitApp(); })
{
}

MainScaffoldController::~MainScaffoldController()
{
    // Ended before the helpers are torn down, so a continuation that runs during the teardown
    // already finds its check false.
    m_life.reset();
    m_banners.reset();
    m_reminders.reset();
    if (m_removeConfirm)
        m_removeConfirm();
    appRouteObserver().unsubscribe(this);
    // Waiting questions end after this turn, without touching the shell.
    for (const auto &dialog : std::as_const(m_dialogs)) {
        // The shell and its list are gone when the timer fires, so the lambda keeps its own share
        // of the wait and a copy of the answer. A pending home exit question is answered no, a
        // pending close question yes.
        const auto wait = dialog->wait;
        const bool answer = dialog->answerWhenGone;
        QTimer::singleShot(0, wait.get(), [wait, answer] { Q_EMIT wait->answered(answer); });
    }
}

QString MainScaffoldController::tabKey(int tab)
{
    // An index outside the table, such as -1 or kTabCount, gives an empty string here and in
    // activityLabel(), and false in needsPlaylist().
    return tab >= 0 && tab < kTabCount ? QString::fromLatin1(kTabs[tab].key) : QString();
}

QString MainScaffoldController::activityLabel(int tab)
{
    return tab >= 0 && tab < kTabCount ? QString::fromLatin1(kTabs[tab].activity) : QString();
}

bool MainScaffoldController::needsPlaylist(int tab)
{
    return tab >= 0 && tab < kTabCount && kTabs[tab].needsPlaylist;
}

void MainScaffoldController::componentComplete()
{
    ContainerBoundController::componentComplete();
    // navigator() looks up the root navigator on each read and stores nothing, so QML has to be
    // told to read it again.
    Q_EMIT navigatorChanged();
}

void MainScaffoldController::attach(ProviderContainer &container, Clock &clock)
{
    // Set before the base attaches, because onAttached() falls back to shellClockProvider when no
    // clock is there.
    m_clock = &clock;
    ContainerBoundController::attach(container);
}

void MainScaffoldController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    if (!m_clock)
        m_clock = m_ref->read(shellClockProvider);
    // Looked up at each call, since the view can be set or replaced after attachment. Until there
    // is one, the controller itself is the context.
    const auto popupContext = [this]() -> QObject * { return m_view ? static_cast<QObject *>(m_view.data()) : this; };
    m_reminders = std::make_unique<DueReminders>(container, *m_clock, popupContext);
    // Made second because it takes a reference to the reminders.
    m_recordingSoon = std::make_unique<RecordingSoon>(container, *m_clock, popupContext, *m_reminders);

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive:
            setLifecycle(Lifecycle::Resumed);
            break;
        case Qt::ApplicationInactive:
            setLifecycle(Lifecycle::Inactive);
            break;
        case Qt::ApplicationHidden:
            setLifecycle(Lifecycle::Hidden);
            break;
        case Qt::ApplicationSuspended:
            setLifecycle(Lifecycle::Paused);
            break;
        }
    });
    // Quitting takes the same path as going to the background, with the adult lock on top.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { setLifecycle(Lifecycle::Detached); });

    // The offer's texts are read in the interface's language.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &MainScaffoldController::pendingUpdateChanged,
            Qt::UniqueConnection);
    m_removeConfirm = DesktopExit::setConfirm([self = QPointer<MainScaffoldController>(this)] { return confirmThrough(self); });

    m_ref->listen(requestShellTabProvider, [this](const std::optional<int> *, const std::optional<int> &next) {
        if (!next)
            return;
        // The number is copied out first, since next is only a reference. The request is then
        // cleared so that asking for the same tab again counts as a change; the notice of the
        // cleared value ends at the test above.
        const int tab = *next;
        m_ref->set(requestShellTabProvider, std::optional<int>());
        afterFrame([this, tab] { selectTab(tab); });
    });
    // Fire::Immediately delivers the current count at attachment; a count equal to the stored one
    // sends no signal.
    m_ref->listen(incomingFriendRequestsProvider, [this](const int *, const int &count) {
        if (count == m_friendRequests)
            return;
        m_friendRequests = count;
        Q_EMIT friendRequestsChanged();
    }, Fire::Immediately);
    m_ref->listen(requestNavFocusProvider, [this](const int *, const int &) { afterFrame([this] { focusNavTab(); }); });
    m_ref->listen(homeExitTopPulseProvider, [this](const int *, const int &) { focusNavTab(); });
    m_ref->listen(yieldedLineToOtherDevicePulseProvider, [this](const int *, const int &) {
        if (m_tab == kLive)
            selectTab(kHome);
    });
    m_ref->listen(updateCheckProvider, [this](const AsyncValue<UpdateInfo> *, const AsyncValue<UpdateInfo> &next) {
        // Loading is ruled out first, so a value kept from an earlier check is not stamped as a
        // fresh one.
        const UpdateInfo *info = next.isLoading() ? nullptr : next.valueOrNull();
        if (!info)
            return;
        // Stamped only when a result has arrived. A failed check leaves the old time, so the next
        // poll may try again.
        updateMemory().lastCheckMs = m_clock->nowMs();
        if (!info->available || info->version == updateMemory().lastAnnouncedVersion)
            return;
        // Remembered when the delay starts, not when the offer is shown. Later checks that find
        // the same version then stay quiet, even after the user chose to wait.
        updateMemory().lastAnnouncedVersion = info->version;
        m_offering = *info;
        startTimer(m_offerTimer, kOfferDelay, false, &MainScaffoldController::offerUpdate);
    }, Fire::Immediately);

    m_banners = std::make_unique<ShellBanners>([this](const ShellBanner &banner) { notifyBanner(banner); });
    m_banners->attach(container);

    applyTabFlags();
    armSplashTimer();
    afterFrame([this] { detail::detachTask(evaluatePendingStandbyTest(m_ref->container()), "standby check"); });
    startPolls();
    // Bound last, so rebuild() works with the clock, listeners and splash timer already in place.
    m_ref->bind([this] { rebuild(); });
}

void MainScaffoldController::rebuild()
{
    const auto playlists = m_ref->watch(playlistsProvider);
    // The value is not used: watching it makes a change in the sync run this function again.
    m_ref->watch(subscriptionSyncProvider);
    const bool demo = m_ref->watch(demoModeProvider);
    // A list that has not loaded, or failed to, counts as empty.
    const bool noPlaylist = playlists.hasError() || !playlists.hasValue() || playlists.valueOrNull()->isEmpty();
    Screen screen = Screen::Shell;
    if (noPlaylist && !demo) {
        screen = Screen::AddPlaylist;
    } else {
        // Home readiness is watched only on this branch, so the add-playlist screen does not
        // depend on it.
        const auto home = m_ref->watch(homeReadyProvider);
        const bool loading = home.isLoading();
        // Only the step into loading rearms the limit. Rearming on each rerun during one load
        // would keep pushing the end of the splash away.
        if (loading && m_homeLoading != true)
            armSplashTimer();
        m_homeLoading = loading;
        if (home.hasValue() && !loading)
            m_homeReadyOnce = true;
        // Once home has been ready, or the limit has run out, a further load keeps the shell on
        // screen instead of going back to the splash.
        if (loading && !m_splashTimedOut && !m_homeReadyOnce)
            screen = Screen::Splash;
    }
    if (screen == m_screen)
        return;
    m_screen = screen;
    Q_EMIT screenChanged();
}

void MainScaffoldController::selectTab(int tab)
{
    if (!m_ref || tab < 0 || tab >= kTabCount)
        return;
    // The request is dropped and the current tab stays: while locked, Movies is refused but Radio
    // opens.
    if (needsPlaylist(tab) && m_ref->read(premiumLockedProvider))
        return;
    if (tab != kHome && m_ref->read(heroPreviewSlotProvider).has_value())
        m_ref->set(heroPreviewSlotProvider, std::optional<QString>());
    const bool changed = tab != m_tab;
    m_tab = tab;
    if (changed)
        Q_EMIT tabChanged();
    // Runs even if the tab did not change, which puts the tab's activity name back after something
    // else has set it.
    applyTabFlags();
}

void MainScaffoldController::applyTabFlags()
{
    if (!m_ref)
        return;
    // Live is the one flag that also depends on what lies above the shell: a page over it switches
    // the flag off though the tab stays selected.
    m_ref->set(liveTabActiveProvider, m_tab == kLive && !pageCoversShell());
    m_ref->set(moviesTabActiveProvider, m_tab == kMovies);
    m_ref->set(seriesTabActiveProvider, m_tab == kSeries);
    m_ref->set(currentActivityProvider, std::optional<QString>(activityLabel(m_tab)));
}

void MainScaffoldController::afterFrame(std::function<void()> work)
{
    const LifeCheck alive = m_life.check();
    // A zero timer runs the work after the events being handled now. With the shell as its
    // context, it is dropped if the shell is destroyed first.
    QTimer::singleShot(0, this, [alive, work = std::move(work)] {
        if (alive)
            work();
    });
}

void MainScaffoldController::armSplashTimer()
{
    m_splashTimedOut = false;
    startTimer(m_splashTimer, kSplashLimit, false, &MainScaffoldController::splashTimedOut);
}

void MainScaffoldController::splashTimedOut()
{
    m_splashTimedOut = true;
    // m_splashTimedOut is a plain member that does not trigger rebuild(), so the screen is
    // switched here directly.
    if (m_screen == Screen::Splash) {
        m_screen = Screen::Shell;
        Q_EMIT screenChanged();
    }
}

void MainScaffoldController::startTimer(TimerSlot &slot, std::chrono::milliseconds delay, bool repeat, Tick tick)
{
    // Raising the generation retires whatever run was using the slot: one started as generation 3
    // finds 4 when it wakes and returns without ticking. Starting a slot again therefore replaces
    // its timer.
    const quint64 generation = ++slot.generation;
    if (!m_clock)
        return;
    detail::detachTask(runTimer(this, m_life.check(), m_clock, &slot, generation, delay, repeat, tick), "shell timer");
}

QCoro::Task<void> MainScaffoldController::runTimer(QPointer<MainScaffoldController> self, LifeCheck alive, Clock *clock,
                                                   TimerSlot *slot, quint64 generation, std::chrono::milliseconds delay,
                                                   bool repeat, Tick tick)
{
    // The next sleep begins after the tick, so periods count from tick to tick. The loop's
    // condition is tested again at the end because the tick itself may have restarted the slot or
    // ended the shell.
    do {
        auto sleeping = clock->sleep(delay);
        co_await std::move(sleeping);
        // The order of the tests matters: the slot is part of the shell and may be read only once
        // both life checks have passed.
        if (!alive || !self || slot->generation != generation)
            co_return;
        (self.data()->*tick)();
    } while (repeat && alive && self && slot->generation == generation);
}

void MainScaffoldController::startPolls()
{
    startTimer(m_friendsPoll, friendsPeriod(), true, &MainScaffoldController::friendsTick);
    startTimer(m_cataloguePoll, kCataloguePeriod, true, &MainScaffoldController::catalogueTick);
    startTimer(m_updatePoll, kUpdatePeriod, true, &MainScaffoldController::updateTick);
}

void MainScaffoldController::friendsTick()
{
    m_ref->invalidate(friendsListProvider);
    m_ref->invalidate(shareInboxProvider);
    // The friends poll also drives the reminders and the recording warning, so a reminder can be
    // announced up to one period after it comes due.
    m_reminders->check();
    detail::detachTask(m_recordingSoon->armRecordingSoon(), "recording-soon warning");
}

void MainScaffoldController::catalogueTick()
{
    // The number itself carries no meaning; its change is what watchers react to.
    m_ref->set(catalogueRefreshTickProvider, m_ref->read(catalogueRefreshTickProvider) + 1);
}

void MainScaffoldController::updateTick()
{
    if (updateCheckIsDue(false))
        m_ref->invalidate(updateCheckProvider);
}

void MainScaffoldController::offerUpdate()
{
    if (!m_offering)
        return;
    // Taken out with the exchange, so another tick finds nothing left to offer.
    m_pendingUpdate = std::exchange(m_offering, std::nullopt);
    Q_EMIT pendingUpdateChanged();
}

QString MainScaffoldController::updateTitle() const
{
    if (!m_pendingUpdate)
        return QString();
    const QString title = uiText(QStringLiteral("update_available"));
    // For version "2.4" and the text "Update available" the title reads "Update available · 2.4";
    // an empty version leaves the text alone.
    return m_pendingUpdate->version.isEmpty() ? title : title + QStringLiteral(" · ") + m_pendingUpdate->version;
}

QString MainScaffoldController::updateBody() const
{
    if (!m_pendingUpdate)
        return QString();
    return m_pendingUpdate->releaseNotes.isEmpty() ? uiText(QStringLiteral("update_ready")) : m_pendingUpdate->releaseNotes;
}

void MainScaffoldController::updateLater()
{
    if (!m_pendingUpdate)
        return;
    m_pendingUpdate.reset();
    Q_EMIT pendingUpdateChanged();
}

void MainScaffoldController::updateNow()
{
    if (!m_pendingUpdate)
        return;
    // The offer is withdrawn and announced before the updater starts, so a second press finds
    // nothing to run.
    const UpdateInfo update = *std::exchange(m_pendingUpdate, std::nullopt);
    Q_EMIT pendingUpdateChanged();
    m_updater->run(update);
}

bool MainScaffoldController::updateCheckIsDue(bool strictlyOlder) const
{
    const auto &last = updateMemory().lastCheckMs;
    if (!last)
        return true;
    // An age of exactly one period is due for the poll, which would otherwise skip its own tick,
    // but not for a return to the foreground. Without an earlier result a check is due either way.
    const std::int64_t age = m_clock->nowMs() - *last;
    const std::int64_t period = std::chrono::milliseconds(kUpdatePeriod).count();
    return strictlyOlder ? age > period : age >= period;
}

void MainScaffoldController::forgetUpdateCheck()
{
    updateMemory() = UpdateMemory();
}

void MainScaffoldController::notifyBanner(const ShellBanner &banner)
{
    SnackHost *host = SnackHost::findAbove(m_view);
    // With no host above the view the banner is dropped, not kept for later.
    if (!host)
        return;
    host->show(banner.message, banner.icon, banner.kindLabel, int(banner.duration.count()));
}

void MainScaffoldController::setLifecycle(Lifecycle state)
{
    if (!m_ref)
        return;
    // A window that has merely lost the focus is still in the foreground, so its polls go on.
    const bool foreground = state == Lifecycle::Resumed || state == Lifecycle::Inactive;
    // Unlike applyTabFlags(), this also keeps Live off while a fullscreen player is active.
    m_ref->set(liveTabActiveProvider,
               foreground && m_tab == kLive && !FullscreenPlayer::active().value() && !pageCoversShell());
    if (!foreground) {
        if (state == Lifecycle::Detached)
            lockAdult(m_ref->container());
        cancelTimer(m_friendsPoll);
        m_recordingSoon->cancelRecordingSoon();
        cancelTimer(m_cataloguePoll);
        cancelTimer(m_updatePoll);
        m_wentToBackground = true;
        return;
    }
    // Regaining the focus without having been in the background ends here. Otherwise each switch
    // between windows would refresh the lists and restart the polls.
    if (!m_wentToBackground)
        return;
    m_wentToBackground = false;
    // The restarted timers wait a full period before their first tick, so what they would do is
    // done once by hand here.
    m_ref->invalidate(friendsListProvider);
    m_ref->invalidate(shareInboxProvider);
    startTimer(m_friendsPoll, friendsPeriod(), true, &MainScaffoldController::friendsTick);
    m_reminders->check();
    catalogueTick();
    startTimer(m_cataloguePoll, kCataloguePeriod, true, &MainScaffoldController::catalogueTick);
    startTimer(m_updatePoll, kUpdatePeriod, true, &MainScaffoldController::updateTick);
    if (updateCheckIsDue(true))
        m_ref->invalidate(updateCheckProvider);
    m_updater->resume();
}

void MainScaffoldController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    // The old view's signals would otherwise go on steering the window watch after the
    // replacement.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view) {
        connect(m_view, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { m_windowSeat.watch(window); });
        m_windowSeat.watch(m_view->window());
        // The route gets its item once the navigator's view has made it.
        if (Navigator *nav = Navigator::rootNavigator())
            connect(nav, &Navigator::routeItemsChanged, this, &MainScaffoldController::resolveRoute, Qt::UniqueConnection);
        // The route may already have its item, in which case no signal would come, so it is also
        // looked up once on the next turn.
        afterFrame([this] { resolveRoute(); });
    }
    Q_EMIT viewChanged();
}

void MainScaffoldController::setTopNav(QQuickItem *topNav)
{
    if (m_topNav == topNav)
        return;
    m_topNav = topNav;
    Q_EMIT viewChanged();
}

Navigator *MainScaffoldController::navigator() const
{
    return Navigator::rootNavigator();
}

void MainScaffoldController::resolveRoute()
{
    // The first route found is kept; later navigator signals change nothing.
    if (m_route || !m_view)
        return;
    if (Navigator *nav = Navigator::rootNavigator())
        if (NavRoute *route = nav->routeOf(m_view))
            setRoute(route);
}

void MainScaffoldController::setRoute(NavRoute *route)
{
    // Unsubscribed first, so the shell is not left listening to a former route as well.
    appRouteObserver().unsubscribe(this);
    m_route = route;
    m_covered = false;
    appRouteObserver().subscribe(route, this);
}

bool MainScaffoldController::pageCoversShell() const
{
    // Both are needed: the observer has reported a page above, and the route is still not the
    // current one.
    return m_covered && m_route && !m_route->isCurrent();
}

void MainScaffoldController::didPushNext()
{
    m_covered = true;
    // Set on its own, because applyTabFlags() would also overwrite the activity name with the
    // tab's. didPopNext() does use it, and so brings that name back.
    if (m_ref)
        m_ref->set(liveTabActiveProvider, false);
}

void MainScaffoldController::didPopNext()
{
    m_covered = false;
    // A player closed above the shell may have left its hold behind.
    FullscreenPlayer::forceClear();
    applyTabFlags();
}

void MainScaffoldController::openPage(const QVariant &page, const QString &activity)
{
    Navigator *nav = navigator();
    if (!nav || !m_ref)
        return;
    nav->push(page, {});
    if (!activity.isEmpty())
        m_ref->set(currentActivityProvider, std::optional<QString>(activity));
}

void MainScaffoldController::leaveAddPlaylist()
{
    // Demo mode lets rebuild() move on from the add-playlist screen although there is still no
    // playlist.
    if (m_ref)
        m_ref->set(demoModeProvider, true);
}

void MainScaffoldController::setNavNodes(QQuickItem *home, const QVariantList &tabs)
{
    m_homeNode = home;
    // Values that are no QQuickItem stay in the list as null, so the other entries keep their tab
    // numbers.
    m_tabNodes.clear();
    for (const QVariant &tab : tabs)
        m_tabNodes.append(qobject_cast<QQuickItem *>(tab.value<QObject *>()));
}

bool MainScaffoldController::focusNavTab()
{
    // In order of preference: the selected tab, the first tab, then the home node. Callers use the
    // result to tell whether the key was used.
    QList<QQuickItem *> candidates;
    if (m_tab >= 0 && m_tab < m_tabNodes.size())
        candidates.append(m_tabNodes.at(m_tab));
    if (!m_tabNodes.isEmpty())
        candidates.append(m_tabNodes.first());
    candidates.append(m_homeNode);
    return moveFocusFirst(candidates);
}

bool MainScaffoldController::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a window being destroyed still sends events, and is no QQuickWindow then.
    if (event->type() == QEvent::KeyPress && watched == m_windowSeat.window())
        return onAnyKey(static_cast<QKeyEvent *>(event));
    // Only watched, never taken: the item under the pointer keeps its press and its grab.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (watched == m_windowSeat.window())
            stampPress();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void MainScaffoldController::stampPress()
{
    if (m_ref && m_clock)
        m_ref->set(lastInteractionAtProvider, m_clock->now());
}

QQuickItem *MainScaffoldController::focusedItem() const
{
    QQuickWindow *window = m_windowSeat.window();
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || focused == window->contentItem())
        return nullptr;
    // A scope holding the focus with nothing inside it, or a plain container: nothing to act on.
    if (focused->flags().testFlag(QQuickItem::ItemIsFocusScope))
        return nullptr;
    // The item inside a text editor may be no focus target itself, yet it counts; otherwise arrow
    // keys meant for the text would move the focus to the tabs.
    if (!isFocusTarget(focused) && !isInsideTextEditor(focused))
        return nullptr;
    return focused;
}

bool MainScaffoldController::onAnyKey(QKeyEvent *event)
{
    if (!m_ref || event->type() != QEvent::KeyPress)
        return false;
    // Stamped before anything else, so keys that are passed on count as interaction too.
    m_ref->set(lastInteractionAtProvider, m_clock->now());
    if (focusedItem())
        return false;
    // With another page on top the key is left for that page, even if nothing there has the focus.
    if (!isNavKey(event->key()) || (m_route && !m_route->isCurrent()))
        return false;
    return focusNavTab();
}

// A held key, a quick second press and a single press are treated differently; false leaves the
// key to others. The Live tab is left out altogether.
bool MainScaffoldController::upKey(bool autoRepeat)
{
    if (m_tab == kLive || !m_clock)
        return false;
    QQuickWindow *window = m_windowSeat.window();
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    QQuickItem *scroll = nearestVerticalScroll(focused);
    // Repeats jump to the tabs only from a scrolled list, and they leave the time of the last
    // press alone, so holding the key does not count as a double press.
    if (autoRepeat) {
        if (isScrolledAway(scroll) && focusNavTab()) {
            snapToTop(scroll);
            return true;
        }
        return false;
    }
    // The monotonic clock, so that setting the system time can neither fake nor hide a double
    // press.
    const std::int64_t now = m_clock->monotonicMicros();
    const bool doublePress =
        m_lastUpPressMicros && now - *m_lastUpPressMicros < std::chrono::microseconds(kDoubleUp).count();
    m_lastUpPressMicros = now;
    if (doublePress) {
        // Forgotten after a pair, so a third quick press starts a new pair instead of joining the
        // second. In a list already at its top the press goes on as a single one.
        m_lastUpPressMicros.reset();
        if (isScrolledAway(scroll)) {
            if (!focusNavTab())
                return false;
            snapToTop(scroll);
            return true;
        }
    }
    const bool moved = window && moveFocusDirectionally(window, DpadFocus::Direction::Up);
    if (moved) {
        QQuickItem *now = window->activeFocusItem();
        // A move that ends outside the top bar is finished. One that lands in the bar may have hit
        // any item there, so the focus is taken to the selected tab and the list returns to its
        // top.
        if (now && !(m_topNav && m_topNav->isAncestorOf(now)))
            return true;
        focusNavTab();
        snapToTop(scroll);
        return true;
    }
    // Nothing lies above the focused item, so the tabs are the next stop.
    if (!focusNavTab())
        return false;
    snapToTop(scroll);
    return true;
}

void MainScaffoldController::back()
{
    if (!m_ref)
        return;
    // Back with a question on screen dismisses it: the program stays.
    if (!m_dialogs.isEmpty()) {
        answerDialog(false);
        return;
    }
    if (m_tab == kLive) {
        // The Live tab may use up Back itself; true from the interceptor means it did.
        const auto interceptor = m_ref->read(liveBackInterceptorProvider);
        if (interceptor && interceptor())
            return;
    }
    if (m_tab != kHome) {
        selectTab(kHome);
        return;
    }
    // Reached only on Home with no question waiting, so repeated presses do not stack up exit
    // questions.
    detail::detachTask(runHomeExit(), "home exit");
}

QCoro::Task<void> MainScaffoldController::runHomeExit()
{
    const LifeCheck alive = m_life.check();
    auto asking = askDialog(QString(), QString(), false);
    const bool close = co_await std::move(asking);
    if (!close || !alive)
        co_return;
    // The shell's members are used only after the life check above, and the adult lock goes on
    // before the exit action runs.
    lockAdult(m_ref->container());
    m_exit();
}

QCoro::Task<bool> MainScaffoldController::confirmPcExit()
{
    const int running = RecordingPresence::current().runningCount();
    if (running == 0)
        co_return true;
    const QString message = running == 1
        ? QStringLiteral("Closing ZelvoView stops the recording. Close anyway?")
        : QStringLiteral("Closing ZelvoView stops %1 recordings. Close anyway?").arg(running);
    // Answered yes if the shell goes first, so a close already under way is not held up by a
    // question nobody can see.
    auto asking = askDialog(QStringLiteral("Recording in progress"), message, true);
    const bool close = co_await std::move(asking);
    co_return close;
}

QCoro::Task<bool> MainScaffoldController::askDialog(QString title, QString message, bool answerWhenGone)
{
    auto dialog = std::make_shared<Dialog>();
    dialog->title = std::move(title);
    dialog->message = std::move(message);
    dialog->answerWhenGone = answerWhenGone;
    // A share of the wait is kept in the coroutine itself, so it can resume after the shell and
    // its list have gone.
    const auto wait = dialog->wait;
    m_dialogs.append(dialog);
    // Only the first question is on screen. A second one asked meanwhile waits behind it without a
    // signal, until answerDialog() removes the first and announces the change.
    if (m_dialogs.size() == 1)
        Q_EMIT dialogChanged();
    auto waiting = qCoro(wait.get(), &DialogWait::answered);
    const bool answer = co_await std::move(waiting);
    co_return answer;
}

void MainScaffoldController::answerDialog(bool close)
{
    if (m_dialogs.isEmpty())
        return;
    // Taken off the list and announced before the answer goes out, since the waiting code may run
    // inside that signal and ask again or end the program.
    const auto dialog = m_dialogs.takeFirst();
    Q_EMIT dialogChanged();
    Q_EMIT dialog->wait->answered(close);
}

QString MainScaffoldController::dialogTitle() const
{
    return m_dialogs.isEmpty() ? QString() : m_dialogs.first()->title;
}

QString MainScaffoldController::dialogMessage() const
{
    return m_dialogs.isEmpty() ? QString() : m_dialogs.first()->message;
}

void MainScaffoldController::setExitAction(std::function<void()> exit)
{
    // The function must be callable: runHomeExit() invokes it without testing for an empty one.
    m_exit = std::move(exit);
}

bool MainScaffoldController::reminderPopupOpen() const
{
    // False before attachment, when there are no reminders yet.
    return m_reminders && m_reminders->popupOpen();
}

} // namespace zv

#include "main_scaffold_controller.moc"
