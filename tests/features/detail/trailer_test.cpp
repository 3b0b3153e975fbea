/*
 * Checks how a trailer field becomes a YouTube id and how the trailer view drives its player. The
 * parser is tested as a plain function, while the other tests use a fixture that swaps the global
 * player factory for one making fakes. Such a fake records its calls in an object shared with the
 * fixture, so closing can be counted after the view has gone. The factory starts empty, and a test
 * that wants a player must call installPlayer() first.
 */
#include "features/detail/trailer.h"
#include "features/detail/detail_metrics.h"

#include "support/fake_youtube_player_controller.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

TEST(TrailerTest, ParseYoutubeIdReadsBareIdsAndTheFourLinkForms)
{
    const QString id = QStringLiteral("dQw4w9WgXcQ");
    struct Case
    {
        std::optional<QString> field;
        std::optional<QString> id;
    };
    // A bare id must have exactly 11 characters once trimmed, so the 10 and 12 character ones give
    // nothing. In the precedence cases the losing marker stands first in the text and carries
    // another id, so a parser that took the leftmost match would fail here.
    const QList<Case> cases = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {id, id},
        {QStringLiteral("  a-b_c1234XY \t"), QStringLiteral("a-b_c1234XY")},
        {QStringLiteral("dQw4w9WgXc"), std::nullopt},
        {QStringLiteral("dQw4w9WgXcQQ"), std::nullopt},
        {QStringLiteral("https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ"), id},
        {QStringLiteral("https://youtu.be/dQw4w9WgXcQ?si=Abc123"), id},
        {QStringLiteral("https://www.youtube.com/embed/dQw4w9WgXcQ?autoplay=1"), id},
        {QStringLiteral("http://www.youtube.com/v/dQw4w9WgXcQ"), id},
        {QStringLiteral(" https://youtu.be/dQw4w9WgXcQ "), id},
        {QStringLiteral("https://www.youtube.com/shorts/dQw4w9WgXcQ"), std::nullopt},
        {QStringLiteral("https://youtu.be/short"), std::nullopt},
        // A longer run after a marker still gives its first 11 characters.
        {QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQxyz"), id},
        // Marker precedence: watch parameter, short link, embed, /v/.
        {QStringLiteral("https://youtu.be/AAAAAAAAAAA?v=dQw4w9WgXcQ"), id},
        {QStringLiteral("embed/BBBBBBBBBBB https://youtu.be/dQw4w9WgXcQ"), id},
        {QStringLiteral("/v/CCCCCCCCCCC embed/dQw4w9WgXcQ"), id},
        {QStringLiteral("https://example.com/watch?x=1"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseYoutubeId(c.field), c.id) << (c.field ? c.field->toStdString() : "(none)");
}

class TrailerPlayerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The installed factory captures this fixture, so it must be emptied before the fixture is
        // destroyed; it also leaves the next test without a player.
        youtubePlayerFactory() = {};
        // The view hands its player over to be deleted once closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void installPlayer()
    {
        youtubePlayerFactory() = [this](const YoutubePlayerParams &params, const QString &videoId) {
            madeFor.append(videoId);
            // Holds the parameters of the latest player only, as a list so that their order can be
            // checked too, while madeFor grows with every player made.
            paramsSeen.clear();
            for (const auto &[key, value] : params.toMap())
                paramsSeen.append({key, value.toString()});
            auto made = std::make_unique<FakeYoutubePlayerController>(calls, videoId);
            // Ownership goes to the caller; this plain pointer is valid only while the view's
            // player lives.
            last = made.get();
            return made;
        };
    }

    QStringList madeFor;
    QList<QPair<QString, QString>> paramsSeen;
    std::shared_ptr<FakeYoutubeCalls> calls = std::make_shared<FakeYoutubeCalls>();
    FakeYoutubePlayerController *last = nullptr;
    // Bound to the counter inside calls, so calls has to be declared, and thus initialised, before
    // it.
    const int &closes = calls->closes;
};

TEST_F(TrailerPlayerTest, WithoutAnEmbeddedPlayerNoTrailerIsOffered)
{
    // The link is readable, so the refusals below come from the empty factory alone.
    const QString link = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    EXPECT_FALSE(embeddedYoutubePlayerAvailable());
    EXPECT_FALSE(trailerAvailable(link));
    EXPECT_FALSE(DetailMetrics().hasTrailer(link));
    QObject context;
    runTask(showTrailer(&context, link), std::chrono::seconds(2));

    installPlayer();
    EXPECT_TRUE(trailerAvailable(link));
    EXPECT_TRUE(DetailMetrics().hasTrailer(link));
    EXPECT_FALSE(DetailMetrics().hasTrailer(QStringLiteral("https://www.youtube.com/shorts/dQw4w9WgXcQ")));
    EXPECT_FALSE(DetailMetrics().hasTrailer(QVariant()));
    // An unreadable field ends at once, with a player or without.
    runTask(showTrailer(&context, QStringLiteral("no trailer")), std::chrono::seconds(2));
    // Asking whether a trailer is available must not build a player.
    EXPECT_TRUE(madeFor.isEmpty());
}

TEST_F(TrailerPlayerTest, TheViewMakesOnePlayerAndTheFirstErrorIsFinal)
{
    installPlayer();
    {
        // The inner scope destroys the view before the close count is read at the end.
        YoutubeTrailerViewState view;
        QSignalSpy failed(&view, &YoutubeTrailerViewState::failedChanged);
        view.setVideoId(QStringLiteral("dQw4w9WgXcQ"));
        view.classBegin();
        view.componentComplete();
        // A new id and a second completion after the player exists must not make another one:
        // madeFor keeps the first id alone.
        view.setVideoId(QStringLiteral("AAAAAAAAAAA"));
        view.componentComplete();
        ASSERT_EQ(madeFor, QStringList{QStringLiteral("dQw4w9WgXcQ")});
        ASSERT_TRUE(last);
        EXPECT_EQ(view.controller(), last);
        EXPECT_EQ(view.playerView(), QUrl(QStringLiteral("qrc:/nowhere.qml")));
        ASSERT_FALSE(paramsSeen.isEmpty());
        EXPECT_EQ(paramsSeen.first(), qMakePair(QStringLiteral("autoplay"), QStringLiteral("1")));
        EXPECT_TRUE(paramsSeen.contains(qMakePair(QStringLiteral("disablekb"), QStringLiteral("1"))));
        EXPECT_TRUE(paramsSeen.contains(qMakePair(QStringLiteral("fs"), QStringLiteral("0"))));

        last->report(YoutubeError::none);
        EXPECT_FALSE(view.failed());
        last->report(YoutubeError::notEmbeddable);
        EXPECT_TRUE(view.failed());
        // Once failed, the view stays failed: a later "none" does not clear it and a second error
        // sends no further signal, hence the count of 1.
        last->report(YoutubeError::none);
        last->report(YoutubeError::unknown);
        EXPECT_TRUE(view.failed());
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(closes, 0);
    }
    EXPECT_EQ(closes, 1) << "leaving closes the player";
}

TEST_F(TrailerPlayerTest, OnlyAWellFormedIdReachesAPlayer)
{
    installPlayer();
    // The first value is a link that parseYoutubeId accepts, yet the view refuses it: it takes a
    // bare id and does no parsing of its own.
    for (const QString &bad : {QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), QStringLiteral("dQw4w9WgXcQ&x=1"), QString()}) {
        YoutubeTrailerViewState view;
        view.setVideoId(bad);
        view.componentComplete();
        EXPECT_TRUE(view.failed()) << bad.toStdString();
        EXPECT_EQ(view.controller(), nullptr);
    }
    EXPECT_TRUE(madeFor.isEmpty());
}

} // namespace
} // namespace zv::test
