/*
 * Drives the web player controller against a fake page and a fake clock, so that no browser and no
 * real waiting is involved. A test makes a controller, calls init to load the page and posts a
 * Ready message; from then on commands show up as scripts on the page, and posted events come back
 * as published values. Commands wait for Ready, and much of the work goes through the event loop,
 * so the tests settle before they look. Time limits pass only when a test advances the clock.
 */
#include "player/web/web_youtube_player_controller.h"

#include "core/async/clock.h"
#include "core/http/public_service_hosts.h"
#include "player/web/js_bridge.h"

#include "support/fake_web_page_port.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zv::test {
namespace {

// Every placeholder the controller fills, one it does not know and one that is no placeholder.
const QString kFixturePage = QStringLiteral(
    "id=<<playerId>>;pe=<<pointerEvents>>;vars=<<playerVars>>;os=<<platform>>;host=<<host>>;"
    "every=<<videoStateUpdateInterval>>;api=<<apiScript>>;nonce=<<nonce>>;<<nope>>;<<a1>>;<< playerId>>");

// Without a start second the field is still sent, as null; the comparison is on exact text, so the
// order of the fields counts too.
const QString kLoadScript =
    QStringLiteral(R"(player.loadVideoById({"videoId":"ab-cd_ef","startSeconds":null,"endSeconds":null});)");

// How a command ended, for commands nobody awaits.
struct Ending
{
    bool done = false;
    // Stays empty when the command ended without an exception.
    QString error;
};

// The inner lambda captures nothing and takes the task and the ending as parameters: parameters
// are kept in the coroutine frame, while captures would die with the temporary lambda at the end
// of the statement. QCoro starts it at once, so a command that does not suspend is already done
// when this returns.
template<typename T>
std::shared_ptr<Ending> watch(QCoro::Task<T> task)
{
    auto ending = std::make_shared<Ending>();
    auto watching = [](QCoro::Task<T> t, std::shared_ptr<Ending> e) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception &error) {
            e->error = QString::fromUtf8(error.what());
        }
        // Reached after success and after a caught exception alike, so done alone does not mean
        // the command worked.
        e->done = true;
    }(std::move(task), ending);
    // Letting go of a QCoro task does not cancel its coroutine; it runs on, and its own share of
    // the ending keeps that alive.
    Q_UNUSED(watching);
    return ending;
}

// Lets every queued step run: resumptions and queued signals go through the event loop.
void settle()
{
    // One handled event may queue the next, so a single pass would not be enough for a chain of
    // steps. The fake clock is not moved here.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

class WebYoutubePlayerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The controller goes first, and the commands it ends are then resumed while the clock and
        // the page still exist.
        controller.reset();
        settle();
    }

    WebYoutubePlayerController &make(const QString &videoId, const YoutubePlayerParams &params = trailerPlayerParams(),
                                     std::optional<double> startSeconds = std::nullopt)
    {
        // The port is built on whatever page the fixture holds now, so a test that wants an
        // untouched page replaces that member before calling this. A previous controller is
        // destroyed by the assignment, after the new one has been built.
        controller = WebYoutubePlayerController::fromVideoId(videoId, params, std::make_unique<FakeWebPagePort>(page), clock,
                                                             startSeconds, kFixturePage);
        // The spy is attached after construction and records only what is published from here on.
        values = std::make_unique<QSignalSpy>(controller.get(), &YoutubePlayerController::valueChanged);
        return *controller;
    }

    // The JSON text of a message from the page, with the controller's id and nonce unless given.
    QString message(const nlohmann::ordered_json &entries, std::optional<QString> playerId = std::nullopt,
                    std::optional<QString> nonce = std::nullopt) const
    {
        // The ordered variant keeps the entries as the test wrote them, which matters where one
        // message carries several events. Id and nonce come first.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["playerId"] = playerId.value_or(controller->playerId()).toStdString();
        object["nonce"] = nonce.value_or(controller->nonce()).toStdString();
        for (const auto &[key, value] : entries.items())
            object[key] = value;
        return QString::fromStdString(object.dump());
    }
    // The result tells that the channel took the text, not that the controller accepted it:
    // messages it ignores also return true.
    bool post(const nlohmann::ordered_json &entries) { return page->post(controller->playerId(), message(entries)); }
    void ready()
    {
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(post({{"Ready", nullptr}}));
        settle();
    }
    // Needs at least one published value, since constLast must not be called on an empty list.
    YoutubePlayerValue lastPublished() const { return values->constLast().at(0).value<YoutubePlayerValue>(); }

    // Declared ahead of the controller that is built with it, so it is destroyed after it.
    FakeClock clock;
    // Shared with the port, so the scripts and channels can still be read after the controller has
    // dropped its port.
    std::shared_ptr<FakeWebPage> page = std::make_shared<FakeWebPage>();
    std::unique_ptr<WebYoutubePlayerController> controller;
    std::unique_ptr<QSignalSpy> values;
};

