// The trending shorts feed: reading one clip and one answer, the derived title, label and
// picture address, and the one fetch of the process against the maker-service stand-in over
// loopback, its time limit on a fake clock.

#include "features/home/short_clips.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/http/public_service_hosts.h"
#include "core/reactive/provider_container.h"
#include "data/models/model_json.h"
#include "support/maker_service_scope.h"
#include "support/run_task.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace zv {

// GoogleTest finds this printer through the namespace of its argument, so it has to stay in zv
// beside ShortClip. A failed comparison of clips, or of lists of them, then shows the three
// fields.
void PrintTo(const ShortClip &clip, std::ostream *out)
{
    *out << "{" << clip.id.toStdString() << " | " << clip.title.toStdString() << " | " << clip.channel.toStdString() << "}";
}

} // namespace zv

using namespace zv;
using namespace zv::test;
using namespace std::chrono_literals;

namespace {

const QString kShortsPath = QStringLiteral("/api/shorts.php");

// One entry as raw JSON, then what must come of it, in the order the rows below fill it. The
// display text is empty when the title holds nothing but hashtags, and the label is what then
// stands in for it. The picture's path is given percent-encoded.
struct ClipCase
{
    const char *entry;
    QString id, title, channel, display, label, thumbPath;
};

TEST(ShortClip, ReadsAnEntryAndDerivesItsTitleLabelAndPicture)
{
    // Written as code points, because in a literal these three would look like a plain blank or
    // like nothing at all.
    const QString nbsp = QString(QChar(0x00A0));
    const QString ideographic = QString(QChar(0x3000));
    const QString bom = QString(QChar(0xFEFF));
    // A missing, empty or non-text id refuses the whole entry, as does an entry that is no object.
    // A bad title or channel, in the cases further down, only falls back.
    const char *refused[] = {R"({"id":""})", R"({"id":12,"title":"Twelve"})", R"({"id":null})", R"({"title":"no id"})",
                             R"({"id":["abc"]})", R"(["abc"])", R"("abc")"};
    // A missing title becomes "Short", and that counts as a real title: with the channel "Coast
    // Cams" the label is still "Short". Hashtags are taken out in a single pass, so "#d#e" loses
    // "#d" and keeps "#e", although "#e" now begins a word.
    const ClipCase cases[] = {
        {R"({"id":"abc"})", "abc", "Short", "", "Short", "Short", "/vi/abc/oardefault.jpg"},
        // The id goes as sent; a blank title and a channel that is no text count as missing.
        {R"({"id":" a b ","title":" \t ","channel":7})", " a b ", "Short", "", "Short", "Short",
         "/vi/%20a%20b%20/oardefault.jpg"},
        // Trimming takes every ECMAScript space, U+FEFF and U+00A0 among them.
        {R"({"id":"x","title":"\ufeff","channel":"\u00a0C\ufeff"})", "x", "Short", "C", "Short", "Short",
         "/vi/x/oardefault.jpg"},
        {R"({"id":"x","title":42,"channel":"  Coast Cams "})", "x", "Short", "Coast Cams", "Short", "Short",
         "/vi/x/oardefault.jpg"},
        // Hashtags alone: the channel stands in, else the raw title.
        {R"({"id":"x","title":"  #fyp #viral ","channel":" Coast Cams "})", "x", "#fyp #viral", "Coast Cams", "",
         "Coast Cams", "/vi/x/oardefault.jpg"},
        {R"({"id":"x","title":"#fyp #viral","channel":"  "})", "x", "#fyp #viral", "", "", "#fyp #viral",
         "/vi/x/oardefault.jpg"},
        {R"({"id":"x","title":"#a  Big #b  day","channel":"C"})", "x", "#a  Big #b  day", "C", "Big day", "Big day",
         "/vi/x/oardefault.jpg"},
        // A "#" inside a word is no hashtag, nor is the second of "#d#e" (its "#" follows a letter).
        {R"({"id":"x","title":"a#b c #d#e ##"})", "x", "a#b c #d#e ##", "", "a#b c #e ##", "a#b c #e ##",
         "/vi/x/oardefault.jpg"},
        {R"({"id":"a/b?c","title":"Morning surf #waves #sea"})", "a/b?c", "Morning surf #waves #sea", "",
         "Morning surf", "Morning surf", "/vi/a%2Fb%3Fc/oardefault.jpg"},
        {R"({"id":"#%é.."})", "#%é..", "Short", "", "Short", "Short", "/vi/%23%25%C3%A9../oardefault.jpg"},
    };
    // Spaces beyond ASCII divide words and fold like the others.
    const std::pair<QString, QString> unicodeSpaces[] = {
        {QStringLiteral("Big") + nbsp + QStringLiteral("#tag") + ideographic + QStringLiteral("day"), QStringLiteral("Big day")},
        {ideographic + QStringLiteral("#tag") + nbsp + nbsp + QStringLiteral("Calm") + bom, QStringLiteral("Calm")},
    };

    for (const char *entry : refused)
        EXPECT_EQ(ShortClip::tryParse(jsonValue(entry)), std::nullopt) << entry;
    for (const ClipCase &c : cases) {
        SCOPED_TRACE(c.entry);
        const std::optional<ShortClip> clip = ShortClip::tryParse(jsonValue(c.entry));
        // Stops before an empty optional is dereferenced below.
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->id, c.id);
        EXPECT_EQ(clip->title, c.title);
        EXPECT_EQ(clip->channel, c.channel);
        EXPECT_EQ(clip->displayTitle(), c.display);
        EXPECT_EQ(clip->label(), c.label);
        const QUrl thumb = clip->thumb();
        // Scheme and host hold only while no other thumbnail origin is set, so a test that sets
        // one has to undo it.
        EXPECT_EQ(thumb.scheme(), "https");
        EXPECT_EQ(thumb.host(), "i.ytimg.com");
        // The encoded form is compared because path() decodes by default: the id "a/b?c" would
        // then read as two segments, and a lost escape would not show.
        EXPECT_EQ(thumb.path(QUrl::FullyEncoded), c.thumbPath);
        // Read back from its text, as an image loader does, it keeps the id in one segment.
        EXPECT_EQ(QUrl::fromEncoded(thumb.toEncoded()).path(QUrl::FullyEncoded), c.thumbPath);
        // toString() gives the display form, with blanks and letters such as é decoded. Parsing
        // that text again has to lead back to the same path, with the slash of an id still
        // escaped.
        EXPECT_EQ(QUrl(thumb.toString()).path(QUrl::FullyEncoded), c.thumbPath);
    }
    for (const auto &[title, display] : unicodeSpaces) {
        // Built directly and not through tryParse, so the title reaches displayTitle() untrimmed,
        // with the ideographic space in front and U+FEFF at the end still there.
        const ShortClip clip{QStringLiteral("x"), title, {}};
        EXPECT_EQ(clip.displayTitle(), display) << title.toStdString();
    }
}

// The origin may carry a port and a path of its own. Slashes at its end are dropped before "/vi/"
// follows and its escapes stay: "/y%20t//" with the id "a/b" gives
// "/y%20t/vi/a%2Fb/oardefault.jpg".
TEST(ShortClip, ThePictureKeepsTheThumbnailHostsOwnPath)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://127.0.0.1:8123/thumbs/", "http://127.0.0.1:8123/thumbs/vi/a%2Fb/oardefault.jpg"},
        {"https://cdn.test/y%20t//", "https://cdn.test/y%20t/vi/a%2Fb/oardefault.jpg"},
        {"https://cdn.test", "https://cdn.test/vi/a%2Fb/oardefault.jpg"},
    };
    for (const auto &[origin, expected] : cases) {
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, QUrl(QString::fromLatin1(origin)));
        EXPECT_EQ(ShortClip({QStringLiteral("a/b"), QStringLiteral("t"), {}}).thumb().toEncoded(), expected) << origin;
    }
    // The origin is static state and outlives the test. The loop uses EXPECT and not ASSERT, so
    // this line is reached after a mismatch too, and the last origin of the table does not leak
    // into later tests.
    PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, QUrl());
}

