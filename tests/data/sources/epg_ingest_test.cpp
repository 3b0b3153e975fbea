/*
 * Serves TV guides from a local host, runs EpgIngest over them and checks both the stored
 * programmes and the outcome saved with each source. A refresh fetches the sources of one
 * playlist, inflates and parses each guide, writes the programmes inside a time window in batches,
 * and then records a count or an error. The tests set up their data through the database object
 * and look at the result partly through a separate raw access to the same file. A failed source
 * keeps its previous count and the batches already written. The fake clock fixes "now", which
 * decides the window, which sources are due and what is pruned.
 */
#include "data/sources/epg_ingest.h"

#include "core/async/clock.h"
#include "data/db_test_util.h"
#include "support/xmltv_host.h"

#include <QFile>

#include <atomic>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::StandInReply;
using test::XmltvHost;
using test::XmltvProgramme;
using Serving = XmltvHost::Serving;

// Friday 15 March 2024 12:00:00 UTC, the time the fixture guide is built around.
constexpr qint64 kNow = 1710504000;

class EpgIngestTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The first db() call is the one that hands over the fake clock, and the query forces the
        // database open. The tests can then use raw() on tables that exist.
        test::runTask(db(&m_clock).epgSourcesFor(QStringLiteral("none"))); // opens and builds the file
    }

    // Options count only on the first call, because later calls return the existing object. A test
    // with its own limits must call this before refresh(), and one that changes them in a loop
    // must reset m_ingest first.
    EpgIngest &ingest(EpgIngestOptions options = {})
    {
        if (!m_ingest) {
            options.clock = &m_clock;
            m_ingest = std::make_unique<EpgIngest>(db(), std::move(options));
        }
        return *m_ingest;
    }

    // An upsert, so adding the same id again in a loop replaces the source's address and earlier
    // results. The two optional numbers set up a source that has already been fetched.
    void addSource(const QString &id, const QUrl &url, const QString &label, const QString &playlistId = QStringLiteral("p1"),
                   bool enabled = true, OptInt lastFetchedAt = std::nullopt, OptInt lastCount = std::nullopt)
    {
        EpgSourcesCompanion row;
        row.id = id;
        row.playlistId = playlistId;
        row.url = url.toString();
        row.label = label;
        row.enabled = enabled;
        row.lastFetchedAt = lastFetchedAt;
        row.lastCount = lastCount;
        test::runTask(db().upsertEpgSource(row));
    }

    // Searches the playlist p1 alone. A missing source fails the test but does not stop it, so the
    // caller goes on with an empty source.
    EpgSource source(const QString &id)
    {
        for (const EpgSource &s : test::runTask(db().epgSourcesFor(QStringLiteral("p1")))) {
            if (s.id == id)
                return s;
        }
        ADD_FAILURE() << "no source " << id.toStdString();
        return {};
    }

    // Forced by default, so that the tests don't depend on when a source was last fetched.
    int refresh(const QString &playlistId = QStringLiteral("p1"), EpgIngest::Force force = EpgIngest::Force::yes)
    {
        return test::runTask(ingest().refresh(playlistId, force), std::chrono::seconds(120));
    }

    // The descending channel order puts news.one before bbc.one, the order in which
    // fixtureWindow() lists its rows.
    QList<EpgEntry> storedRows()
    {
        QList<EpgEntry> out;
        for (const auto &row : raw().query(QStringLiteral("SELECT * FROM epg_entries ORDER BY channel_id DESC, start_time")))
            out.append(EpgEntry::fromRow(row));
        return out;
    }
    qint64 rowCount() { return rawInt(QStringLiteral("SELECT count(*) FROM epg_entries")); }

    // Writes a row directly, without a guide. Tests use it to show what an import leaves alone or
    // prunes.
    void storeRow(const QString &channel, qint64 start, qint64 end, const QString &title)
    {
        EpgEntriesCompanion row;
        row.channelId = channel;
        row.startTime = start;
        row.endTime = end;
        row.title = title;
        row.description = OptText();
        test::runTask(db().upsertEpg({row}));
    }

    // The clock counts milliseconds while kNow and the stored times are in seconds.
    FakeClock m_clock{kNow * 1000};
    XmltvHost m_host;
    std::unique_ptr<EpgIngest> m_ingest;
};

