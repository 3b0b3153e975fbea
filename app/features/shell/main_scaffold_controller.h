#pragma once

#include "core/async/life_guard.h"
#include "core/navigation/navigator.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "features/shell/update_runner.h"
#include "state/update_check.h"
#include "widgets/window_event_filter_seat.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QQuickWindow;

namespace zv {

class Clock;
class DueReminders;
class ProviderContainer;
class RecordingSoon;
class ShellBanners;
struct ShellBanner;
class ViewRef;

// The clock of the shell's timers and stamps (and its notices) when made in QML; the system's
// unless a test puts its own here.
extern const Provider<Clock *> shellClockProvider;

// The navigation shell's state: the shown tab and the rules for changing it, the tab flags the
// rest of the program reads, the periodic polls, the library-loading splash, the application
// going to the background and back, what lies over the shell, the keys it takes (any key, Up,
// Back) and the dialogs it asks with (closing on Home, quitting while recordings run).
// MainScaffold.qml lays it out. UI thread only.
class MainScaffoldController : public zv::ContainerBoundController, private RouteAware
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged FINAL)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged FINAL)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(QQuickItem *topNav READ topNav WRITE setTopNav NOTIFY viewChanged FINAL)
    Q_PROPERTY(zv::Navigator *navigator READ navigator NOTIFY navigatorChanged FINAL)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged FINAL)
    // Empty: the dialog's own default texts.
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged FINAL)
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY dialogChanged FINAL)
    // Incoming friend requests, for the settings button's badge.
    Q_PROPERTY(int friendRequests READ friendRequests NOTIFY friendRequestsChanged FINAL)
    // An offered update waits for an answer: its cover lies over the shell.
    Q_PROPERTY(bool updatePending READ updatePending NOTIFY pendingUpdateChanged FINAL)
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY pendingUpdateChanged FINAL)
    Q_PROPERTY(QString updateBody READ updateBody NOTIFY pendingUpdateChanged FINAL)
    Q_PROPERTY(zv::UpdateRunner *updater READ updater CONSTANT FINAL)