// Only an array under "clips" in a top-level object counts. In the first body the empty id, the 3
// and the null drop out one by one while the second "b" stays, which gives b, a, b. A body cut off
// before its last brace gives nothing, not the clips read so far.
TEST(ShortClip, AnAnswerGivesItsListsClipsInOrderAndAnythingElseNone)
{
    const std::pair<const char *, QStringList> cases[] = {
        {R"({"clips":[{"id":"b"},{"id":""},3,null,{"id":"a","title":"A"},{"id":"b"}],"next":"x"})", {"b", "a", "b"}},
        {R"({"clips":[]})", {}},
        {R"({"clips":{"0":{"id":"a"}}})", {}},
        {R"({"clips":"a"})", {}},
        {R"({"clips":null})", {}},
        {R"({"items":[{"id":"a"}]})", {}},
        {R"([{"clips":[{"id":"a"}]}])", {}},
        {R"({"clips":[{"id":"a"}])", {}},
        {"<html>busy</html>", {}},
        {"", {}},
    };
    for (const auto &[body, ids] : cases) {
        QStringList got;
        for (const ShortClip &clip : parseShortClips(QByteArray(body)))
            got.append(clip.id);
        EXPECT_EQ(got, ids) << body;
    }
}

class TrendingShorts : public MakerServiceScope
{
protected:
    TrendingShorts() : MakerServiceScope(shortsClockProvider) {}