EpgEntry entry(const char *channel, qint64 start, qint64 end, const QString &title, OptText description = std::nullopt)
{
    return EpgEntry{QString::fromLatin1(channel), start, end, title, std::move(description)};
}

// The rows mark out the window: one ends at kNow - 86,400, one day back, and one starts at kNow +
// 691,200, eight days ahead. Both are kept, so both edges are inclusive. Two rows have equal start
// and end times; one of them comes from a programme whose stop lies before its start, and it is
// stored with an empty title.
const QList<EpgEntry> &fixtureWindow()
{
    static const QList<EpgEntry> rows = {
        entry("news.one", 1710414000, 1710417600, QStringLiteral("Ends as the window opens")),
        entry("news.one", 1710415800, 1710421200, QStringLiteral("Across the window's start"),
              QStringLiteral("Kept: it overlaps the window.")),
        entry("news.one", 1710531000, 1710531000, QStringLiteral("Nachrichten & Wetter"),
              QStringLiteral("The day's news, with weather & sport.")),
        entry("bbc.one", 1710536400, 1710540000, QStringLiteral("Café Society"), QStringLiteral("Épisode 1")),
        entry("bbc.one", 1710576000, 1710576000, QString(), QStringLiteral("Stop before start, and no title.")),
        entry("bbc.one", 1711195200, 1711198800, QStringLiteral("Starts as the window closes")),
    };
    return rows;
}

TEST_F(EpgIngestTest, ImportsExactlyTheProgrammesOfTheWindowHoweverTheGuideIsServed)
{
    // An empty result would mean that the fixture could not be read, and the cases below would
    // then fail for a misleading reason.
    const QByteArray guide = test::xmltvFixture(QStringLiteral("window_guide.xml"));
    ASSERT_FALSE(guide.isEmpty());
    const struct
    {
        const char *name;
        Serving serving;
    } cases[] = {
        {"gzip file without content encoding", Serving::GzipFile},
        {"gzip content encoding", Serving::GzipEncoded},
        {"plain", Serving::Plain},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the rows of the previous serving would still be there, and a serving that
        // imported nothing would pass.
        raw().execute(QStringLiteral("DELETE FROM epg_entries"));
        const QUrl url = m_host.serve(QStringLiteral("/guide/%1.xml").arg(int(c.serving)), guide, c.serving);
        addSource(QStringLiteral("s1"), url, QStringLiteral("Fixture"));
        test::LogCapture log;

        EXPECT_EQ(refresh(), int(fixtureWindow().size()));

        EXPECT_EQ(storedRows(), fixtureWindow());
        const EpgSource s = source(QStringLiteral("s1"));
        EXPECT_EQ(s.lastFetchedAt, kNow);
        EXPECT_EQ(s.lastCount, qint64(fixtureWindow().size()));
        EXPECT_EQ(s.lastError, std::nullopt);
        // The stored address must come through the refresh unchanged.
        EXPECT_EQ(s.url, url.toString());
        EXPECT_EQ(log.matching(QStringLiteral("EPG SOURCE ")),
                  QStringList{QStringLiteral("EPG SOURCE \"Fixture\": 6 programmes")});
        const auto requests = m_host.server().requestsTo(url.path());
        ASSERT_FALSE(requests.isEmpty());
        // The same request header is sent however the guide is served, so the client must accept a
        // gzip file, a gzip encoding and plain text in reply.
        EXPECT_EQ(requests.last().headers.value("Accept-Encoding"), "gzip");
    }
}

TEST_F(EpgIngestTest, DeclaredLengthOverTheCapFailsBeforeAnyBodyByte)
{
    // The body would never come: reading it would hang until the stall limit.
    StandInReply reply = StandInReply::text("<tv/>", "application/xml");
    // One byte more than 150 * 1024 * 1024 = 157,286,400, the default cap.
    reply.declaredLength = 157'286'401;
    reply.stallAt = 0;
    reply.stallMs = test::kForever;
    addSource(QStringLiteral("s1"), m_host.serve(QStringLiteral("/huge.xml"), reply), QStringLiteral("Huge"), QStringLiteral("p1"),
              true, std::nullopt, OptInt(12));

    EXPECT_EQ(refresh(), 0);

    const EpgSource s = source(QStringLiteral("s1"));
    EXPECT_EQ(s.lastError, QStringLiteral("Too big for a TV (150MB). Use a single-country guide, not an all-countries one."));
    // The count from the last good import survives a failure, but the fetch time moves on, so a
    // broken source is not due again at once.
    EXPECT_EQ(s.lastCount, 12);
    EXPECT_EQ(s.lastFetchedAt, kNow);
}