public:
    enum class Screen { AddPlaylist, Splash, Shell };
    Q_ENUM(Screen)
    enum class Lifecycle { Resumed, Inactive, Hidden, Paused, Detached };

    static constexpr int kHome = 0;
    static constexpr int kLive = 1;
    static constexpr int kMovies = 2;
    static constexpr int kSeries = 3;
    static constexpr int kSearch = 6;
    static constexpr int kTabCount = 7;
    static constexpr std::chrono::seconds kSplashLimit{90};
    static constexpr std::chrono::seconds kFriendsPeriod{60};
    static constexpr std::chrono::seconds kCataloguePeriod{1'800};
    static constexpr std::chrono::seconds kUpdatePeriod{7'200};
    static constexpr std::chrono::milliseconds kDoubleUp{250};
    static constexpr std::chrono::seconds kOfferDelay{3};

    explicit MainScaffoldController(QObject *parent = nullptr);
    ~MainScaffoldController() override;

    // For C++ owners and tests; a QML-made controller finds the engine's container on the
    // clock of shellClockProvider.
    void attach(ProviderContainer &container, Clock &clock);

    int tab() const { return m_tab; }
    Screen screen() const { return m_screen; }
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QQuickItem *topNav() const { return m_topNav; }
    void setTopNav(QQuickItem *topNav);
    Navigator *navigator() const;
    bool dialogOpen() const { return !m_dialogs.isEmpty(); }
    QString dialogTitle() const;
    QString dialogMessage() const;
    int friendRequests() const { return m_friendRequests; }
    bool updatePending() const { return m_pendingUpdate.has_value(); }
    QString updateTitle() const;
    QString updateBody() const;
    UpdateRunner *updater() const { return m_updater; }

    // The tab's label key and its activity label.
    static QString tabKey(int tab);
    static QString activityLabel(int tab);
    static bool needsPlaylist(int tab);

    // The only way the tab changes; a shut tab (needs a playlist, none known) is refused.
    Q_INVOKABLE void selectTab(int tab);
    // Puts the focus on the top bar: the current tab's button, else Home's, else the home node.
    Q_INVOKABLE bool focusNavTab();
    // The bar's focus nodes: the home node (may be null) and the six tab buttons.
    Q_INVOKABLE void setNavNodes(QQuickItem *home, const QVariantList &tabs);
    // A Back attempt that the shell's pop guard refused.
    Q_INVOKABLE void back();
    // An Up key that nothing inside the tab handled; true when the shell used it.
    Q_INVOKABLE bool upKey(bool autoRepeat);
    // Answers the dialog on screen: true closes the program (or confirms), false stays.
    Q_INVOKABLE void answerDialog(bool close);
    // The add-playlist screen's back action.
    Q_INVOKABLE void leaveAddPlaylist();
    // Pushes a page over the shell on the root navigator; a non-empty `activity` names what is
    // on screen until the page closes.
    Q_INVOKABLE void openPage(const QVariant &page, const QString &activity);
    // The update cover's answers: Later lets the offer go, Update installs it.
    Q_INVOKABLE void updateLater();
    Q_INVOKABLE void updateNow();

    // What the application-state signals arrive as; public for tests.
    void setLifecycle(Lifecycle state);
    // The remembered route of the shell; QML-made controllers find it from their view.
    void setRoute(NavRoute *route);
    bool pageCoversShell() const;
    // The any-key rule for one key event; true consumes it.
    bool onAnyKey(QKeyEvent *event);
    // The quit sequence's confirmation: asks only while recordings run.
    QCoro::Task<bool> confirmPcExit();
    // What "close" on the Home dialog runs; the quit sequence's exitApp unless replaced.
    void setExitAction(std::function<void()> exit);
    // A due-reminder pop-up is asked for or on screen.
    bool reminderPopupOpen() const;
    // Shows one banner in the snack host above the shell; dropped when there is none.
    void notifyBanner(const ShellBanner &banner);

    // The process-wide memory of the update check (not one shell's), for tests.
    static void forgetUpdateCheck();

    void componentComplete() override;

Q_SIGNALS:
    void tabChanged();
    void screenChanged();
    void viewChanged();
    void navigatorChanged();
    void dialogChanged();
    void friendRequestsChanged();
    void pendingUpdateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Dialog;
    struct TimerSlot
    {
        quint64 generation = 0;
    };
    using Tick = void (MainScaffoldController::*)();

    void onAttached(ProviderContainer &container) override;
    void didPushNext() override;
    void didPopNext() override;

    void rebuild();
    void applyTabFlags();
    void afterFrame(std::function<void()> work);
    void armSplashTimer();
    void startTimer(TimerSlot &slot, std::chrono::milliseconds delay, bool repeat, Tick tick);
    static void cancelTimer(TimerSlot &slot) { ++slot.generation; }
    static QCoro::Task<void> runTimer(QPointer<MainScaffoldController> self, LifeCheck alive, Clock *clock, TimerSlot *slot,
                                      quint64 generation, std::chrono::milliseconds delay, bool repeat, Tick tick);
    void splashTimedOut();
    void friendsTick();
    void catalogueTick();
    void updateTick();
    void offerUpdate();
    void stampPress();
    void startPolls();
    bool updateCheckIsDue(bool strictlyOlder) const;
    void resolveRoute();
    QQuickItem *focusedItem() const;
    bool snapNearestScroll(QQuickItem *from);
    QCoro::Task<bool> askDialog(QString title, QString message, bool answerWhenGone);
    QCoro::Task<void> runHomeExit();

    std::unique_ptr<ViewRef> m_ref;
    Clock *m_clock = nullptr;
    std::unique_ptr<DueReminders> m_reminders;
    // Reads m_reminders' pop-up flag, so it goes first.
    std::unique_ptr<RecordingSoon> m_recordingSoon;
    // What the friends list and the inbox announce; a new shell starts silent.
    std::unique_ptr<ShellBanners> m_banners;
    LifeGuard m_life;
    int m_tab = kHome;
    int m_friendRequests = 0;
    // The view makes this screen at once: until the first decision it is the splash, so the
    // tabs never come up for a frame before it.
    Screen m_screen = Screen::Splash;
    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_topNav;
    WindowEventFilterSeat m_windowSeat{this};
    QPointer<QQuickItem> m_homeNode;
    QList<QPointer<QQuickItem>> m_tabNodes;
    QPointer<NavRoute> m_route;
    bool m_covered = false;
    bool m_wentToBackground = false;
    bool m_splashTimedOut = false;
    bool m_homeReadyOnce = false;
    std::optional<bool> m_homeLoading;
    std::optional<std::int64_t> m_lastUpPressMicros;
    TimerSlot m_splashTimer;
    TimerSlot m_friendsPoll;
    TimerSlot m_cataloguePoll;
    TimerSlot m_updatePoll;
    TimerSlot m_offerTimer;
    // What the offer timer makes the pending update.
    std::optional<UpdateInfo> m_offering;
    std::optional<UpdateInfo> m_pendingUpdate;
    UpdateRunner *m_updater = nullptr;
    QList<std::shared_ptr<Dialog>> m_dialogs;
    std::function<void()> m_removeConfirm;
    std::function<void()> m_exit;
};

} // namespace zv