    void fresh()
    {
        // A container keeps the first result it got, so a new round needs a new one. The log is
        // cleared after the old container is gone, and asked() then counts from zero.
        dropScope();
        m_service.clearCalls();
    }
    int asked() const { return m_service.callCount(kShortsPath); }
    // Goes through the provider's future, so the first call in a container starts the fetch and
    // later ones get the result it already has.
    QList<ShortClip> fetched() { return runTask(scope().read(trendingShortsProvider.future())); }
    void after(std::chrono::seconds by)
    {
        // Moving the clock only wakes the sleepers. The event loop then has to turn for whatever
        // they do next, otherwise a late second request would go unseen.
        m_clock.advance(by);
        spin(20);
    }
    // The empty list as data, never an error the belt would have to tell apart.
    void expectSettledEmpty(const QList<ShortClip> &clips)
    {
        EXPECT_TRUE(clips.isEmpty());
        // The list alone proves little, since valueOr({}) makes an empty list of a failure as
        // well. The state tells the two apart.
        const AsyncValue<QList<ShortClip>> state = scope().read(trendingShortsProvider);
        EXPECT_FALSE(state.isLoading());
        EXPECT_FALSE(state.hasError());
        EXPECT_TRUE(state.hasValue());
    }
    // Read again, watched and an hour on: never a second call.
    void expectNoSecondRequest(const QList<ShortClip> &first)
    {
        // Expects exactly one request in the log, so the container must have fetched before this
        // is called. The subscription stays in m_subs, which keeps the provider watched through
        // the hour that follows.
        m_subs.push_back(scope().listen(trendingShortsProvider, [](const auto *, const auto &) {}));
        EXPECT_EQ(fetched(), first);
        after(3600s);
        EXPECT_EQ(scope().read(trendingShortsProvider).valueOr({}), first);
        EXPECT_EQ(asked(), 1);
    }

};

TEST_F(TrendingShorts, OnePlainGetGivesTheClipsInFeedOrder)
{
    // The entry with the number 7 as id drops out, and the other two keep the order of the answer:
    // 02 stands before 01.
    m_service.setAnswerText(kShortsPath, R"({"clips":[{"id":"shortClip02","title":"Morning surf #waves","channel":"Surf"},)"
                                         R"({"id":7},{"id":"shortClip01"}]})");
    const QList<ShortClip> clips = fetched();
    const QList<ShortClip> expected{{"shortClip02", "Morning surf #waves", "Surf"}, {"shortClip01", "Short", ""}};
    EXPECT_EQ(clips, expected);

    const QList<ServiceCall> calls = m_service.calls(kShortsPath);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].method, "GET");
    EXPECT_TRUE(calls[0].query.isEmpty());
    EXPECT_TRUE(calls[0].body.isEmpty());
    // values() returns every header of that name, so a second User-Agent beside the expected one
    // would fail here.
    EXPECT_EQ(calls[0].headers.values("User-Agent"), QList<QByteArray>{"ZelvoViewPro/1.0"});
    // Counts what the server received on any path, which also rules out a stray request elsewhere.
    // The raw target shows that no "?" is appended.
    const QList<StandInRequest> requests = m_service.server().requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].rawTarget, "/api/shorts.php");
    expectNoSecondRequest(expected);
}