TEST_F(EpgIngestTest, ByteCapsHoldOnTheWireAndAfterInflating)
{
    const QByteArray guide = test::xmltvBulk(40, kNow, 4);
    const struct
    {
        const char *name;
        Serving serving;
        bool chunked;
        // The cap is inclusive: a guide of exactly this many bytes is read and one byte less
        // fails. For the gzip cases it is compared with the inflated size, not with what travels
        // over the wire.
        qint64 cap;
        bool imported;
    } cases[] = {
        {"declared length equal to the cap is read", Serving::Plain, false, guide.size(), true},
        {"declared length one over the cap", Serving::Plain, false, guide.size() - 1, false},
        {"undeclared length passing the cap", Serving::Plain, true, guide.size() - 1, false},
        {"inflated gzip file passing the cap", Serving::GzipFile, false, guide.size() - 1, false},
        {"inflated content encoding passing the cap", Serving::GzipEncoded, false, guide.size() - 1, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own byte cap, and ingest() would otherwise return the object built for
        // the case before.
        m_ingest.reset();
        EpgIngestOptions options;
        options.limits.byteCap = c.cap;
        ingest(options);
        StandInReply reply = c.serving == Serving::Plain
            ? StandInReply::text(guide, "application/xml")
            : StandInReply::gzipped(guide, c.serving == Serving::GzipFile ? StandInReply::GzipLabel::FileOnly
                                                                         : StandInReply::GzipLabel::ContentEncoding);
        // A chunked reply carries no length, so the overrun can be noticed only by counting bytes
        // while reading.
        reply.chunked = c.chunked;
        const QString id = QStringLiteral("s%1").arg(++n);
        addSource(id, m_host.serve(QStringLiteral("/cap%1.xml").arg(n), reply), QStringLiteral("Cap"));

        const int imported = refresh();

        const EpgSource s = source(id);
        if (c.imported) {
            EXPECT_EQ(imported, 40);
            EXPECT_EQ(s.lastError, std::nullopt);
        } else {
            EXPECT_EQ(imported, 0);
            // The message gives the cap in whole megabytes, and this small guide's cap rounds to
            // 0.
            EXPECT_TRUE(s.lastError.value_or(QString()).startsWith(QStringLiteral("Too big for a TV (0MB)")))
                << s.lastError.value_or(QStringLiteral("<none>")).toStdString();
        }
        // A forced refresh fetches every enabled source of the playlist, so sources left from
        // earlier cases would add to the next count.
        raw().execute(QStringLiteral("DELETE FROM epg_sources"));
    }
}

TEST_F(EpgIngestTest, ProgrammesPastTheCapFailTheSourceAfterTheFullBatchesAreStored)
{
    EXPECT_EQ(EpgIngestLimits{}.programmeCap, 400'000);
    // Storing 400,000 rows took 13 s, 50 s under the sanitizer; a twentieth of the cap still
    // fills ten batches of the usual size, more than the worker may send ahead. Without the
    // download's time limits: they read the wall clock, and the verdict is the cap's.
    EpgIngestOptions options;
    options.limits.programmeCap = 20'000;
    options.limits.headTimeout = std::chrono::milliseconds(0);
    options.limits.stallTimeout = std::chrono::milliseconds(0);
    ingest(options);
    // Every programme lies in the window: 1,000 channels, 21 half-hours each at most.
    const QByteArray guide = test::xmltvBulk(20'001, kNow - 86'000, 1000);
    addSource(QStringLiteral("s1"), m_host.serve(QStringLiteral("/all.xml.gz"), guide, Serving::GzipFile), QStringLiteral("All"),
              QStringLiteral("p1"), true, std::nullopt, OptInt(5));

    EXPECT_EQ(refresh(), 0);

    // The rows up to the cap remain although the refresh reports 0 and the old count of 5 is kept.
    // The stored rows and the recorded count can therefore differ after a failure.
    EXPECT_EQ(rowCount(), 20'000);
    const EpgSource s = source(QStringLiteral("s1"));
    EXPECT_EQ(s.lastError, QStringLiteral("Too big for a TV (over 20000 programmes). Use a single-country guide, "
                                          "not an all-countries one."));
    EXPECT_EQ(s.lastCount, 5);
}

TEST_F(EpgIngestTest, TheProgrammeCapItselfImportsInFullBatches)
{
    EpgIngestOptions options;
    options.limits.programmeCap = 10;
    options.limits.batchSize = 2;
    ingest(options);
    // Atomic because the trace runs where the statements run, which need not be the test's thread.
    std::atomic<int> batches = 0;
    // Each transaction starts with BEGIN, so counting those statements counts the batches.
    db().setStatementTrace([&batches](const QString &sql) {
        if (sql.startsWith(QStringLiteral("BEGIN")))
            ++batches;
    });
    const struct
    {
        int programmes;
        int imported;
        qint64 stored;
    } cases[] = {{10, 10, 10}, {11, 0, 10}};
    // Ten programmes reach the cap and import normally. The eleventh breaks it, so that import
    // reports 0, but by then all five batches of two are stored, and both cases write ten rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.programmes);
        raw().execute(QStringLiteral("DELETE FROM epg_entries"));
        batches = 0;
        addSource(QStringLiteral("s1"), m_host.serve(QStringLiteral("/p%1.xml").arg(c.programmes), test::xmltvBulk(c.programmes, kNow, 3)),
                  QStringLiteral("Capped"));
        EXPECT_EQ(refresh(), c.imported);
        EXPECT_EQ(rowCount(), c.stored);
        EXPECT_EQ(batches.load(), 5); // five batches of two, each its own transaction
    }
    // The trace holds a reference to the local counter, so it has to be removed before the counter
    // goes out of scope.
    db().setStatementTrace({});
}

TEST_F(EpgIngestTest, ABodyThatStallsFailsAndKeepsTheBatchesAlreadyWritten)
{
    EpgIngestOptions options;
    // This limit runs in real time, so it is kept short to keep the test quick.
    options.limits.stallTimeout = std::chrono::milliseconds(300);
    options.limits.batchSize = 2;
    ingest(options);
    const QByteArray guide = test::xmltvBulk(20, kNow, 2);
    StandInReply reply = StandInReply::text(guide, "application/xml");
    // The body stops inside a title, so that programme is never completed. With batches of two,
    // the rows stored by then are 2 * 2 = 4.
    reply.stallAt = guide.indexOf("Show 5<");
    reply.stallMs = test::kForever;
    addSource(QStringLiteral("s1"), m_host.serve(QStringLiteral("/stall.xml"), reply), QStringLiteral("Stall"));

    EXPECT_EQ(refresh(), 0);

    EXPECT_EQ(source(QStringLiteral("s1")).lastError, QStringLiteral("Guide stopped sending — try again"));
    EXPECT_EQ(rowCount(), 4); // two full batches came before the stall
}

TEST_F(EpgIngestTest, MalformedGuidesFailClearlyAndKeepWhatIsStored)
{
    const QByteArray good = test::xmltvBulk(4, kNow, 2);
    QByteArray badGzip = test::gzipBytes(good);
    // The fixed gzip header is ten bytes long, so these two bytes lie behind it: the file is still
    // recognised as gzip and fails while inflating.
    badGzip[12] = char(0xFF);
    badGzip[13] = char(0xFF);
    const struct
    {
        const char *name;
        StandInReply reply;
        const char *errorStart;
    } cases[] = {
        {"mismatched tags", StandInReply::text("<tv><programme start=\"20240315120000\" channel=\"c\"></title></tv>"),
         "XML error at line 1"},
        {"truncated XML", StandInReply::text(good.left(good.size() - 10)), "XML error at line"},
        {"corrupt gzip", StandInReply::gzipped(good, StandInReply::GzipLabel::FileOnly), "Malformed gzip data"},
        {"truncated gzip", StandInReply::gzipped(good, StandInReply::GzipLabel::FileOnly), "Malformed gzip data"},
        {"gzip whose first chunk is one byte is read as text", StandInReply::gzipped(good, StandInReply::GzipLabel::FileOnly),
         "XML error"},
        {"not found", StandInReply::withStatus(404, "gone"), "Server said 404"},
        {"not http", StandInReply{}, "Only http and https"},
    };
    int n = 0;
    // Taken by value because the cases from the third on are finished inside the loop, chosen by
    // their position. Reordering the table means changing these numbers as well.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        if (n == 3)
            c.reply.body = badGzip;
        if (n == 4)
            c.reply.body.chop(20);
        if (n == 5) {
            // Gzip is recognised by two leading bytes, and a first chunk of one byte can't show
            // both. The data is then passed to the XML parser as it is.
            c.reply.slowChunkBytes = 1;
            c.reply.slowIntervalMs = 20;
            // Sixty chunks at 20 ms apart keep this case to little more than a second.
            c.reply.body = c.reply.body.left(60);
        }
        raw().execute(QStringLiteral("DELETE FROM epg_sources"));
        // The same row is written again for each case and the table is not cleared, so the exact
        // comparison below also shows that no earlier case left rows behind.
        storeRow(QStringLiteral("kept"), kNow, kNow + 60, QStringLiteral("Kept"));
        QUrl url = m_host.serve(QStringLiteral("/bad%1.xml").arg(n), c.reply);
        if (n == 7)
            url.setScheme(QStringLiteral("ftp"));
        addSource(QStringLiteral("s1"), url, QStringLiteral("Bad"), QStringLiteral("p1"), true, std::nullopt, OptInt(9));
        test::LogCapture log;

        EXPECT_EQ(refresh(), 0);

        const EpgSource s = source(QStringLiteral("s1"));
        EXPECT_TRUE(s.lastError.value_or(QString()).startsWith(QLatin1String(c.errorStart)))
            << s.lastError.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(s.lastCount, 9);
        EXPECT_EQ(s.lastFetchedAt, kNow);
        // The truncated guide holds complete programmes, but too few to fill a batch. An
        // unfinished batch is dropped when the parse fails, so just the earlier row remains.
        EXPECT_EQ(storedRows(), QList<EpgEntry>{entry("kept", kNow, kNow + 60, QStringLiteral("Kept"))});
        const QStringList lines = log.matching(QStringLiteral("EPG SOURCE \"Bad\" FAILED: "));
        // One failure must give one log line, so that it is neither hidden nor reported twice.
        EXPECT_EQ(lines.size(), 1) << log.taken().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(EpgIngestTest, HostileGuidesFailWithTheirOwnMessageAndKeepWhatIsStored)
{
    // A guide that runs on inside one construct, as a small gzip file inflating past the cap.
    const QByteArray head = test::xmltvBulk(4, kNow, 2).replace("</tv>", "");
    // Adds 4 MiB of filler and never closes the construct. This is four times the cap used here,
    // so the import must stop by counting bytes, without waiting for the parser to finish a token.
    const auto runOn = [&](const QByteArray &open, char filler) {
        return head + open + QByteArray(4 * 1024 * 1024, filler);
    };
    // The expected text comes from the same function that the importer offers, so the wording is
    // pinned down in the test of the texts and not here.
    const QString tooBig = EpgIngest::tooBigText(1'048'576);
    const struct
    {
        const char *name;
        QByteArray guide;
        QString error;
    } cases[] = {
        {"one comment", runOn("<!--", 'x'), tooBig},
        {"one processing instruction", runOn("<?x ", 'x'), tooBig},
        {"one CDATA section", runOn("<![CDATA[", 'x'), tooBig},
        {"one attribute value", runOn("<channel id=\"", 'x'), tooBig},
        {"spaces", runOn("", ' '), tooBig},
        {"an internal entity", "<!DOCTYPE tv [<!ENTITY e \"" + QByteArray(3000, 'e') + "\">]>" + head.sliced(head.indexOf("<tv>"))
                                   + QByteArray("<x>&e;&e;&e;</x>").repeated(1000) + "</tv>",
         QStringLiteral("This guide declares entities; it can't be read safely")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_ingest.reset();
        EpgIngestOptions options;
        options.limits.byteCap = 1'048'576;
        ingest(options);
        raw().execute(QStringLiteral("DELETE FROM epg_sources"));
        // Cleared as well, so each case starts with the one kept row and can't inherit programmes
        // from the case before.
        raw().execute(QStringLiteral("DELETE FROM epg_entries"));
        storeRow(QStringLiteral("kept"), kNow, kNow + 60, QStringLiteral("Kept"));
        const QUrl url = m_host.serve(QStringLiteral("/hostile%1.xml.gz").arg(++n),
                                      StandInReply::gzipped(c.guide, StandInReply::GzipLabel::FileOnly));
        addSource(QStringLiteral("s1"), url, QStringLiteral("Hostile"));

        EXPECT_EQ(refresh(), 0);

        const EpgSource s = source(QStringLiteral("s1"));
        EXPECT_EQ(s.lastError, c.error);
        EXPECT_EQ(storedRows(), QList<EpgEntry>{entry("kept", kNow, kNow + 60, QStringLiteral("Kept"))});
    }
}

TEST_F(EpgIngestTest, AGuideWithNothingInTheWindowRecordsNoProgrammes)
{
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"empty body", QByteArray()},
        {"only old programmes", test::xmltvBulk(6, kNow - 10 * 86'400, 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        addSource(QStringLiteral("s1"), m_host.serve(QStringLiteral("/none.xml"), c.body), QStringLiteral("None"),
                  QStringLiteral("p1"), true, std::nullopt, OptInt(3));
        EXPECT_EQ(refresh(), 0);
        const EpgSource s = source(QStringLiteral("s1"));
        // Unlike a failed download, a guide that was read to its end replaces the old count, here
        // 3, with 0, and it still leaves an error text for the user.
        EXPECT_EQ(s.lastCount, 0);
        EXPECT_EQ(s.lastError, QStringLiteral("No programmes found in this guide"));
    }
}

TEST_F(EpgIngestTest, OnlyDueEnabledSourcesAreImportedAndOldProgrammesPrunedAfterAnImport)
{
    const QByteArray guide = test::xmltvBulk(2, kNow, 2);
    const auto url = [&](const char *name) { return m_host.serve(QStringLiteral("/%1.xml").arg(QLatin1String(name)), guide); };
    // A source is due from 21,600 seconds, six hours, after its last fetch. This one is a second
    // short of that and the next is exactly due.
    addSource(QStringLiteral("a"), url("almost-due"), QStringLiteral("A"), QStringLiteral("p1"), true, OptInt(kNow - 21'599));
    addSource(QStringLiteral("b"), url("due"), QStringLiteral("B"), QStringLiteral("p1"), true, OptInt(kNow - 21'600));
    addSource(QStringLiteral("c"), url("never"), QStringLiteral("C"));
    addSource(QStringLiteral("d"), url("disabled"), QStringLiteral("D"), QStringLiteral("p1"), false);
    // The cutoff is one day before now and is compared with the end time: a row ending at kNow -
    // 86,401 goes and one ending at kNow - 86,400 stays.
    storeRow(QStringLiteral("old"), kNow - 90'000, kNow - 86'401, QStringLiteral("Pruned"));
    storeRow(QStringLiteral("edge"), kNow - 90'000, kNow - 86'400, QStringLiteral("Kept at the cutoff"));
    const auto fetched = [&](const char *name) { return m_host.server().requestsTo(QStringLiteral("/%1.xml").arg(QLatin1String(name))).size(); };

    // Two sources were fetched with two programmes each. The return value counts programmes
    // imported, not new rows.
    EXPECT_EQ(refresh(QStringLiteral("p1"), EpgIngest::Force::no), 4);
    EXPECT_EQ(fetched("almost-due"), 0);
    EXPECT_EQ(fetched("due"), 1);
    EXPECT_EQ(fetched("never"), 1);
    EXPECT_EQ(fetched("disabled"), 0);
    // Both sources serve the same guide, so the second import overwrites the two rows of the
    // first. Those two and the row at the cutoff make three.
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(rawInt(QStringLiteral("SELECT count(*) FROM epg_entries WHERE channel_id = 'old'")), 0);

    // Nothing is due now, and even a forced run leaves the disabled source alone.
    storeRow(QStringLiteral("old"), kNow - 90'000, kNow - 86'401, QStringLiteral("Not pruned"));
    EXPECT_EQ(refresh(QStringLiteral("p1"), EpgIngest::Force::no), 0);
    // A run without an import does not prune, so a guide that can't be renewed does not lose its
    // old rows on top.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT count(*) FROM epg_entries WHERE channel_id = 'old'")), 1);
    // Three enabled sources with two programmes each. Forcing passes over the due time but not
    // over the enabled flag.
    EXPECT_EQ(refresh(QStringLiteral("p1"), EpgIngest::Force::yes), 6);
    EXPECT_EQ(fetched("disabled"), 0);
    EXPECT_EQ(fetched("almost-due"), 1);
}

TEST_F(EpgIngestTest, RequestsDuringARunWaitAsOnePendingUnforcedRun)
{
    const QByteArray guide = test::xmltvBulk(2, kNow, 2);
    StandInReply slow = StandInReply::text(guide, "application/xml");
    // Holds the first run open long enough for the two further requests to arrive while it is
    // running.
    slow.headDelayMs = 400;
    addSource(QStringLiteral("a"), m_host.serve(QStringLiteral("/a.xml"), slow), QStringLiteral("A"), QStringLiteral("pa"));
    addSource(QStringLiteral("b"), m_host.serve(QStringLiteral("/b.xml"), guide), QStringLiteral("B"), QStringLiteral("pb"));
    addSource(QStringLiteral("c1"), m_host.serve(QStringLiteral("/c1.xml"), guide), QStringLiteral("C1"), QStringLiteral("pc"));
    addSource(QStringLiteral("c2"), m_host.serve(QStringLiteral("/c2.xml"), guide), QStringLiteral("C2"), QStringLiteral("pc"), true,
              OptInt(kNow - 60));

    // Not awaited yet. The coroutine runs up to its first wait at once, so running() is already
    // true on the next line.
    auto first = ingest().refresh(QStringLiteral("pa"), EpgIngest::Force::yes);
    EXPECT_TRUE(ingest().running());
    EXPECT_EQ(test::runTask(ingest().refresh(QStringLiteral("pb"), EpgIngest::Force::yes)), 0);
    // Just one request can wait, and the newer playlist replaces the older one. That is why pb is
    // not fetched at all further down.
    EXPECT_EQ(test::runTask(ingest().refresh(QStringLiteral("pc"), EpgIngest::Force::yes)), 0);
    EXPECT_EQ(ingest().pendingPlaylistId(), QStringLiteral("pc"));

    // The first caller gets the count of its own run and not that of the pending one.
    EXPECT_EQ(test::runTask(std::move(first)), 2);
    // The pending run starts by itself after the first and nobody holds its task, so the test
    // watches for its request.
    ASSERT_TRUE(test::waitUntil([&] { return !ingest().running() && m_host.server().requestsTo(QStringLiteral("/c1.xml")).size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return !ingest().running(); }));
    // The waiting request is cleared when it is taken up; otherwise it would run again and again.
    EXPECT_EQ(ingest().pendingPlaylistId(), std::nullopt);
    EXPECT_EQ(m_host.server().requestsTo(QStringLiteral("/b.xml")).size(), 0);
    EXPECT_EQ(m_host.server().requestsTo(QStringLiteral("/c2.xml")).size(), 0); // unforced: not due
    EXPECT_EQ(m_host.server().requestsTo(QStringLiteral("/a.xml")).size(), 1);
}

TEST_F(EpgIngestTest, ASourceWhoseOutcomeCannotBeSavedDoesNotStopTheOthers)
{
    const QByteArray guide = test::xmltvBulk(2, kNow, 2);
    addSource(QStringLiteral("bad"), m_host.serve(QStringLiteral("/first.xml"), guide), QStringLiteral("A first"));
    addSource(QStringLiteral("good"), m_host.serve(QStringLiteral("/second.xml"), guide), QStringLiteral("B second"));
    // Makes the database refuse updates to one source. The trigger does not touch inserts or other
    // rows, so the programmes can still be stored and the second source can be saved.
    raw().execute(QStringLiteral("CREATE TRIGGER refuse_outcome BEFORE UPDATE ON epg_sources WHEN NEW.id = 'bad' "
                                 "BEGIN SELECT RAISE(ABORT, 'outcome refused'); END"));

    // Each guide has two programmes, so the source whose outcome was refused adds nothing to the
    // total.
    EXPECT_EQ(refresh(), 2);

    EXPECT_EQ(source(QStringLiteral("good")).lastCount, 2);
    // The refused update leaves the row as it was, so this source still counts as not yet fetched.
    EXPECT_EQ(source(QStringLiteral("bad")).lastFetchedAt, std::nullopt);
    EXPECT_EQ(m_host.server().requestsTo(QStringLiteral("/second.xml")).size(), 1);
}

TEST_F(EpgIngestTest, TheFetchUrlCarriesCredentialsThatNeverReachTheDatabase)
{
    const QString password = QStringLiteral("s3cretPassw0rd");
    const QByteArray guide = test::xmltvBulk(2, kNow, 2);
    // Answers 401 without the right password, so the count of 2 further down proves that the
    // credentials were really sent.
    m_host.server().route("GET", QStringLiteral("/xmltv.php"), [guide, password](const test::StandInRequest &request) {
        return request.queryValue(QStringLiteral("password")) == password ? StandInReply::text(guide, "application/xml")
                                                                           : StandInReply::withStatus(401);
    });
    EpgIngestOptions options;
    // Builds the address for one fetch from the stored source and changes a copy. The two branches
    // place the password in the query and in the path, since both can turn up in an error text.
    options.fetchUrl = [password](EpgSource source) -> QCoro::Task<QString> {
        QString url = source.url;
        if (source.id == QStringLiteral("panel"))
            url += QStringLiteral("?username=someone&password=") + password;
        else // a closed port, with the credentials in the path
            url.replace(QStringLiteral("/guide.xml"), QStringLiteral("/someone/") + password + QStringLiteral("/guide.xml"));
        co_return url;
    };
    ingest(options);
    const QUrl stored = m_host.server().url(QStringLiteral("/xmltv.php"));
    addSource(QStringLiteral("panel"), stored, QStringLiteral("Panel"));
    // Nothing is expected to listen on this port, so the connection fails. Such an error may quote
    // the address it tried, which makes it the likeliest way for the password to leak.
    addSource(QStringLiteral("closed"), QUrl(QStringLiteral("http://127.0.0.1:9/guide.xml")), QStringLiteral("Closed"));
    test::LogCapture log;

    EXPECT_EQ(refresh(), 2);

    EXPECT_EQ(source(QStringLiteral("panel")).url, stored.toString());
    EXPECT_EQ(source(QStringLiteral("panel")).lastCount, 2);
    const OptText closedError = source(QStringLiteral("closed")).lastError;
    ASSERT_TRUE(closedError.has_value());
    EXPECT_FALSE(closedError->contains(password)) << closedError->toStdString();
    // Covers the lines of both sources, the one that worked and the one that failed.
    EXPECT_FALSE(log.taken().join(QLatin1Char('\n')).contains(password));
    // The files are read after the database has been closed, so that no open connection is still
    // writing to them.
    test::runTask(db().close());
    // Recent changes may sit in the write-ahead log beside the main file, so both are searched as
    // raw bytes. A file that can't be opened, such as a log already removed on closing, is
    // skipped.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(path() + suffix);
        if (file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(file.readAll().contains(password.toUtf8())) << (path() + suffix).toStdString();
        }
    }
}

TEST(EpgIngestTexts, SizeAndShortenedFailureTexts)
{
    // Sizes are divided by 1,048,576 and rounded to the nearest whole number: 1,572,864 is exactly
    // 1.5 and gives 2, while one byte less gives 1.
    const struct
    {
        qint64 bytes;
        const char *megabytes;
    } sizes[] = {{209'715'200, "200"}, {157'286'401, "150"}, {1'572'864, "2"}, {1'572'863, "1"}, {100, "0"}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(s.bytes);
        EXPECT_EQ(EpgIngest::tooBigText(s.bytes), QStringLiteral("Too big for a TV (%1MB). Use a single-country guide, not an all-countries one.")
                                                      .arg(QLatin1String(s.megabytes)));
    }

    // Text up to 120 characters is left alone. Longer text is cut to 117 characters plus one
    // ellipsis character, 118 in all.
    const QString long150 = QString(150, QLatin1Char('x'));
    const struct
    {
        QString description;
        QString shortened;
    } texts[] = {
        {QStringLiteral("FormatException: Server said 404"), QStringLiteral("Server said 404")},
        {QStringLiteral("HttpException: Connection closed"), QStringLiteral("Connection closed")},
        {QStringLiteral("ClientException: Guide stopped sending — try again"), QStringLiteral("Guide stopped sending — try again")},
        {QStringLiteral("FormatException: Exception: twice"), QStringLiteral("Exception: twice")},
        {QStringLiteral("Plain text"), QStringLiteral("Plain text")},
        {long150, long150.left(117) + QChar(0x2026)},
        {QString(120, QLatin1Char('y')), QString(120, QLatin1Char('y'))},
    };
    // A leading exception name is taken off once: the text that starts with two of them keeps the
    // second.
    for (const auto &t : texts) {
        SCOPED_TRACE(t.description.toStdString());
        EXPECT_EQ(EpgIngest::shortFailureText(t.description), t.shortened);
    }
}

} // namespace
} // namespace zv
