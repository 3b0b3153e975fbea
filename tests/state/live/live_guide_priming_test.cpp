#include "state/live/live_lists_fixture.h"

#include "data/sources/epg_ingest.h"
#include "state/live/live_guide_priming.h"
#include "state/maker_service.h"
#include "support/xmltv_host.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zv::test {
namespace {

// What the maker's pooled guide was asked, and the stream ids it answers programmes for.
struct PooledGuideStandIn
{
    // One entry per call, added before the call can fail, so a refused request counts too.
    QList<QJsonArray> asked;
    QSet<QString> knows;
    bool offline = false;
};
PooledGuideStandIn *pooledStandIn = nullptr;
ReadyLatch *linkGate = nullptr;

// The stand-in panel as the active playlist "p" with one XMLTV source on a stand-in host, the
// device registered as "dev"/"key" (once linkGate opens, when a test sets one), and the
// pooled guide in the test's hands.
class GuidePriming : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        // Setting this after the base setup is early enough, because the override follows the
        // pointer only when a fetch runs.
        pooledStandIn = &m_pooled;
    }
    void TearDown() override
    {
        // A link request still waiting at the gate is released before the base teardown. The
        // pointers are cleared after it, since the fetch override uses pooledStandIn without a
        // null check.
        if (linkGate)
            linkGate->open();
        LiveListsTest::TearDown();
        pooledStandIn = nullptr;
        linkGate = nullptr;
    }
    std::vector<Override> liveExtraOverrides() override
    {
        std::vector<Override> extra;
        extra.push_back(linkInfoProvider.overrideWith([](Ref) -> QCoro::Task<LinkInfo> {
            if (ReadyLatch *gate = linkGate) {
                // The copy lives in the coroutine frame, so the wait does not go through linkGate
                // again, which TearDown sets to null.
                const ReadyLatch held = *gate;
                auto waiting = held.wait();
                co_await std::move(waiting);
            }
            co_return LinkInfo{QStringLiteral("dev"), QStringLiteral("key")};
        }));
        extra.push_back(pooledEpgFetchProvider.overrideWithValue(PooledEpgFetch(
            [](QString deviceId, QString deviceKey, QJsonArray channels, int) -> QCoro::Task<QList<PooledChannelGuide>> {
                PooledGuideStandIn &standIn = *pooledStandIn;
                standIn.asked.append(channels);
                // Any other device pair fails like a lost network, so a filled channel also proves
                // that the values of linkInfoProvider reached the fetch.
                if (standIn.offline || deviceId != u"dev" || deviceKey != u"key")
                    throw std::runtime_error("pooled guide unreachable");
                QList<PooledChannelGuide> answer;
                for (const QJsonValue &item : std::as_const(channels)) {
                    const QString sid = item.toObject().value(QStringLiteral("sid")).toString();
                    // An unknown id gets no entry at all rather than an empty one, so the answer
                    // can be shorter than the request.
                    if (standIn.knows.contains(sid))
                        answer.append({sid, {QJsonObject{{QStringLiteral("t"), QStringLiteral("Pooled")},
                                                         {QStringLiteral("s"), 1'700'000'000},
                                                         {QStringLiteral("e"), 1'700'003'600}}}});
                }
                co_return answer;
            })));
        return extra;
    }

    void addGuideSource(const QUrl &url)
    {
        EpgSourcesCompanion row;
        row.id = QStringLiteral("src");
        row.playlistId = QStringLiteral("p");
        row.url = url.toString();
        row.label = QStringLiteral("Guide");
        row.enabled = true;
        runTask(db().upsertEpgSource(row));
    }
    QList<LiveChannel> channels(int count)
    {
        QList<LiveChannel> out;
        for (int i = 0; i < count; ++i) {
            LiveChannelFields fields;
            fields.streamId = XtreamCatalogue::liveStreamId(i);
            fields.name = XtreamCatalogue::liveName(i);
            // Only even positions get a guide id: a count of 3 gives ch0, none and ch2, so lists
            // of two or more mix channels with and without one.
            if (i % 2 == 0)
                fields.epgChannelId = QStringLiteral("ch%1").arg(i);
            out.append(LiveChannel(std::move(fields)));
        }
        return out;
    }
    // Keeps the order and any repeats of the request, so comparing the result checks both.
    static QStringList askedStreamIds(const QJsonArray &items)
    {
        QStringList ids;
        for (const QJsonValue &item : items)
            ids.append(item.toObject().value(QStringLiteral("sid")).toString());
        return ids;
    }

    PooledGuideStandIn m_pooled;
    XmltvHost m_xmltv;
    ReadyLatch m_linkGate;
};

TEST_F(GuidePriming, AnswersTheChannelsFilledAndStartsTheGuideImport)
{
    const QUrl guide = m_xmltv.serve(QStringLiteral("/guide.xml"), xmltvDocument({}));
    addPanel();
    addGuideSource(guide);
    waitForActiveRepo();

    struct Case
    {
        const char *what;
        int count;
        QSet<QString> known;
        int filled;
    };
    // Both cases run in one container, so the second also shows that a repeated call asks the
    // pooled guide again.
    const Case cases[] = {
        {"the pooled guide knows two of three", 3, {"1000", "1002"}, 2},
        {"the pooled guide knows none", 2, {}, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        m_pooled.asked.clear();
        m_pooled.knows = test.known;
        EXPECT_EQ(runTask(primeGuide(c(), channels(test.count))), test.filled);
        // Fatal on purpose: first() below must not run on an empty list.
        ASSERT_EQ(m_pooled.asked.size(), 1);
        QStringList expected;
        for (int i = 0; i < test.count; ++i)
            expected.append(XtreamCatalogue::liveStreamId(i));
        EXPECT_EQ(askedStreamIds(m_pooled.asked.first()), expected) << "asked in list order";
    }
    // The record is cleared for each case, so this is the request of the last one. Its first
    // channel is at position 0, hence "ch0".
    const QJsonObject first = m_pooled.asked.first().first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("ch0"));
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), XtreamCatalogue::liveName(0));
    EXPECT_TRUE(waitUntil([&] { return !m_xmltv.server().requestsTo(QStringLiteral("/guide.xml")).isEmpty(); }))
        << "the XMLTV import was asked to refresh";
    // Lets the import finish before teardown begins.
    EXPECT_TRUE(waitUntil([&] { return !c().read(epgIngestProvider)->running(); }));
}

TEST_F(GuidePriming, AnEmptyListAnswersNothingAndLeavesTheGuideImportAlone)
{
    const QUrl guide = m_xmltv.serve(QStringLiteral("/guide.xml"), xmltvDocument({}));
    addPanel();
    addGuideSource(guide);
    waitForActiveRepo();

    EXPECT_EQ(runTask(primeGuide(c(), {})), 0);
    // A request that must not come cannot be waited for, so an import started by mistake gets 200
    // ms to show itself.
    spin(200);
    EXPECT_TRUE(m_xmltv.server().requestsTo(QStringLiteral("/guide.xml")).isEmpty());
    EXPECT_TRUE(m_pooled.asked.isEmpty());
}

TEST_F(GuidePriming, WithNoNetworkItAnswersNothingAndTheImportFailureStaysSilent)
{
    addPanel();
    addGuideSource(QUrl(XtreamPanel::refusedBaseUrl() + QStringLiteral("/guide.xml")));
    waitForActiveRepo();
    m_pooled.offline = true;
    m_pooled.knows = {QStringLiteral("1000")};

    EXPECT_EQ(runTask(primeGuide(c(), channels(2))), 0);
    EXPECT_EQ(m_pooled.asked.size(), 1);
    // Leaves the refused import time to fail while the test is still running.
    spin(300);
}

TEST_F(GuidePriming, WithoutACatalogueNothingIsAsked)
{
    // No panel was added, so there is no active playlist to prime for.
    EXPECT_EQ(runTask(primeGuide(c(), channels(2))), 0);
    EXPECT_TRUE(m_pooled.asked.isEmpty());
}

TEST_F(GuidePriming, TheWaitForTheDeviceRegistrationEndsAfterTenSeconds)
{
    // Has to be set before anything asks for the link, as the override looks at the pointer once,
    // when it starts.
    linkGate = &m_linkGate;
    addPanel();
    waitForActiveRepo();
    m_pooled.knows = {QStringLiteral("1000")};

    std::optional<int> answer;
    // Runs beside the test instead of through runTask, which would block before the clock could be
    // moved.
    auto drive = [](ProviderContainer &state, QList<LiveChannel> list, std::optional<int> &out) -> QCoro::Task<void> {
        auto priming = primeGuide(state, std::move(list));
        out = co_await std::move(priming);
    };
    auto driving = drive(c(), channels(1), answer);
    // The timeout must be sleeping on the fake clock before time moves, or the advance would not
    // count towards it.
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));
    // 9,900 ms leaves the wait just short of its limit; the 100 ms further down bring it to
    // exactly 10,000.
    m_clock.advanceMs(9'900);
    spin(50);
    EXPECT_FALSE(answer.has_value());
    m_clock.advanceMs(100);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 0);
    EXPECT_TRUE(m_pooled.asked.isEmpty());
}

} // namespace
} // namespace zv::test