TEST_F(TrendingShorts, AnyBadAnswerIsTheEmptyListOnceAndForAll)
{
    const std::pair<const char *, std::function<void(MakerServiceStandIn &)>> cases[] = {
        {"clips not a list", [](MakerServiceStandIn &s) { s.setAnswerText(kShortsPath, R"({"clips":{"id":"a"}})"); }},
        {"a list at the top", [](MakerServiceStandIn &s) { s.setAnswerText(kShortsPath, R"([{"id":"a"}])"); }},
        {"bad JSON", [](MakerServiceStandIn &s) { s.setAnswerText(kShortsPath, R"({"clips":[{"id":"a"})"); }},
        {"not JSON", [](MakerServiceStandIn &s) { s.setFault(kShortsPath, ServiceFault{0, 0, true}); }},
        {"status 500", [](MakerServiceStandIn &s) {
             // A good body goes with the 500, so the empty list has to come from the status and
             // not from a missing answer.
             s.setFault(kShortsPath, ServiceFault{500});
             s.setAnswerText(kShortsPath, R"({"clips":[{"id":"a"}]})");
         }},
        {"status 204", [](MakerServiceStandIn &s) { s.setFault(kShortsPath, ServiceFault{204}); }},
    };
    for (const auto &[what, arrange] : cases) {
        SCOPED_TRACE(what);
        fresh();
        m_service.clearFault(kShortsPath);
        m_service.clearAnswer(kShortsPath);
        arrange(m_service);
        expectSettledEmpty(fetched());
        EXPECT_EQ(asked(), 1);
        expectNoSecondRequest({});
        // A good answer later changes nothing for the life of the container.
        m_service.clearFault(kShortsPath);
        // From here a refetch would bring clip "a", so it would show both in the list and in the
        // count.
        m_service.setAnswerText(kShortsPath, R"({"clips":[{"id":"a"}]})");
        expectNoSecondRequest({});
    }
}

TEST_F(TrendingShorts, NoServiceThereIsTheEmptyList)
{
    // A port that was ours a moment ago and now refuses.
    QUrl gone;
    {
        // Holds a port just long enough to read its address. Leaving the block closes the server.
        MakerServiceStandIn closed;
        gone = closed.base();
    }
    // Has to come before the first read, because the container asks only once.
    setMakerServiceBase(gone);
    expectSettledEmpty(fetched());
}

TEST_F(TrendingShorts, AnAnswerLaterThanTenSecondsIsTheEmptyList)
{
    m_service.setAnswerText(kShortsPath, R"({"clips":[{"id":"a"}]})");
    // The answer is held back for good, so nothing but the time limit can end the loading.
    m_service.setFault(kShortsPath, ServiceFault{0, kForever});
    m_subs.push_back(scope().listen(trendingShortsProvider, [](const auto *, const auto &) {}));
    // The listener starts the fetch. Waiting for the request to arrive makes sure that the clock
    // moves while a request is open.
    ASSERT_TRUE(waitUntil([&] { return asked() == 1; }));

    after(9s);
    EXPECT_TRUE(scope().read(trendingShortsProvider).isLoading());
    // Nine seconds leave it loading and the tenth ends it, so reaching the limit exactly is
    // enough. The result still needs turns of the event loop, hence the wait.
    m_clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return !scope().read(trendingShortsProvider).isLoading(); }));
    expectSettledEmpty(scope().read(trendingShortsProvider).valueOr({}));
    // With the fault gone a retry would succeed. The request that timed out remains the only one.
    m_service.clearFault(kShortsPath);
    expectNoSecondRequest({});
}

} // namespace
