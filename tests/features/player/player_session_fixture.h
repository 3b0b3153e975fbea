#pragma once

#include "state/app_scope_fixture.h"

#include "features/player/player_launch.h"
#include "features/player/player_screen_controller.h"
#include "features/player/player_session.h"
#include "player/player_services.h"
#include "state/cross_device_history.h"
#include "state/maker_service.h"
#include "support/fake_player_engine.h"
#include "support/player_items.h"

#include <functional>
#include <memory>

namespace zv::test {

// Stands for the player page: records the pops and messages the session asks for.
class RecordingPage final : public PlayerPage
{
public:
    bool routeIsCurrent() const override { return current; }
    void popWith(std::optional<Playable> result) override { pops.push_back(std::move(result)); }
    void snack(const QString &text) override { snacks.append(text); }

    bool current = true;
    std::vector<std::optional<Playable>> pops;
    QStringList snacks;
};

// The maker's service as the tests script it.
class ScriptedService final : public ZelvonetRepository
{
public:
    struct Ask
    {
        std::int64_t atMs = 0;
        LineBusyQuery query;
    };

    explicit ScriptedService(Clock &clock) : m_clock(clock) {}

    QCoro::Task<LineBusyAnswer> lineBusy(LineBusyQuery query) override
    {
        asks.append({m_clock.monotonicMicros() / 1000, query});
        const LineBusyAnswer reply = answer ? answer(query) : LineBusyAnswer{};
        const std::int64_t lateMs = answerDelaysMs.isEmpty() ? 0 : answerDelaysMs.takeFirst();
        if (lateMs > 0) {
            auto waiting = m_clock.sleep(std::chrono::milliseconds(lateMs));
            co_await waiting;
        }
        co_return reply;
    }
    QCoro::Task<void> reportPlay(QString title) override
    {
        reports.append(title);
        co_return;
    }
    QCoro::Task<LineSwitchAnswer> switchRequest() override
    {
        takeover.append(QStringLiteral("switch"));
        co_return LineSwitchAnswer{};
    }
    QCoro::Task<int> stopOtherRecordings() override
    {
        takeover.append(QStringLiteral("stop recorders"));
        co_return 1;
    }
    QCoro::Task<bool> waitForRecordersToStop(QString playlistId) override
    {
        takeover.append(QStringLiteral("wait for ") + playlistId);
        co_return true;
    }

    std::function<LineBusyAnswer(const LineBusyQuery &)> answer;
    // How late the next questions are answered, in asking order (none: at once).
    QList<std::int64_t> answerDelaysMs;
    QList<Ask> asks;
    QStringList reports;
    // The steps of taking the line back from a recording, in order.
    QStringList takeover;

private:
    Clock &m_clock;
};

class CountingPusher final : public CrossDeviceHistory
{
public:
    QCoro::Task<int> push(bool force) override
    {
        pushes.append(force);
        co_return 0;
    }
    QList<bool> pushes;
};

// A player session on a fake engine and a fake clock, over a real database. Time starts at 0
// when the page starts; run() moves the clock and the playhead together in slices.
class PlayerSessionTest : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        return {
            playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            playerEngineFactoryProvider.overrideWithValue(PlayerEngineFactory(
                [this](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                    auto engine = std::make_unique<FakePlayerEngine>(m_clock, config);
                    if (m_prepareEngine)
                        m_prepareEngine(*engine);
                    m_engine = engine.get();
                    return engine;
                })),
            zelvonetRepositoryProvider.overrideWithValue(std::static_pointer_cast<ZelvonetRepository>(m_service)),
            crossDeviceHistoryPusherProvider.overrideWithValue(std::static_pointer_cast<CrossDeviceHistory>(m_pusher)),
            playerDeliveryProbeProvider.overrideWithValue(DeliveryProbeCall(
                [](QString) -> QCoro::Task<DeliveryVerdict> { co_return DeliveryVerdict::unknown; })),
        };
    }

    void TearDown() override
    {
        m_session.reset();
        spin(0);
        AppScopeTest::TearDown();
    }

    void start(Playable playable, std::optional<EpisodeQueue> episodes = std::nullopt)
    {
        PlayerScreenArgs args;
        args.playable = std::move(playable);
        args.episodes = std::move(episodes);
        m_session = std::make_unique<PlayerSession>(c(), args, m_page);
        QObject::connect(m_session.get(), &PlayerSession::changed, [this] { ++m_changes; });
        m_session->start();
    }

    std::int64_t now() const { return m_clock.monotonicMicros() / 1000; }

    // Moves time on by `ms` in slices; each slice advances the playhead and ticks, then `each` runs.
    void run(std::int64_t ms, const std::function<void()> &each = {}, std::int64_t sliceMs = 100)
    {
        for (std::int64_t done = 0; done < ms; done += sliceMs) {
            m_clock.advanceMs(sliceMs);
            if (m_engine && m_session && m_session->engine() == m_engine)
                m_engine->advance(std::chrono::milliseconds(sliceMs));
            if (each)
                each();
        }
    }

    // The code on the card, or "" with no card.
    QString card() const { return m_session->error() ? m_session->error()->code() : QString(); }

    FakeClock m_clock{1'700'000'000'000};
    std::shared_ptr<ScriptedService> m_service = std::make_shared<ScriptedService>(m_clock);
    std::shared_ptr<CountingPusher> m_pusher = std::make_shared<CountingPusher>();
    std::function<void(FakePlayerEngine &)> m_prepareEngine;
    FakePlayerEngine *m_engine = nullptr;
    RecordingPage m_page;
    std::unique_ptr<PlayerSession> m_session;
    int m_changes = 0;
};

// Focus that stays on the picture: the page's controller asks, the tests do not care.
class SurfaceFocus final : public PlayerFocusSeat
{
public:
    QString focused() const override { return QStringLiteral("playerSurface"); }
    bool focus(const QString &) override { return true; }
};

// The player page's controller over one item, on the fake engine and clock.
class PlayerScreenTest : public PlayerSessionTest
{
protected:
    void TearDown() override
    {
        m_controller.reset();
        PlayerSessionTest::TearDown();
    }

    void open(Playable item)
    {
        PlayerScreenArgs args;
        args.playable = std::move(item);
        m_controller = std::make_unique<PlayerScreenController>();
        m_controller->setFocusSeat(std::make_unique<SurfaceFocus>());
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        spin(5);
    }

    // Moves the clock and the playhead of the page's engine.
    void runFor(std::int64_t ms)
    {
        for (std::int64_t done = 0; done < ms; done += 100) {
            m_clock.advanceMs(100);
            if (m_engine && screen().session()->engine() == m_engine)
                m_engine->advance(std::chrono::milliseconds(100));
        }
        spin(5);
    }

    PlayerScreenController &screen() { return *m_controller; }
    PlayerSession &session() { return *m_controller->session(); }

    std::unique_ptr<PlayerScreenController> m_controller;
};

} // namespace zv::test
