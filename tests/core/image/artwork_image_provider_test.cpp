#include "core/image/artwork_image_provider.h"

#include "core/app_library.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/run_task.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ArtworkImageSource, CarriesAnyAddressThroughTheEngineUnchanged)
{
    const QString addresses[] = {
        QStringLiteral("http://img.test/poster.jpg"),
        QStringLiteral("https://img.test/a b/%2F%3A?x=1&y=%20#frag"),
        QStringLiteral("http://img.test/фильм/ポスター.png?q=é"),
        QStringLiteral("http://img.test/../../etc/passwd"),
    };
    // The samples hold spaces, percent escapes, a query, a fragment, non-Latin letters and "..",
    // which URL handling could rewrite on the way.
    for (const QString &url : addresses) {
        for (ArtworkRoute route : {ArtworkRoute::Network, ArtworkRoute::Software}) {
            const ArtworkImageId id{route, 360, 2, url};
            const QUrl source = artworkImageSource(id);
            EXPECT_EQ(source.scheme(), "image");
            EXPECT_EQ(source.host(), "artwork");
            // The engine hands the provider the source less "image://artwork/".
            const QString handed = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
            // Without scheme and authority the source still starts with a slash, which mid(1)
            // drops. What is left has four parts split by slashes, route, width, try and address,
            // so the slashes inside an address must be encoded or the split would go wrong.
            EXPECT_EQ(parseArtworkImageId(handed), id) << url.toStdString();
        }
    }
    // An Image does nothing when it is given the source it already has. The differing try number
    // makes the URL differ, and so a retry really loads.
    EXPECT_NE(artworkImageSource({ArtworkRoute::Network, 360, 0, addresses[0]}),
              artworkImageSource({ArtworkRoute::Network, 360, 1, addresses[0]}))
        << "each try is a new source";

    // These break the form in turn: nothing at all, missing parts, an unknown route, a width that
    // is no number or is negative, an address part that does not decode, and a part too many.
    for (const char *bad : {"", "net", "net/360/0", "gif/360/0/aHR0cA", "net/wide/0/aHR0cA", "net/-1/0/aHR0cA",
                            "net/360/0/not*base64!", "net/360/0/aHR0cA/extra"})
        EXPECT_FALSE(parseArtworkImageId(QString::fromLatin1(bad))) << bad;
}

TEST(ArtworkImageProvider, AnImageItemLoadsThroughTheLoader)
{
    test::ArtworkScope scope;
    test::ImageHost host;
    QQmlEngine engine;
    prepareEngine(engine);
    const QUrl url = host.generated({1000, 1500}, QStringLiteral("direct"), test::ImageFormat::Webp);
    QQmlComponent component(&engine);
    // With "cache: false" the item bypasses Qt's own pixmap cache, so the source has to go to the
    // provider.
    component.setData("import QtQuick\nImage { cache: false }\n", QUrl(QStringLiteral("qrc:/provider_test.qml")));
    std::unique_ptr<QQuickItem> image(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{"source", artworkImageSource({ArtworkRoute::Software, 360, 0, url.toString()})}})));
    ASSERT_TRUE(image);
    ASSERT_TRUE(test::waitUntil([&] { return image->property("status").toInt() == 1; })); // Image.Ready
    // The item reports the size of the decoded picture, not of the served one: 1000 x 1500 at
    // width 360 gives 360 * 1500 / 1000 = 540.
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(360, 540));

    image->setProperty("source", QUrl(QStringLiteral("image://artwork/net/360/0/bm90IGFuIGFkZHJlc3M")));
    EXPECT_TRUE(test::waitUntil([&] { return image->property("status").toInt() == 3; })); // Image.Error
    // Still the one request of the first picture, so the source that ended in an error never
    // reached the host.
    EXPECT_EQ(host.server().requestCount(), 1);
}

TEST(ArtworkImageProvider, AnImageThatGoesAwayAbortsItsRequest)
{
    test::ArtworkScope scope;
    test::ImageHost host;
    test::StandInReply never = test::StandInReply::withStatus(200);
    // The head of the reply is held back for good, so the request stays in flight until the client
    // drops it; the 200 is never delivered.
    never.headDelayMs = test::kForever;
    const QUrl url = host.serve("/stalled.png", never);
    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { cache: false }\n", QUrl(QStringLiteral("qrc:/provider_abort_test.qml")));
    std::unique_ptr<QQuickItem> image(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{"source", artworkImageSource({ArtworkRoute::Network, 360, 0, url.toString()})}})));
    ASSERT_TRUE(image);
    // The item must not go before its request has arrived, or there would be nothing in flight to
    // abort.
    ASSERT_TRUE(test::waitUntil([&] { return host.requestCount("/stalled.png") == 1; }));
    EXPECT_EQ(ArtworkLoader::instance().requestsInFlight(), 1);
    // Only the item goes here; the engine stays alive, unlike in the next test.
    image.reset();
    EXPECT_TRUE(test::waitUntil([&] { return ArtworkLoader::instance().requestsInFlight() == 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return host.server().openConnections() == 0; }));
}

// The engine deletes a response only from its image reader thread, which ends with the engine:
// a response still loading then is aborted and deleted all the same.
TEST(ArtworkImageProvider, AResponseStillLoadingWhenItsEngineGoesIsAbortedAndDeleted)
{
    const auto responsesGone = [] {
        return test::waitUntil([] {
            // deleteLater() merely posts an event. Sending the deferred deletions by hand in each
            // poll lets them happen inside this wait.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ArtworkImageProvider::responsesAlive() == 0;
        });
    };
    // The count covers the whole process, so it has to be zero before the test can expect exactly
    // one response below.
    ASSERT_TRUE(responsesGone()) << "an earlier test left a response behind";
    test::ArtworkScope scope;
    test::ImageHost host;
    test::StandInReply never = test::StandInReply::withStatus(200);
    never.headDelayMs = test::kForever;
    const QUrl url = host.serve("/stalled.png", never);
    // Held by pointer so that the test can end the engine at a chosen moment, before the host and
    // the scope go.
    auto engine = std::make_unique<QQmlEngine>();
    prepareEngine(*engine);
    // The item is declared outside the block and the component inside it, so the component is gone
    // before its engine is destroyed while the item lives on.
    std::unique_ptr<QQuickItem> image;
    {
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nImage { cache: false }\n", QUrl(QStringLiteral("qrc:/provider_engine_test.qml")));
        image.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"source", artworkImageSource({ArtworkRoute::Network, 360, 0, url.toString()})}})));
    }
    ASSERT_TRUE(image);
    ASSERT_TRUE(test::waitUntil([&] { return host.requestCount("/stalled.png") == 1; }));
    EXPECT_EQ(ArtworkImageProvider::responsesAlive(), 1);

    // Nothing waits between the two resets, so the engine goes down right after the item, without
    // the event loop running here to finish the response first.
    image.reset();
    engine.reset();
    EXPECT_TRUE(test::waitUntil([&] { return ArtworkLoader::instance().requestsInFlight() == 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return host.server().openConnections() == 0; }));
    EXPECT_TRUE(responsesGone());
}

} // namespace
} // namespace zv