TEST_F(WebYoutubePlayerTest, ThePlayerIdNamesTheChannelAndTheLoadGoesOutOnceReady)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    // The hyphen of the video id becomes an underscore: "ab-cd_ef" gives "youtube_ab_cd_ef". The
    // channel is open from construction, before any init.
    EXPECT_EQ(player.playerId(), QStringLiteral("youtube_ab_cd_ef"));
    EXPECT_TRUE(page->channels.contains(QStringLiteral("youtube_ab_cd_ef")));
    // Only the form of the nonce is fixed, 32 lowercase hex digits; tests that need its value ask
    // the controller.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(player.nonce()).hasMatch());
    settle();
    EXPECT_TRUE(page->scripts.isEmpty()) << "nothing goes out before init";
    player.init();
    // A repeated init must not load the page a second time.
    player.init();
    ASSERT_EQ(page->loads.size(), 1);
    settle();
    EXPECT_TRUE(page->scripts.isEmpty()) << "nor before Ready";
    ready();
    EXPECT_EQ(page->scripts, QStringList{kLoadScript});
    // A second Ready changes nothing.
    ready();
    EXPECT_EQ(page->scripts, QStringList{kLoadScript});
}

TEST_F(WebYoutubePlayerTest, AStartSecondGoesIntoTheLoad)
{
    make(QStringLiteral("ab-cd_ef"), trailerPlayerParams(), 75.5).init();
    ready();
    EXPECT_EQ(page->scripts,
              QStringList{QStringLiteral(R"(player.loadVideoById({"videoId":"ab-cd_ef","startSeconds":75.5,"endSeconds":null});)")});
}

