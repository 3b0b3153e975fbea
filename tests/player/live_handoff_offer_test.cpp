/*
 * Checks that a live hand-off offer parks and declines its preview at most once, and that it lets
 * go of a token the registry does not hand back. Preview supplies the two callbacks and counts
 * their calls; StandInRegistry supplies the take and release callbacks and records what went
 * through them. A park first gets a token from the preview, then asks the registry for the URL,
 * and the token is released when the registry has none. Both helpers hand out lambdas that capture
 * `this`, so they must outlive the offers made from them; the tests declare them first.
 */
#include "player/live_handoff_offer.h"

#include "core/async/clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace zv;

namespace {

const QString kPreviewUrl = QStringLiteral("http://panel/live/u/p/1.ts");

// The preview's side of an offer: how often it was asked to park or told to keep its engine,
// and the token it parks with.
struct Preview
{
    std::optional<QString> token = QStringLiteral("tok-1");
    int parks = 0;
    int declines = 0;

    LiveHandoffOffer offer(LiveHandoffOffer::Registry registry = LiveHandoffOffer::liveHandoffRegistry())
    {
        return LiveHandoffOffer(
            kPreviewUrl,
            [this]() -> QCoro::Task<std::optional<QString>> {
                ++parks;
                // Parking answers later, as the native side does.
                auto answering = zv::timerWait(5ms);
                // The closure must stay alive across this wait, because the resumed body reads
                // `token` through the captured `this`.
                co_await std::move(answering);
                co_return token;
            },
            [this]() -> QCoro::Task<void> {
                ++declines;
                co_return;
            },
            std::move(registry));
    }
};

// The native side's hand-off registry, which this platform does not have.
struct StandInRegistry
{
    // Handed back whatever URL is asked for, so a token parked for another URL is played by
    // leaving this empty.
    std::optional<QString> parkedToken;
    bool releaseFails = false;
    QStringList taken;
    QStringList released;

    LiveHandoffOffer::Registry registry()
    {
        return {[this](const QString &url) {
                    taken.append(url);
                    return parkedToken;
                },
                [this](QString token) -> QCoro::Task<bool> {
                    // Recorded before the throw, so a release that fails still shows in
                    // `released`.
                    released.append(token);
                    if (releaseFails)
                        throw std::runtime_error("no hand-off channel");
                    co_return true;
                }};
    }
};

} // namespace

// The two orders differ: a decline closes the offer to a later park, while a park still leaves one
// decline to be made.
TEST(LiveHandoffOffer, ParkAfterDeclineYieldsNoneWithoutParkingAndDeclineAfterParkStillDeclinesOnce)
{
    Preview declinedFirst;
    LiveHandoffOffer declined = declinedFirst.offer();
    test::runTask(declined.decline());
    EXPECT_EQ(test::runTask(declined.park()), std::nullopt);
    test::runTask(declined.decline());
    EXPECT_EQ(declinedFirst.parks, 0);
    EXPECT_EQ(declinedFirst.declines, 1);
    EXPECT_TRUE(declined.declined());
    EXPECT_FALSE(declined.parked());

    Preview parkedFirst;
    StandInRegistry registry;
    registry.parkedToken = QStringLiteral("tok-1");
    LiveHandoffOffer parked = parkedFirst.offer(registry.registry());
    EXPECT_EQ(test::runTask(parked.park()), QStringLiteral("tok-1"));
    // A copy shares the offer's state: it does not park a second time.
    LiveHandoffOffer copy = parked;
    EXPECT_EQ(test::runTask(copy.park()), std::nullopt);
    // Declined once through each object: separate state would count 2, the shared state counts 1.
    test::runTask(parked.decline());
    test::runTask(copy.decline());
    EXPECT_EQ(parkedFirst.parks, 1);
    EXPECT_EQ(parkedFirst.declines, 1);
    EXPECT_TRUE(copy.parked());
    EXPECT_TRUE(copy.declined());
}

TEST(LiveHandoffOffer, ATokenTheRegistryDoesNotHandBackIsReleasedAtOnce)
{
    const struct
    {
        const char *name;
        std::optional<QString> parkToken;
        // In the last row this is tok-0 although nothing was parked: a park that asked the
        // registry anyway would yield it.
        std::optional<QString> registryToken;
        // A failing release stays inside the offer: park() then yields none and does not throw.
        bool releaseFails;
        std::optional<QString> yielded;
        QStringList taken;
        QStringList released;
    } cases[] = {
        {"parked and taken back", QStringLiteral("tok-1"), QStringLiteral("tok-1"), false, QStringLiteral("tok-1"),
         {kPreviewUrl}, {}},
        {"parked for another URL", QStringLiteral("tok-1"), std::nullopt, false, std::nullopt, {kPreviewUrl},
         {QStringLiteral("tok-1")}},
        {"a release that fails", QStringLiteral("tok-1"), std::nullopt, true, std::nullopt, {kPreviewUrl},
         {QStringLiteral("tok-1")}},
        {"not parked", std::nullopt, QStringLiteral("tok-0"), false, std::nullopt, {}, {}},
    };
    for (const auto &c : cases) {
        Preview preview;
        preview.token = c.parkToken;
        StandInRegistry registry;
        registry.parkedToken = c.registryToken;
        registry.releaseFails = c.releaseFails;
        LiveHandoffOffer offer = preview.offer(registry.registry());
        EXPECT_EQ(test::runTask(offer.park()), c.yielded) << c.name;
        EXPECT_EQ(registry.taken, c.taken) << c.name;
        EXPECT_EQ(registry.released, c.released) << c.name;
        // parked() tells that a park was asked for, not that it gave a token: it holds in the "not
        // parked" row too.
        EXPECT_TRUE(offer.parked()) << c.name;
    }

    // The offer may be dropped while the preview parks; the token is still released.
    Preview preview;
    // `parkedToken` stays empty, so the preview's token has to be released, which also proves that
    // the park ran on without its offer.
    StandInRegistry registry;
    auto offer = std::make_unique<LiveHandoffOffer>(preview.offer(registry.registry()));
    // QCoro tasks start at the call, so the park is already under way when the offer is destroyed.
    auto parking = offer->park();
    offer.reset();
    EXPECT_EQ(test::runTask(std::move(parking)), std::nullopt);
    EXPECT_EQ(registry.released, (QStringList{QStringLiteral("tok-1")}));

    // Here nothing is ever parked, so the platform's registry hands nothing back.
    Preview here;
    LiveHandoffOffer platform = here.offer();
    EXPECT_EQ(test::runTask(platform.park()), std::nullopt);
}
