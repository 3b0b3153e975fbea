/*
 * Exercises ArtworkLoader against a local host: which answers make an address dead, what each
 * cache keeps, which addresses are refused, and how a load is cancelled. The loader is a single
 * shared instance, so tests clear its caches or use new addresses where an earlier load could
 * answer for a later one. A load takes the network or the software route, and copyOf() serves C++
 * callers; they share the record of dead addresses, but do not all write to it. The host's request
 * counts tell a cached answer from a fetched one.
 */
#include "core/image/artwork_loader.h"

#include "core/async/clock.h"
#include "core/image/dead_artwork.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/process_memory.h"
#include "support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::ImageFormat;
using test::ImageHost;
using test::StandInReply;

class ArtworkLoaderTest : public ::testing::Test
{
protected:
    // Runs one load to its end and returns the result. The size {width, 0} bounds the width alone,
    // while {0, 256}, used with copyOf() below, bounds the longest side.
    ArtworkResult load(const QUrl &url, ArtworkRoute route, int width = 360, CancelToken cancel = {})
    {
        return test::runTask(ArtworkLoader::instance().load(url.toString(), {width, 0}, route, std::move(cancel)));
    }
    ArtworkLoader &loader() { return ArtworkLoader::instance(); }

    // A plain GET of an address that never answers, on a fake clock: nothing comes before the
    // 8 s limit, and the result comes at it.
    ArtworkResult timedOutLoad(const QUrl &url)
    {
        FakeClock clock;
        // Must be set before the load starts, so that its time limit is counted on the fake clock.
        loader().setSoftwareClock(&clock);
        std::optional<ArtworkResult> result;
        // The lambda is a temporary that is gone after this statement while its coroutine is still
        // suspended. Everything therefore comes in as a parameter, which the coroutine frame
        // keeps; captures would dangle. The result slot is a reference and has to outlive the
        // load.
        auto loading = [](ArtworkLoader &l, QString address, std::optional<ArtworkResult> &out) -> QCoro::Task<void> {
            auto task = l.load(std::move(address), {360, 0}, ArtworkRoute::Software);
            out = co_await std::move(task);
        }(loader(), url.toString(), result);
        // The clock moves only once the host has seen the request. Moved earlier, the time could
        // pass before the load began to count it.
        EXPECT_TRUE(test::waitUntil([&] { return m_host.requestCount(url.path()) > 0; }));
        clock.advance(ArtworkLoader::kSoftwareTimeout - std::chrono::milliseconds(1));
        EXPECT_FALSE(result) << "the plain GET waits its whole 8 s";
        // The first step stops at 7999 ms, where there must be no result yet. This last
        // millisecond reaches the limit.
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        // The clock is a local and the loader outlives this call, so the pointer has to be taken
        // back before returning.
        loader().setSoftwareClock(nullptr);
        // If the wait above ran out, the caller gets a default result and its own checks go on,
        // instead of a read from an empty optional.
        return result.value_or(ArtworkResult{});
    }

    test::ArtworkScope m_scope;
    ImageHost m_host;
};