TEST_F(WebYoutubePlayerTest, AnIdThatIsNotPlainIsRefusedAtEveryEntry)
{
    // Markup, an empty id, one of 65 characters, a trailing newline, a space and a query
    // separator. The newline has its own case because a pattern ending in $ would also match just
    // before a final newline.
    const QStringList refused = {QStringLiteral(R"(x"><script>)"), QString(), QString(65, QLatin1Char('a')),
                                 QStringLiteral("abc\n"), QStringLiteral("ab cd"), QStringLiteral("ab&v=cd")};
    for (const QString &id : refused) {
        SCOPED_TRACE(id.toStdString());
        // At construction: no channel, no page, no script, and the value says invalidParam.
        page = std::make_shared<FakeWebPage>();
        WebYoutubePlayerController &bad = make(id);
        bad.init();
        settle();
        EXPECT_TRUE(page->channels.isEmpty());
        EXPECT_TRUE(page->loads.isEmpty());
        EXPECT_TRUE(page->scripts.isEmpty());
        EXPECT_EQ(bad.value().error, YoutubeError::invalidParam);
        // The refusal is published once, and late enough for a spy attached after construction to
        // see it.
        ASSERT_EQ(values->size(), 1);
        EXPECT_EQ(lastPublished().error, YoutubeError::invalidParam);

        // Through loadVideoById and a link's `v` on a player that is fine.
        page = std::make_shared<FakeWebPage>();
        WebYoutubePlayerController &good = make(QStringLiteral("ab-cd_ef"));
        good.init();
        ready();
        // The load of the good id has gone out by now; with it cleared, a script found at the end
        // could only come from the refused id.
        page->scripts.clear();
        values->clear();
        auto loading = watch(good.loadVideoById(id));
        settle();
        EXPECT_TRUE(loading->done);
        EXPECT_EQ(good.value().error, YoutubeError::invalidParam);
        // The error is reset by hand, so that the next check shows what the link did and not what
        // loadVideoById left behind.
        good.update({.error = YoutubeError::none});
        QUrl link(QStringLiteral("https://www.youtube.com/watch"));
        // Encoding keeps the id a single value: "ab&v=cd" becomes "ab%26v%3Dcd" and reaches the
        // controller whole, where the bare ampersand would split it into two parameters.
        link.setQuery(QStringLiteral("v=") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
        EXPECT_FALSE(page->navigate(link));
        settle();
        EXPECT_EQ(good.value().error, id.isEmpty() ? YoutubeError::none : YoutubeError::invalidParam)
            << "an empty v is no link to a video";
        EXPECT_TRUE(page->scripts.isEmpty());
    }
}

TEST_F(WebYoutubePlayerTest, ThePageGetsItsPlaceholdersFilledAndUnknownOnesKept)
{
    struct Case
    {
        const char *name;
        YoutubePlayerParams params;
        QString vars;
    };
    // The variables are compared as text, so both the order of the keys and the spelling of
    // booleans as 1 and 0 are fixed. The argument of archivePlayerParams shows up as
    // cc_load_policy 1.
    const QList<Case> cases = {
        {"trailer", trailerPlayerParams(),
         QStringLiteral(R"({"autoplay":1,"mute":0,"cc_lang_pref":"en","cc_load_policy":0,"color":"white","controls":1,)"
                        R"("disablekb":1,"enablejsapi":1,"fs":0,"hl":"en","iv_load_policy":1,"loop":0,"playsinline":1,"rel":1})")},
        {"shorts", shortsPlayerParams(),
         QStringLiteral(R"({"autoplay":1,"mute":0,"cc_lang_pref":"en","cc_load_policy":0,"color":"white","controls":0,)"
                        R"("disablekb":1,"enablejsapi":1,"fs":0,"hl":"en","iv_load_policy":3,"loop":1,"playsinline":1,"rel":0})")},
        {"archive with captions", archivePlayerParams(true),
         QStringLiteral(R"({"autoplay":1,"mute":0,"cc_lang_pref":"en","cc_load_policy":1,"color":"white","controls":0,)"
                        R"("disablekb":1,"enablejsapi":1,"fs":0,"hl":"en","iv_load_policy":3,"loop":0,"playsinline":1,"rel":0})")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page = std::make_shared<FakeWebPage>();
        WebYoutubePlayerController &player = make(QStringLiteral("dQw4w9WgXcQ"), c.params);
        player.init();
        ASSERT_EQ(page->loads.size(), 1);
        // Passing both values to one arg call fills them in a single pass, so a percent sign
        // inside the variables could not be taken for a marker. The last three items of the
        // fixture page must come through as written.
        const QString expected =
            QStringLiteral("id=youtube_dQw4w9WgXcQ;pe=initial;vars=%1;os=linux;host=https://www.youtube-nocookie.com;"
                           "every=100;api=https://www.youtube.com/iframe_api;nonce=%2;<<nope>>;<<a1>>;<< playerId>>")
                .arg(c.vars, player.nonce());
        EXPECT_EQ(page->loads[0].first, expected);
        EXPECT_EQ(page->loads[0].second, QUrl(QStringLiteral("https://www.youtube-nocookie.com/")));
    }
    // A value that looks like a placeholder is not filled again.
    EXPECT_EQ(WebYoutubePlayerController::fillPlaceholders(QStringLiteral("<<a>><<b>>"),
                                                           {{QStringLiteral("a"), QStringLiteral("<<b>>")},
                                                            {QStringLiteral("b"), QStringLiteral("x")}}),
              QStringLiteral("<<b>>x"));
}

TEST_F(WebYoutubePlayerTest, ACommandWaitsThirtySecondsForReadyAndALateReadyDoesNotReviveIt)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    // The limit counts from init: before it a command waits without one.
    auto early = watch(player.playVideo());
    // Sixty seconds is twice the limit, so a limit counted from the creation of the command would
    // already have ended it.
    clock.advanceMs(60'000);
    settle();
    EXPECT_FALSE(early->done);
    player.init();
    auto playing = watch(player.playVideo());
    // The limit is met from just below: 29,900 ms leaves the command waiting, and the next 100 ms
    // make up the full 30,000.
    clock.advanceMs(29'900);
    settle();
    EXPECT_FALSE(playing->done);
    clock.advanceMs(100);
    // The early command ends together with the later one, as both are measured from init. Their
    // resumption passes through the event loop, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return playing->done && early->done; }));
    EXPECT_EQ(playing->error, QStringLiteral("YouTube player failed to initialize within 30 seconds."));
    EXPECT_EQ(early->error, playing->error);
    // The load queued by init has run out as well, so this Ready finds nothing to send.
    ready();
    EXPECT_TRUE(page->scripts.isEmpty()) << "neither the load nor a play comes back";
    // The player stays usable: a later command goes out at once.
    auto again = watch(player.playVideo());
    settle();
    EXPECT_TRUE(again->done);
    EXPECT_TRUE(again->error.isEmpty());
    EXPECT_EQ(page->scripts, QStringList{QStringLiteral("player.playVideo();")});
}

TEST_F(WebYoutubePlayerTest, ASeekBeforeInitGoesOutAtReadyAndTheCommandsReadAsTheTableSays)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    // A whole number is written with a decimal, 12 as "12.0".
    auto seeking = watch(player.seekTo(12));
    settle();
    EXPECT_FALSE(seeking->done);
    // eval does not wait for init, only for Ready.
    ready();
    EXPECT_TRUE(seeking->done);
    // The load is absent because init has not been called; it follows below and is cleared before
    // the commands are compared.
    EXPECT_EQ(page->scripts, QStringList{QStringLiteral("player.seekTo(12.0, true)")});
    player.init();
    settle();
    page->scripts.clear();
    // These calls are not awaited one by one, so the list also fixes that scripts go out in the
    // order of the calls.
    watch(player.seekTo(75.5));
    watch(player.pauseVideo());
    watch(player.stopVideo());
    watch(player.setCaptionsEnabled(true));
    watch(player.setCaptionsEnabled(false));
    settle();
    // Both module names are tried, each in its own try block, so that a failure on the first does
    // not keep the second from running.
    EXPECT_EQ(page->scripts, (QStringList{
                                 QStringLiteral("player.seekTo(75.5, true)"),
                                 QStringLiteral("player.pauseVideo();"),
                                 QStringLiteral("player.stopVideo();"),
                                 QStringLiteral("try{player.loadModule('captions')}catch(e){};try{player.loadModule('cc')}catch(e){};"),
                                 QStringLiteral("try{player.unloadModule('captions')}catch(e){};try{player.unloadModule('cc')}catch(e){};"),
                             }));
}

TEST_F(WebYoutubePlayerTest, CurrentTimeOfAnEmptyOrNonNumericOrFailedResultIsZero)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    player.init();
    ready();
    // An empty optional stands for a call that failed. "nan" needs its own case because Qt's
    // number parsing accepts it, and a NaN position would not even compare equal to itself.
    const QList<std::pair<std::optional<QString>, double>> cases = {
        {QString(), 0.0}, {QStringLiteral("abc"), 0.0}, {std::nullopt, 0.0}, {QStringLiteral("12.5"), 12.5}, {QStringLiteral("nan"), 0.0}};
    for (const auto &[answer, seconds] : cases) {
        // The explicit wrapping fills the outer optional even when the answer is empty, so the
        // failure is carried by the inner one.
        page->answer = [answer](const QString &) { return std::optional<std::optional<QString>>(answer); };
        EXPECT_EQ(runTask(player.currentTime()), seconds) << answer.value_or(QStringLiteral("(failed)")).toStdString();
    }
    EXPECT_EQ(page->scripts.last(), QStringLiteral("player.getCurrentTime();"));
    page->answer = [](const QString &) { return std::optional<std::optional<QString>>(QStringLiteral("[1]")); };
    // The text is valid JSON but an array and no object. Video data reports that as an error,
    // where the current time falls back to zero.
    EXPECT_THROW(runTask(player.videoData()), YoutubePlayerError);
    EXPECT_EQ(page->scripts.last(), QStringLiteral("getVideoData()"));
}

TEST_F(WebYoutubePlayerTest, PageEventsMoveTheValueAsTheTablesSay)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    player.init();
    ready();
    // The controller asks for the duration and the video data by itself once a video plays; other
    // scripts get an empty text.
    page->answer = [](const QString &script) -> std::optional<std::optional<QString>> {
        if (script == QLatin1String("player.getDuration();"))
            return QStringLiteral("212.7");
        if (script == QLatin1String("getVideoData()"))
            return QStringLiteral(R"({"video_id":"ab-cd_ef","author":"An author","title":"A title","videoQuality":"hd720"})");
        return QString();
    };
    // An error is put in place first, so that its clearing by the playing state can be seen.
    player.update({.error = YoutubeError::notEmbeddable});
    settle();
    values->clear();

    ASSERT_TRUE(post({{"StateChange", 1}}));
    // Two values are expected: the new state at once, then the same video with its meta data after
    // the page has answered.
    ASSERT_TRUE(waitUntil([&] { return values->size() == 2; }));
    EXPECT_EQ(values->at(0).at(0).value<YoutubePlayerValue>().playerState, PlayerState::playing);
    EXPECT_EQ(values->at(0).at(0).value<YoutubePlayerValue>().error, YoutubeError::none) << "playing clears the error";
    // The duration comes in seconds and is kept in milliseconds: "212.7" gives 212,700.
    const YoutubeMetaData meta{QStringLiteral("ab-cd_ef"), QStringLiteral("A title"), QStringLiteral("An author"),
                               std::chrono::milliseconds(212'700)};
    EXPECT_EQ(player.value().metaData, meta);
    // The same video playing again keeps its meta data.
    ASSERT_TRUE(post({{"StateChange", 2}}));
    ASSERT_TRUE(post({{"StateChange", 1}}));
    settle();
    // States 2 and 1 publish one value each, 2 + 2 = 4; a fifth would mean that the meta data had
    // been published again.
    EXPECT_EQ(values->size(), 4);

    struct Case
    {
        const char *name;
        nlohmann::ordered_json entries;
        PlayerState state;
        YoutubeError error;
    };
    // The cases run in order on one player, and each starts from the value the last one left:
    // "abc" changes only the error, so the state is still buffering. Error codes are taken as text
    // or number. The huge code is 2^32 + 1, which cut to 32 bits would pass for state 1, playing;
    // it must end as unknown. The text "1" is not accepted as a state, but the error after it in
    // the same message is still read.
    const QList<Case> cases = {
        {"4 is no state", {{"StateChange", 4}}, PlayerState::unknown, YoutubeError::none},
        {"-1", {{"StateChange", -1}}, PlayerState::unStarted, YoutubeError::none},
        {"a state keeps the error", {{"PlayerError", "150"}, {"StateChange", 3}}, PlayerState::buffering,
         YoutubeError::sameAsNotEmbeddable},
        {"a text with no number", {{"PlayerError", "abc"}}, PlayerState::buffering, YoutubeError::unknown},
        {"152", {{"PlayerError", 152}}, PlayerState::buffering, YoutubeError::sameAsNotEmbeddable2},
        {"a huge code", {{"StateChange", 4294967297LL}}, PlayerState::unknown, YoutubeError::sameAsNotEmbeddable2},
        {"a state that is no integer fails alone", {{"StateChange", "1"}, {"PlayerError", 100}}, PlayerState::unknown,
         YoutubeError::videoNotFound},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(post(c.entries));
        settle();
        EXPECT_EQ(player.value().playerState, c.state) << c.name;
        EXPECT_EQ(player.value().error, c.error) << c.name;
        EXPECT_EQ(lastPublished(), player.value()) << c.name;
    }

    // A quality that is no text ends its message: the rate after it is not read.
    ASSERT_TRUE(post({{"PlaybackRateChange", 1.5}, {"PlaybackQualityChange", 7}, {"PlaybackRateChange", 2}}));
    ASSERT_TRUE(post({{"PlaybackQualityChange", "hd1080"}, {"ApiChange", nullptr}, {"FullscreenButtonPressed", nullptr}}));
    settle();
    EXPECT_EQ(player.value().playbackRate, 1.5);
    EXPECT_EQ(player.value().playbackQuality, QStringLiteral("hd1080"));

    QSignalSpy positions(&player, &YoutubePlayerController::videoStateChanged);
    // The state arrives as JSON text inside the JSON message and is parsed a second time.
    ASSERT_TRUE(post({{"VideoState", R"({"currentTime":12.3456,"loadedFraction":0.5})"}}));
    ASSERT_TRUE(post({{"VideoState", R"({"loadedFraction":0.5})"}}));
    ASSERT_TRUE(post({{"VideoState", R"({"currentTime":"soon"})"}}));
    EXPECT_TRUE(positions.isEmpty()) << "delivered later, not inside the message";
    settle();
    // Three messages give two positions: a missing time counts as zero, while a time that is no
    // number publishes nothing.
    ASSERT_EQ(positions.size(), 2);
    // The fraction is cut, not rounded: 12.3456 s gives 12,345 ms, where rounding would give
    // 12,346.
    EXPECT_EQ(positions.at(0).at(0).value<YoutubeVideoState>().position, std::chrono::milliseconds(12'345));
    EXPECT_EQ(positions.at(1).at(0).value<YoutubeVideoState>().position, std::chrono::milliseconds(0));
}

TEST_F(WebYoutubePlayerTest, AMessageWithoutTheRightIdAndNonceChangesNothing)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    player.init();
    settle();
    values->clear();
    const QString channel = player.playerId();
    // Each text fails for a reason of its own: another id, a wrong, an empty or an absent nonce,
    // an array at the top, too much text, very deep nesting and no JSON at all. The padded message
    // carries the right id and nonce, so only its size can be what stops it.
    const QStringList strangers = {
        message({{"Ready", nullptr}, {"StateChange", 1}}, QStringLiteral("youtube_other")),
        message({{"Ready", nullptr}, {"StateChange", 1}}, std::nullopt, QStringLiteral("0123")),
        message({{"Ready", nullptr}, {"StateChange", 1}}, std::nullopt, QString()),
        QStringLiteral(R"({"playerId":"youtube_ab_cd_ef","Ready":null,"StateChange":1})"),
        QStringLiteral(R"(["Ready"])"),
        message({{"Ready", nullptr}, {"padding", std::string(70'000, ' ')}}),
        QString(100'000, QLatin1Char('[')),
        QStringLiteral("not json"),
    };
    for (const QString &text : strangers)
        ASSERT_TRUE(page->post(channel, text));
    settle();
    EXPECT_TRUE(values->isEmpty());
    EXPECT_EQ(player.value(), YoutubePlayerValue());
    // The load from init is still waiting here, so a Ready that counted would have sent it.
    EXPECT_TRUE(page->scripts.isEmpty()) << "no Ready counted";
}

TEST_F(WebYoutubePlayerTest, ClosingBeforeInitSendsNoStopAndEndsAtOnce)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    auto waiting = watch(player.playVideo());
    auto closing = watch(player.close());
    // Checked without settling: with no page loaded there is nothing to stop, and close ends
    // within the call itself.
    EXPECT_TRUE(closing->done);
    settle();
    EXPECT_TRUE(page->scripts.isEmpty());
    // The port is released by close and not by the destructor, as the fixture still holds the
    // controller.
    EXPECT_TRUE(page->portGone);
    EXPECT_EQ(page->removedChannels, QStringList{QStringLiteral("youtube_ab_cd_ef")});
    EXPECT_TRUE(waiting->done);
    // A command that still waits for Ready is ended with an error and not left hanging.
    EXPECT_EQ(waiting->error, QStringLiteral("closed"));
}

TEST_F(WebYoutubePlayerTest, ClosingANeverReadyPageDoesNotWait)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    player.init();
    auto closing = watch(player.close());
    // The page has been loaded this time but has not reported Ready, so no stop is sent and there
    // is no answer to wait for.
    EXPECT_TRUE(closing->done);
    EXPECT_TRUE(page->scripts.isEmpty());
    EXPECT_TRUE(page->portGone);
}

TEST_F(WebYoutubePlayerTest, ClosingAReadyButSilentPageWaitsTwoSecondsAndNothingPublishesAfter)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    player.init();
    ready();
    // Moves the value away from its default, so that the comparison after closing has something to
    // protect.
    ASSERT_TRUE(post({{"StateChange", 2}}));
    settle();
    values->clear();
    // The page has no answer set, so the stop stays open and close gives up by the clock: not yet
    // at 1,900 ms, but at 2,000.
    auto closing = watch(player.close());
    settle();
    EXPECT_EQ(page->scripts.last(), QStringLiteral("player.stopVideo();"));
    clock.advanceMs(1'900);
    settle();
    EXPECT_FALSE(closing->done);
    EXPECT_FALSE(page->portGone);
    clock.advanceMs(100);
    ASSERT_TRUE(waitUntil([&] { return closing->done; }));
    // Running out of time is a normal end for close and is not reported as an error.
    EXPECT_TRUE(closing->error.isEmpty());
    EXPECT_TRUE(page->portGone);
    EXPECT_EQ(player.webView(), nullptr);

    QSignalSpy positions(&player, &YoutubePlayerController::videoStateChanged);
    const YoutubePlayerValue before = player.value();
    // After close both publishing calls are ignored, value and signals stay as they were, and a
    // new command fails at once instead of waiting for a Ready.
    player.update({.playerState = PlayerState::playing});
    player.publishVideoState(YoutubeVideoState{std::chrono::milliseconds(5)});
    auto late = watch(player.playVideo());
    settle();
    EXPECT_TRUE(values->isEmpty());
    EXPECT_TRUE(positions.isEmpty());
    EXPECT_EQ(player.value(), before);
    EXPECT_EQ(late->error, QStringLiteral("closed"));
}

TEST_F(WebYoutubePlayerTest, ClosingAReadyPageThatAnswersEndsWithTheAnswer)
{
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    // An empty text is still an answer, and that is enough to let close finish.
    page->answer = [](const QString &) { return std::optional<std::optional<QString>>(QString()); };
    player.init();
    ready();
    auto closing = watch(player.close());
    ASSERT_TRUE(waitUntil([&] { return closing->done; }));
    EXPECT_EQ(page->countOf(QStringLiteral("player.stopVideo();")), 1);
    // The clock has not moved, so close ended through the answer and not through its two seconds.
    EXPECT_EQ(clock.monotonicMicros(), 0);
}

TEST_F(WebYoutubePlayerTest, LinksLoadInPlaceOrReachTheOpener)
{
    QList<QUrl> opened;
    // The launcher is shared by the whole process and the replacement refers to a local list, so
    // the saved one must be put back before the test ends.
    const YoutubeLauncher saved = youtubeLauncher();
    youtubeLauncher() = [&opened](QUrl url) -> QCoro::Task<bool> {
        opened.append(url);
        co_return true;
    };
    WebYoutubePlayerController &player = make(QStringLiteral("ab-cd_ef"));
    player.init();
    ready();
    page->scripts.clear();

    // A false result keeps the page from following the link itself. A watch link is loaded into
    // the running player instead, whether it asks for the same window or a new one.
    EXPECT_FALSE(page->navigate(QUrl(QStringLiteral("https://www.youtube.com/watch?v=XyZ_123"))));
    EXPECT_FALSE(page->navigate(QUrl(QStringLiteral("https://www.youtube.com/watch?v=Other_1")), WebPagePort::Request::newWindow));
    EXPECT_FALSE(page->navigate(QUrl(QStringLiteral("https://www.youtube.com/x?feature=emb_title"))));
    EXPECT_FALSE(page->navigate(QUrl(QStringLiteral("https://twitter.com/share")), WebPagePort::Request::newWindow));
    // This link is dropped altogether: it is neither loaded nor handed to the launcher, unlike the
    // one with feature=emb_title.
    EXPECT_FALSE(page->navigate(QUrl(QStringLiteral("https://www.youtube.com/x?feature=foo"))));
    // The page's own address has to be let through, or the player page could not load.
    EXPECT_TRUE(page->navigate(player.baseUrl()));
    settle();
    EXPECT_EQ(page->scripts,
              (QStringList{QStringLiteral(R"(player.loadVideoById({"videoId":"XyZ_123","startSeconds":null,"endSeconds":null});)"),
                           QStringLiteral(R"(player.loadVideoById({"videoId":"Other_1","startSeconds":null,"endSeconds":null});)")}));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.youtube.com/x?feature=emb_title")),
                                   QUrl(QStringLiteral("https://twitter.com/share"))}));
    youtubeLauncher() = saved;
}

TEST_F(WebYoutubePlayerTest, TheFactoryGivesEachPlayerAPortOfItsOwn)
{
    int made = 0;
    const YoutubePlayerFactory factory = webYoutubePlayerFactory(
        [&]() -> std::unique_ptr<WebPagePort> {
            ++made;
            return std::make_unique<FakeWebPagePort>(page);
        },
        clock);
    std::unique_ptr<YoutubePlayerController> player = factory(shortsPlayerParams(), QStringLiteral("ab-cd_ef"));
    ASSERT_TRUE(player);
    // One port for one player; a port is tied to a single controller and handed over as a unique
    // pointer.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(player->initialVideoId(), QStringLiteral("ab-cd_ef"));
    EXPECT_EQ(player->viewSource(), QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/YoutubePlayer.qml")));
    // The channel is there although init has not been called on the new player.
    EXPECT_TRUE(page->channels.contains(QStringLiteral("youtube_ab_cd_ef")));
    // With no way to make a port the factory gives back an empty pointer, so callers have to check
    // the result.
    EXPECT_FALSE(webYoutubePlayerFactory({}, clock)(shortsPlayerParams(), QStringLiteral("ab")));
}

TEST(JsBridgeTest, EncodesFieldsInTheirOrder)
{
    // The fields keep the order given, b before a, where a QJsonObject would sort them. 12.0 keeps
    // its decimal, the quote is escaped but the slash is not, and an empty QJsonValue is written
    // as null.
    EXPECT_EQ(JsBridge::encode({{QStringLiteral("b"), QJsonValue(true)},
                                {QStringLiteral("a"), QJsonValue(12.0)},
                                {QStringLiteral("c"), QJsonValue(QStringLiteral("x\"</script>"))},
                                {QStringLiteral("d"), QJsonValue()}}),
              QStringLiteral(R"({"b":true,"a":12.0,"c":"x\"</script>","d":null})"));
}

} // namespace
} // namespace zv::test
