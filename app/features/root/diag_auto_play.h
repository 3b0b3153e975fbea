#pragma once

#include "core/reactive/container_bound_controller.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

class Clock;
class ProviderContainer;

// An unattended measurement run: open a URL in the full-screen player after the shell is
// first shown, let it play a while, then quit.
struct DiagAutoPlayConfig
{
    QString url;
    std::chrono::seconds runFor{60};
    std::chrono::seconds delay{5};
    bool operator==(const DiagAutoPlayConfig &) const = default;
};

// ZELVOVIEW_DIAG_PLAY_URL (http:// or https:// as written), _PLAY_SECONDS (60, 5..3600) and
// _PLAY_DELAY (5, 0..600).
std::optional<DiagAutoPlayConfig> diagAutoPlayFromEnv(const QProcessEnvironment &env, bool allowed);
// The process environment's configuration, read once.
const std::optional<DiagAutoPlayConfig> &diagAutoPlayEnvConfig();
// The item the autoplay opens.
Playable diagAutoPlayItem(const QString &url);

// Whether the shell is wrapped for an autoplay run (QML: DiagAutoPlayGate.configured).
class DiagAutoPlayGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool configured READ configured CONSTANT FINAL)
public:
    using QObject::QObject;
    static bool configured();
};

// The wrapper's state: after the first frame it waits the delay, opens the URL once per
// process, and asks the app to quit when the run is over.
class DiagAutoPlayController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // The wrapper view: the player is opened from it, and its window's frame starts the delay.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)

public:
    using Opener = std::function<QCoro::Task<void>(QObject *context, ProviderContainer &ref, Playable item)>;

    explicit DiagAutoPlayController(QObject *parent = nullptr);
    ~DiagAutoPlayController() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    // For tests: the configuration (else the environment's), the clock, how the player is
    // opened (else openPlayer) and how the app quits (else exitApp).
    void setConfig(std::optional<DiagAutoPlayConfig> config) { m_config = std::move(config); }
    void setClock(Clock *clock) { m_clock = clock; }
    static void setOpenerForTests(Opener opener);
    static void setQuitForTests(std::function<void()> quit);
    // Forgets that the run has started; for tests.
    static void resetForTests();
    static bool started();

    // The first frame with the wrapper on screen has ended.
    void afterFirstFrame();

Q_SIGNALS:
    void viewChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void watchFrames();
    static QCoro::Task<void> waitThenGo(QPointer<DiagAutoPlayController> self, Clock *clock, std::chrono::seconds delay);
    void go();

    QPointer<QQuickItem> m_view;
    std::optional<DiagAutoPlayConfig> m_config;
    Clock *m_clock = nullptr;
    bool m_waiting = false;
    QMetaObject::Connection m_windowWatch;
    QMetaObject::Connection m_frameWatch;
};

} // namespace zv