TEST_F(ArtworkLoaderTest, OnlyADefiniteAnswerMakesAnAddressDead)
{
    const QByteArray jpeg = test::generatedImageBytes(ImageFormat::Jpeg, {100, 150});
    StandInReply tooLarge = StandInReply::text(QByteArray(ArtworkLoader::kMaxBodyBytes + 1024, 'x'), "image/jpeg");
    StandInReply silent = ImageHost::imageReply(jpeg, ImageFormat::Jpeg);
    // The reply would be a good picture, but its head never leaves the host, so the time limit
    // alone decides the outcome.
    silent.headDelayMs = test::kForever;
    struct Case { const char *name; StandInReply reply; ArtworkOutcome want; };
    // Dead is for answers about the address itself: a refusal such as 404, or a body that is
    // empty, too large or no picture. Failed is for trouble that may pass: 408, 429, server
    // errors, broken connections and time-outs. Only the first kind may be remembered.
    const Case cases[] = {
        {"400", StandInReply::withStatus(400, "Bad Request"), ArtworkOutcome::Dead},
        {"404", StandInReply::withStatus(404), ArtworkOutcome::Dead},
        {"410", StandInReply::withStatus(410), ArtworkOutcome::Dead},
        {"403", StandInReply::withStatus(403), ArtworkOutcome::Dead},
        {"empty 200", StandInReply::text({}, "image/jpeg"), ArtworkOutcome::Dead},
        {"text bytes", StandInReply::text("<html>gone</html>", "text/html"), ArtworkOutcome::Dead},
        {"over 16 MiB", tooLarge, ArtworkOutcome::Dead},
        {"408", StandInReply::withStatus(408), ArtworkOutcome::Failed},
        {"429", StandInReply::withStatus(429), ArtworkOutcome::Failed},
        {"500", StandInReply::withStatus(500), ArtworkOutcome::Failed},
        {"503", StandInReply::withStatus(503), ArtworkOutcome::Failed},
        {"reset", [] { StandInReply r; r.fault = StandInReply::Fault::ResetBeforeHead; return r; }(), ArtworkOutcome::Failed},
        {"cut mid-body", [&] {
             StandInReply r = ImageHost::imageReply(jpeg, ImageFormat::Jpeg);
             // The connection breaks after 100 bytes of the body. The cut must count as a broken
             // transfer, because the same bytes judged as a damaged picture would make the address
             // dead.
             r.fault = StandInReply::Fault::ResetMidBody;
             r.faultAt = 100;
             return r;
         }(), ArtworkOutcome::Failed},
        {"time-out", silent, ArtworkOutcome::Failed},
    };
    // The plain GET, and a C++ caller's copy (the network route, which also gives verdicts).
    int n = 0;
    for (const Case &c : cases) {
        for (const bool copy : {false, true}) {
            const bool timeOut = QByteArrayView(c.name) == "time-out";
            if (copy && timeOut)
                continue; // the network route waits longer than the plain GET
            // Each load gets a path of its own, since verdicts are kept by address: 400 uses
            // /case/0.jpg for the plain GET and /case/1.jpg for the copy, and 404 goes on with 2
            // and 3. On a shared path the second load would be answered by the first one's
            // verdict.
            const QUrl url = m_host.serve(QStringLiteral("/case/%1.jpg").arg(n++), c.reply);
            const ArtworkResult result = copy ? test::runTask(loader().copyOf(url.toString(), {360, 0}, nullptr))
                                       : timeOut ? timedOutLoad(url)
                                                 : load(url, ArtworkRoute::Software);
            const std::string what = std::string(c.name) + (copy ? " (copy)" : " (plain GET)");
            EXPECT_EQ(result.outcome, c.want) << what;
            EXPECT_TRUE(result.image.isNull()) << what;
            // The record has to agree with the outcome in both directions: a dead result is
            // remembered, and a failed one leaves no trace.
            EXPECT_EQ(isArtworkDead(url.toString()), c.want == ArtworkOutcome::Dead) << what;
        }
    }
    EXPECT_EQ(loader().requestsInFlight(), 0);
}

TEST_F(ArtworkLoaderTest, ADeadAddressIsNeverRequestedAgain)
{
    const QUrl url = m_host.serveStatus("/poster/404.jpg", 404);
    EXPECT_TRUE(load(url, ArtworkRoute::Software).dead());
    EXPECT_EQ(m_host.requestCount("/poster/404.jpg"), 1);
    // The first load recorded the verdict. These three, one by each way into the loader, get it
    // from the record, so the host's count stays at 1.
    EXPECT_TRUE(load(url, ArtworkRoute::Software).dead());
    EXPECT_TRUE(load(url, ArtworkRoute::Network).dead());
    EXPECT_TRUE(test::runTask(loader().copyOf(url.toString(), {0, 256}, nullptr)).dead());
    EXPECT_EQ(m_host.requestCount("/poster/404.jpg"), 1);

    // Forgetting the verdicts is enough to have the address asked for again, which brings the
    // count to 2.
    clearDeadArtworkCache();
    EXPECT_TRUE(load(url, ArtworkRoute::Software).dead());
    EXPECT_EQ(m_host.requestCount("/poster/404.jpg"), 2);
}

TEST_F(ArtworkLoaderTest, TheNetworkRouteLeavesTheVerdictToTheLastTry)
{
    const QUrl url = m_host.serveStatus("/poster/404.jpg", 404);
    const ArtworkResult result = load(url, ArtworkRoute::Network);
    EXPECT_TRUE(result.dead());
    // The caller is told the address is dead, yet nothing is recorded, so the second load goes to
    // the host again and the count reaches 2. In the test above the software route did record it.
    EXPECT_FALSE(isArtworkDead(url.toString()));
    EXPECT_TRUE(load(url, ArtworkRoute::Network).dead());
    EXPECT_EQ(m_host.requestCount("/poster/404.jpg"), 2);
}

