/*
 * Checks how the auto-play settings are read from environment variables, and then the run itself:
 * wait for the first frame, wait for the delay, open the item, quit when the run time is over. The
 * controller keeps state and test hooks for the whole process, so the fixture resets them before
 * and after a test. Time comes from a fake clock, which lets the tests stand one millisecond on
 * either side of a deadline.
 */
#include "features/root/diag_auto_play.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "player/playback_diag.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// Starts from an empty environment, so variables set on the machine that runs the tests cannot
// change a result.
QProcessEnvironment envOf(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    QProcessEnvironment env;
    for (const auto &[name, value] : vars)
        env.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return env;
}

TEST(DiagAutoPlayConfig, IsReadFromTheEnvironment)
{
    struct Case
    {
        const char *url;
        const char *seconds;
        const char *delay;
        std::optional<DiagAutoPlayConfig> expected;
    };
    const auto cfg = [](const char *url, int run, int delay) {
        return std::optional(DiagAutoPlayConfig{QString::fromUtf8(url), std::chrono::seconds(run), std::chrono::seconds(delay)});
    };
    // The address is trimmed and must start with a lower-case http or https scheme. An unreadable
    // run time falls back to 60 and a missing delay to 5; readable numbers are held to 5..3600 and
    // 0..600, so "2" becomes 5, "99999" becomes 3600, "-3" becomes 0 and "601" becomes 600.
    const Case cases[] = {
        {"  https://h.example/a.ts \t", nullptr, nullptr, cfg("https://h.example/a.ts", 60, 5)},
        {"HTTP://h.example/a.ts", nullptr, nullptr, std::nullopt},
        {"ftp://h.example/a.ts", nullptr, nullptr, std::nullopt},
        {"", nullptr, nullptr, std::nullopt},
        {"http://h/a", "abc", "-3", cfg("http://h/a", 60, 0)},
        {"http://h/a", "2", " 7 ", cfg("http://h/a", 5, 7)},
        {"http://h/a", "99999", "601", cfg("http://h/a", 3600, 600)},
    };
    for (const Case &c : cases) {
        QProcessEnvironment env = envOf({{"ZELVOVIEW_DIAG_PLAY_URL", c.url}});
        // A null entry leaves the variable unset, which is a different case from setting it to an
        // unreadable text.
        if (c.seconds)
            env.insert(QStringLiteral("ZELVOVIEW_DIAG_PLAY_SECONDS"), QString::fromUtf8(c.seconds));
        if (c.delay)
            env.insert(QStringLiteral("ZELVOVIEW_DIAG_PLAY_DELAY"), QString::fromUtf8(c.delay));
        EXPECT_EQ(diagAutoPlayFromEnv(env, true), c.expected) << c.url << " " << (c.seconds ? c.seconds : "");
    }
    // With false as the second argument even a valid address gives no configuration.
    EXPECT_EQ(diagAutoPlayFromEnv(envOf({{"ZELVOVIEW_DIAG_PLAY_URL", "http://h/a"}}), false), std::nullopt);
}

class DiagAutoPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DiagAutoPlayController::resetForTests();
        PlaybackDiag::hooks().out = [this](const QString &line) { m_lines.append(line); };
        DiagAutoPlayController::setOpenerForTests([this](QObject *context, ProviderContainer &, Playable item) {
            m_opened.append(item);
            EXPECT_EQ(context, &m_view);
            return []() -> QCoro::Task<void> { co_return; }();
        });
        DiagAutoPlayController::setQuitForTests([this] { ++m_quits; });
    }
    // The hooks capture this fixture and outlive it, so they must be cleared before it is
    // destroyed.
    void TearDown() override
    {
        DiagAutoPlayController::setOpenerForTests({});
        DiagAutoPlayController::setQuitForTests({});
        DiagAutoPlayController::resetForTests();
        PlaybackDiag::resetForTests();
    }

    std::unique_ptr<DiagAutoPlayController> wrapper(int runFor, int delay)
    {
        auto c = std::make_unique<DiagAutoPlayController>();
        c->setConfig(DiagAutoPlayConfig{QStringLiteral("http://127.0.0.1:8080/live/a/b/7.ts"), std::chrono::seconds(runFor),
                                        std::chrono::seconds(delay)});
        c->setClock(&m_clock);
        c->setView(&m_view);
        // attach() comes last, when configuration, clock and view are already set.
        c->attach(m_container);
        return c;
    }

    FakeClock m_clock;
    ProviderContainer m_container;
    QQuickItem m_view;
    QStringList m_lines;
    QList<Playable> m_opened;
    int m_quits = 0;
};

TEST_F(DiagAutoPlayTest, OpensAfterTheFirstFrameAndTheDelayThenQuitsWhenTheRunIsOver)
{
    auto c = wrapper(20, 5);
    // Ten seconds is twice the delay, so an empty list shows that the delay is counted from the
    // first frame and not from attach().
    m_clock.advanceMs(10'000);
    EXPECT_TRUE(m_opened.isEmpty()) << "nothing before the first frame";

    c->afterFirstFrame();
    m_clock.advanceMs(4'999);
    EXPECT_TRUE(m_opened.isEmpty());
    m_clock.advanceMs(1);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].url, QStringLiteral("http://127.0.0.1:8080/live/a/b/7.ts"));
    EXPECT_EQ(m_opened[0].title, QStringLiteral("Playback diagnostics"));
    EXPECT_EQ(m_opened[0].kind, PlayKind::episode);
    EXPECT_EQ(m_opened[0].startAt, 0us);
    // The line names host, port, container and run time; the rest of the address's path does not
    // appear in it.
    EXPECT_EQ(m_lines, QStringList{QStringLiteral("PBDIAG autoplay: opening host=127.0.0.1:8080 container=ts for 20s")});

    // The run's end does not depend on the wrapper.
    c.reset();
    m_clock.advanceMs(19'999);
    EXPECT_EQ(m_quits, 0);
    m_clock.advanceMs(1);
    EXPECT_EQ(m_quits, 1);
    EXPECT_EQ(m_lines.last(), QStringLiteral("PBDIAG autoplay: 20s up — quitting"));
}

TEST_F(DiagAutoPlayTest, OpensOncePerProcessAndNotAfterTheWrapperWent)
{
    auto gone = wrapper(5, 2);
    gone->afterFirstFrame();
    // The wrapper goes while its two-second delay is pending. That also must not use up the one
    // run of the process, as the next wrapper still opens.
    gone.reset();
    m_clock.advanceMs(3'000);
    EXPECT_TRUE(m_opened.isEmpty()) << "the wrapper left the tree before its delay ended";

    auto first = wrapper(5, 0);
    first->afterFirstFrame();
    // Advancing by 0 lets a timer that is already due fire.
    m_clock.advanceMs(0);
    ASSERT_EQ(m_opened.size(), 1) << "a delay of 0 opens right after the first frame";

    // A rebuilt root makes a new wrapper; the run has started already.
    auto rebuilt = wrapper(5, 0);
    rebuilt->afterFirstFrame();
    // Ten seconds cover the five-second run of the first wrapper, whose end gives the single quit;
    // a second run would have added another.
    m_clock.advanceMs(10'000);
    EXPECT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_quits, 1);
}

} // namespace
} // namespace zv::test