TEST_F(ArtworkLoaderTest, DecodesEachFormatToTheWidthAndKeepsItPerWidth)
{
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Webp, ImageFormat::Gif}) {
        const QUrl url = m_host.generated({1000, 1500}, QStringLiteral("poster"), format);
        for (ArtworkRoute route : {ArtworkRoute::Network, ArtworkRoute::Software}) {
            // Without this the second route would be handed the picture the first one left in
            // memory, and would fetch and decode nothing.
            loader().clearCaches();
            const ArtworkResult result = load(url, route);
            ASSERT_TRUE(result.loaded()) << test::imageExtension(format).toStdString();
            // The height follows from the width: 360 * 1500 / 1000 = 540. sourceSize still tells
            // the size before scaling.
            EXPECT_EQ(result.image.size(), QSize(360, 540));
            EXPECT_EQ(result.sourceSize, QSize(1000, 1500));
        }
    }

    loader().clearCaches();
    const QUrl url = m_host.generated({1000, 1500}, QStringLiteral("twice"));
    const QString path = url.path();
    ASSERT_TRUE(load(url, ArtworkRoute::Software, 360).loaded());
    // The other route on purpose: the memory cache is keyed by address and width, not by route.
    ASSERT_TRUE(load(url, ArtworkRoute::Network, 360).loaded());
    EXPECT_EQ(m_host.requestCount(path), 1) << "the second comes from the memory cache";
    EXPECT_TRUE(loader().memoryCache().contains(artworkCacheKey(url.toString(), 360)));
    EXPECT_FALSE(loader().memoryCache().contains(artworkCacheKey(url.toString(), 220)));

    // Another width is another key, so the kept 360 picture is not scaled down; the address is
    // fetched again and decoded to 220 x 330.
    const ArtworkResult narrow = load(url, ArtworkRoute::Software, 220);
    EXPECT_EQ(narrow.image.size(), QSize(220, 330));
    EXPECT_EQ(m_host.requestCount(path), 2);
    EXPECT_TRUE(loader().memoryCache().contains(artworkCacheKey(url.toString(), 220)));
}

TEST_F(ArtworkLoaderTest, TakesAddressesAsProvidersWriteThem)
{
    const QByteArray png = test::generatedImageBytes(ImageFormat::Png, {90, 60});
    m_host.serve("/posters/My Film (2020).png", ImageHost::imageReply(png, ImageFormat::Png));
    // Joined as plain text, because building the whole address as a QUrl could encode the spaces
    // before the loader sees them.
    const QString raw = m_host.server().url("/").toString() + "posters/My Film (2020).png";
    for (ArtworkRoute route : {ArtworkRoute::Network, ArtworkRoute::Software}) {
        loader().clearCaches();
        const ArtworkResult result = test::runTask(loader().load(raw, {360, 0}, route));
        EXPECT_TRUE(result.loaded());
        // The picture is narrower than the 360 asked for and keeps its own size; the width is an
        // upper bound, not a target.
        EXPECT_EQ(result.image.size(), QSize(90, 60));
    }
    EXPECT_EQ(m_host.requestCount("/posters/My Film (2020).png"), 2);
}

TEST_F(ArtworkLoaderTest, TheNetworkRouteSharesADiskCache)
{
    const QUrl url = m_host.generated({600, 900}, QStringLiteral("disk"));
    ASSERT_TRUE(load(url, ArtworkRoute::Network).loaded());
    // Only the memory copy is dropped. A second load that still sends no request must then have
    // come from the disk.
    loader().memoryCache().clear();
    ASSERT_TRUE(load(url, ArtworkRoute::Network).loaded());
    EXPECT_EQ(m_host.requestCount(url.path()), 1);
    EXPECT_FALSE(QDir(loader().diskCacheDirectory()).isEmpty());
}

TEST_F(ArtworkLoaderTest, FetchesNothingButHttpAndHttps)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("poster.jpg");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A real picture, so that a loader which did read the file would succeed and be caught by the
    // expectation below.
    out.write(test::generatedImageBytes(ImageFormat::Jpeg, {100, 150}));
    out.close();
    const QString dataUrl = "data:image/jpeg;base64," + test::generatedImageBytes(ImageFormat::Jpeg, {10, 10}).toBase64();
    // The address itself is plain HTTP and passes; only its target is a local file. The rule must
    // therefore hold for each hop and not just for the address first given.
    const QUrl redirect = m_host.serve("/to-file", StandInReply::redirect(302, QUrl::fromLocalFile(file).toEncoded()));
    const QStringList addresses = {
        QUrl::fromLocalFile(file).toString(),
        file,
        dataUrl,
        "ftp://127.0.0.1:" + QString::number(m_host.server().port()) + "/poster.jpg",
        "qrc:/poster.jpg",
        "http:///no-host.jpg",
        redirect.toString(),
    };
    for (const QString &address : addresses) {
        for (ArtworkRoute route : {ArtworkRoute::Network, ArtworkRoute::Software}) {
            const ArtworkResult result =
                test::runTask(loader().load(address, {360, 0}, route));
            EXPECT_FALSE(result.loaded()) << address.left(60).toStdString();
        }
    }
    // The redirect's own hop is the only request; its target was not followed.
    const auto requests = m_host.server().requests();
    for (const auto &r : requests)
        EXPECT_EQ(r.path, "/to-file");
    // A refused address leaves nothing in the memory cache either.
    EXPECT_EQ(loader().memoryCache().size(), 0);
}

TEST_F(ArtworkLoaderTest, CancellingAbortsTheFetch)
{
    StandInReply never = StandInReply::withStatus(200);
    never.headDelayMs = test::kForever;
    for (ArtworkRoute route : {ArtworkRoute::Network, ArtworkRoute::Software}) {
        const QUrl url = m_host.serve(route == ArtworkRoute::Network ? "/stall-net" : "/stall-sw", never);
        CancelSource cancel;
        bool done = false;
        ArtworkResult result;
        // This lambda captures by reference, so the closure and the captured locals have to
        // outlive the coroutine. It is named and kept to the end of the loop pass for that reason.
        auto task = [&]() -> QCoro::Task<void> {
            auto loading = loader().load(url.toString(), {360, 0}, route, cancel.token());
            result = co_await std::move(loading);
            done = true;
        };
        auto running = task();
        // Cancelling waits until the request is at the host; earlier there might be no fetch to
        // abort.
        ASSERT_TRUE(test::waitUntil([&] { return m_host.requestCount(url.path()) == 1; }));
        EXPECT_EQ(loader().requestsInFlight(), 1);
        cancel.cancel();
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        EXPECT_EQ(result.outcome, ArtworkOutcome::Failed);
        // Giving up says nothing about the address, so it must stay loadable for the next caller.
        EXPECT_FALSE(isArtworkDead(url.toString()));
        EXPECT_EQ(loader().requestsInFlight(), 0);
        EXPECT_TRUE(test::waitUntil([&] { return m_host.server().openConnections() == 0; }))
            << "the aborted request's connection is closed";
    }
}

TEST_F(ArtworkLoaderTest, CopiesForCppCallersAndDropsThemWithTheirOwner)
{
    const QUrl logo = m_host.generated({400, 300}, QStringLiteral("logo"), ImageFormat::Png);
    const ArtworkResult copy = test::runTask(loader().copyOf(logo.toString(), {0, 256}, nullptr));
    ASSERT_TRUE(copy.loaded());
    // The longest side, 400, shrinks to 256, and the other side follows: 300 * 256 / 400 = 192.
    EXPECT_EQ(copy.image.size(), QSize(256, 192));
    EXPECT_EQ(copy.sourceSize, QSize(400, 300));
    EXPECT_FALSE(copy.dead());
    EXPECT_EQ(loader().memoryCache().size(), 0) << "copies bounded by their longest side are not kept";

    const QUrl gone = m_host.serveStatus("/logo/gone.png", 404);
    const ArtworkResult dead = test::runTask(loader().copyOf(gone.toString(), {0, 256}, nullptr));
    EXPECT_TRUE(dead.dead());
    EXPECT_TRUE(isArtworkDead(gone.toString())) << "a copy's definite failure counts like the last try's";

    StandInReply never = StandInReply::withStatus(200);
    never.headDelayMs = test::kForever;
    const QUrl stalled = m_host.serve("/logo/stalled.png", never);
    auto owner = std::make_unique<QObject>();
    bool done = false;
    ArtworkResult result;
    auto task = [&]() -> QCoro::Task<void> {
        auto copying = loader().copyOf(stalled.toString(), {0, 256}, owner.get());
        result = co_await std::move(copying);
        done = true;
    };
    auto running = task();
    ASSERT_TRUE(test::waitUntil([&] { return m_host.requestCount("/logo/stalled.png") == 1; }));
    // Destroying the owner acts as a cancel. The waiting coroutine must still be resumed with a
    // Failed result, or it would hang for good.
    owner.reset();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(result.outcome, ArtworkOutcome::Failed);
    EXPECT_TRUE(test::waitUntil([&] { return m_host.server().openConnections() == 0; }));
}

TEST_F(ArtworkLoaderTest, RefusesAHugePictureWithoutTheMemoryToDecodeIt)
{
    // Decoded at four bytes a pixel, 20000 x 20000 would take 1.6 GB, while the limit below is 50
    // MiB. The loader can only stay under it by refusing before it decodes.
    const QUrl url = m_host.serve("/bomb.png", ImageHost::imageReply(test::hugePng({20000, 20000}), ImageFormat::Png));
    // The stand-in's copy of the bytes exists before measuring.
    ASSERT_EQ(m_host.requestCount("/bomb.png"), 0);
    const qint64 before = test::residentBytes();
    // The peak is measured as well, since memory taken for a moment and given back would not show
    // in the resident size afterwards.
    const qint64 peakBefore = test::peakResidentBytes();
    const ArtworkResult result = load(url, ArtworkRoute::Software);
    EXPECT_TRUE(result.dead());
    // The refusal counts as a definite answer, so the picture is not fetched again just to be
    // refused once more.
    EXPECT_TRUE(isArtworkDead(url.toString()));
    EXPECT_LT(test::residentBytes() - before, 50LL << 20);
    EXPECT_LT(test::peakResidentBytes() - peakBefore, 50LL << 20);
}

TEST_F(ArtworkLoaderTest, TheUiLoopKeepsTickingWhileLargePicturesDecode)
{
    // Encoded once and served under twenty addresses, so that no load can be answered from
    // another's cache entry.
    const QByteArray large = test::generatedImageBytes(ImageFormat::Jpeg, {4000, 3000}, 21);
    QList<QUrl> urls;
    for (int i = 0; i < 20; ++i)
        urls << m_host.serve(QStringLiteral("/large/%1.jpg").arg(i), ImageHost::imageReply(large, ImageFormat::Jpeg));

    int finished = 0;
    int loaded = 0;
    std::vector<QCoro::Task<void>> tasks;
    qint64 worstGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // restart() returns the time since the last tick and begins the next measurement, so work
        // that blocks this loop shows up as one long gap.
        worstGapMs = std::max(worstGapMs, sinceTick.restart());
    });
    // Started before the ticker, so the first tick already has a valid time to measure from.
    sinceTick.start();
    ticker.start();
    // The address is taken by value, so each coroutine frame keeps its own copy while it is
    // suspended. The counters are captured by reference and live until the test ends.
    const auto decodeOne = [&](QUrl u) -> QCoro::Task<void> {
        auto loading = loader().load(u.toString(), {1280, 0}, ArtworkRoute::Software);
        const ArtworkResult result = co_await std::move(loading);
        loaded += result.loaded() ? 1 : 0;
        ++finished;
    };
    for (const QUrl &url : urls)
        tasks.push_back(decodeOne(url));
    // Waits for all loads to finish, whether they succeeded or not, so a failed one is reported by
    // the count below and not as a time-out.
    ASSERT_TRUE(test::waitUntil([&] { return finished == 20; }, std::chrono::seconds(60)));
    ticker.stop();
    EXPECT_EQ(loaded, 20);
    // Taking off the 10 ms interval leaves the delay: a gap of 45 ms is 35 ms late and passes,
    // while one of 60 ms is 50 ms late and fails.
    EXPECT_LT(worstGapMs - 10, 50) << "worst gap between 10 ms ticks: " << worstGapMs << " ms";
}

} // namespace
} // namespace zv
