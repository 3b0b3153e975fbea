/*
 * The TV guide sources page is driven through its controller against a local XMLTV host, a real
 * test database and the secure store. The text helpers for ids, hosts and ages come first, since
 * the later tests build their expected ids with them. Adding a link stores a row, loads the guide
 * and reports by toast, and tests compare the page's own list with rows read straight from the
 * database. Links that carry a login take a split path: the row keeps a link without it, the full
 * link goes to the secure store, and the page shows a masked form.
 */
#include "features/settings/epg_sources_controller.h"

#include "../../state/app_scope_fixture.h"

#include "data/database/sql_connection.h"
#include "data/playlist_secret_key.h"
#include "support/xmltv_host.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>

namespace zv::test {
namespace {

TEST(GuideSourceTexts, HashIdHostAndAge)
{
    EXPECT_EQ(guideLinkHash(QStringLiteral("abc")), 756227931u);
    // An id joins the playlist with the decimal hash of the trimmed link, so "  abc " ends in the
    // same number as "abc" above.
    EXPECT_EQ(guideSourceIdFor(QStringLiteral("p1"), QStringLiteral("  abc ")), QStringLiteral("epg:p1:756227931"));
    EXPECT_EQ(guideHostOf(QStringLiteral("http://guide.example:8080/xmltv.php")), QStringLiteral("guide.example"));
    // A link without a host still needs something to show, so a fixed word takes its place.
    EXPECT_EQ(guideHostOf(QStringLiteral("http://")), QStringLiteral("Guide"));

    constexpr qint64 now = 1'000'000;
    struct Case
    {
        std::optional<qint64> ageSeconds;
        const char *text;
    };
    // Ages are cut down to whole units: 59 minutes stay minutes, 23 hours stay hours, 24 hours
    // turn into 1 day, and 3 days and 5 seconds read as 3 days. A source that was not loaded yet
    // adds no text.
    for (const Case &c : {Case{std::nullopt, ""}, Case{59 * 60, " · 59m ago"}, Case{23 * 3600, " · 23h ago"},
                          Case{24 * 3600, " · 1d ago"}, Case{3 * 86400 + 5, " · 3d ago"}}) {
        const std::optional<qint64> fetched = c.ageSeconds ? std::optional<qint64>(now - *c.ageSeconds) : std::nullopt;
        EXPECT_EQ(guideLoadedAgo(fetched, now), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(looksLikeGuideLink(QStringLiteral("https://a.example/x.xml")));
    // The check is case-sensitive, so the upper-case scheme does not pass.
    EXPECT_FALSE(looksLikeGuideLink(QStringLiteral("HTTP://a.example/x.xml")));
}

QByteArray guideAroundNow()
{
    // Times are taken from the present, so the guide is current whenever the test runs. Three
    // back-to-back one-hour shows give the count of 3 that tests expect; the stamps are in UTC,
    // which the +0000 states.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto stamp = [](const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8() + " +0000"; };
    QByteArray doc = "<?xml version=\"1.0\"?><tv><channel id=\"one\"><display-name>One</display-name></channel>";
    for (int i = 0; i < 3; ++i) {
        doc += "<programme channel=\"one\" start=\"" + stamp(now.addSecs(i * 3600)) + "\" stop=\"" + stamp(now.addSecs((i + 1) * 3600))
               + "\"><title>Show " + QByteArray::number(i) + "</title></programme>";
    }
    return doc + "</tv>";
}

class EpgSourcesTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("p1"), true, 0);
        // add() takes no playlist, so p1 must already be the active one before the controller is
        // attached.
        ASSERT_TRUE(waitUntil([&] { return activePlaylistIdOf(c().read(activePlaylistProvider)) == QStringLiteral("p1"); }));
        m_page = std::make_unique<EpgSourcesController>();
        m_page->attach(c());
        m_toasts = std::make_unique<QSignalSpy>(m_page.get(), &EpgSourcesController::toast);
    }
    void TearDown() override
    {
        // The spy watches the controller and is therefore let go first, and both go before the
        // container they use.
        m_toasts.reset();
        m_page.reset();
        AppScopeTest::TearDown();
    }

    // Reads the table directly and so shows what was stored, independent of the list the page
    // keeps.
    QList<EpgSource> sources() { return runTask(db().epgSourcesFor(QStringLiteral("p1"))); }
    QString lastToast() const { return m_toasts->isEmpty() ? QString() : m_toasts->last().at(0).toString(); }

    XmltvHost m_host;
    std::unique_ptr<EpgSourcesController> m_page;
    std::unique_ptr<QSignalSpy> m_toasts;
};

TEST_F(EpgSourcesTest, OneLinkAddedTwiceKeepsOneRowWithTheNewerNameAndLoads)
{
    const QString url = m_host.serve(QStringLiteral("/guide.xml"), guideAroundNow()).toString();
    // The task ends after the guide has been loaded, which is why the toast can be checked without
    // a further wait.
    EXPECT_EQ(runTask(m_page->add(url, QStringLiteral("First")), 60s), EpgSourcesController::Added::stored);
    EXPECT_EQ(lastToast(), QStringLiteral("Loaded 3 programmes"));
    // Spaces around link and name are trimmed. The trimmed link hashes to the same id, so the
    // existing row is updated and takes the newer name.
    EXPECT_EQ(runTask(m_page->add(QStringLiteral(" ") + url + QStringLiteral(" "), QStringLiteral(" Second ")), 60s),
              EpgSourcesController::Added::stored);

    const QList<EpgSource> rows = sources();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, guideSourceIdFor(QStringLiteral("p1"), url));
    EXPECT_EQ(rows[0].label, QStringLiteral("Second"));
    EXPECT_EQ(rows[0].lastCount, OptInt(3));
    EXPECT_FALSE(m_page->updating());

    // A cleared name stores the link's host.
    runTask(m_page->add(url, QStringLiteral("  ")), 60s);
    // Adding it a third time still leaves one row; the blank name is replaced by the host of the
    // loopback server, without its port.
    ASSERT_EQ(sources().size(), 1);
    EXPECT_EQ(sources()[0].label, QStringLiteral("127.0.0.1"));
}

TEST_F(EpgSourcesTest, AnUpperCaseSchemeIsRefusedAndNothingIsStored)
{
    // The link is refused before anything is written, so the result, the toast and the empty table
    // are checked right away.
    EXPECT_EQ(runTask(m_page->add(QStringLiteral("HTTP://guide.example/x.xml"), QString())), EpgSourcesController::Added::badLink);
    EXPECT_EQ(lastToast(), QStringLiteral("That does not look like a link — it should start with http"));
    EXPECT_TRUE(sources().isEmpty());
}

TEST_F(EpgSourcesTest, AStoredRowWithTheSameIdAndAnotherLinkIsKept)
{
    const QString url = m_host.serve(QStringLiteral("/b.xml"), guideAroundNow()).toString();
    const QString id = guideSourceIdFor(QStringLiteral("p1"), url);
    EpgSourcesCompanion other;
    other.id = id;
    other.playlistId = QStringLiteral("p1");
    other.url = QStringLiteral("http://elsewhere.example/a.xml");
    other.label = QStringLiteral("Other");
    // Plants a row under the id that the new link will hash to, which gives the effect of two
    // links with equal hashes without having to find such a pair.
    runTask(db().upsertEpgSource(other));

    runTask(m_page->add(url, QStringLiteral("Mine")), 60s);
    QHash<QString, QString> byId;
    for (const EpgSource &s : sources())
        byId.insert(s.id, s.url + QLatin1Char('|') + s.label);
    EXPECT_EQ(byId.value(id), QStringLiteral("http://elsewhere.example/a.xml|Other"));
    // The newcomer moves on to the id with ":2" added, while the planted row keeps its link and
    // its name.
    EXPECT_EQ(byId.value(id + QStringLiteral(":2")), url + QStringLiteral("|Mine"));
}

TEST_F(EpgSourcesTest, ALoginInTheLinkStaysOutOfTheDatabaseAndIsShownMasked)
{
    m_host.serve(QStringLiteral("/user.xml"), guideAroundNow());
    const QUrl panel = m_host.serve(QStringLiteral("/xmltv.php"), guideAroundNow());
    // The authority includes the port, which the links below need to reach the local server.
    const QString host = panel.authority();
    const QString origin = QStringLiteral("http://") + host;
    // Two places a login can sit in. In the query each value is masked on its own and the other
    // parameters stay readable; as user info, name and password together become one mask.
    const struct
    {
        const char *how;
        QString secret, url, shown;
    } cases[] = {
        {"in the query", QStringLiteral("Sekret9271pw"),
         origin + QStringLiteral("/xmltv.php?username=viewer&password=Sekret9271pw&type=xml"),
         origin + QStringLiteral("/xmltv.php?username=••••&password=••••&type=xml")},
        {"as user info", QStringLiteral("Hidden5530pw"), QStringLiteral("http://viewer:Hidden5530pw@") + host + QStringLiteral("/user.xml"),
         QStringLiteral("http://••••@") + host + QStringLiteral("/user.xml")},
    };
    QHash<QString, QString> asked;
    // Notes each question by its title and answers no, so the rows survive for the checks that
    // follow.
    m_page->setAskRemove([&](QString title, QString body) -> QCoro::Task<bool> {
        asked.insert(title, body);
        co_return false;
    });
    const auto shownOn = [](EpgSourcesController &page, const QString &id) {
        for (const QVariant &row : page.sources())
            if (row.toMap().value(QStringLiteral("id")).toString() == id)
                return row.toMap().value(QStringLiteral("url")).toString();
        return QString();
    };
    for (const auto &c : cases) {
        const QString label = QString::fromLatin1(c.how);
        EXPECT_EQ(runTask(m_page->add(c.url, label), 60s), EpgSourcesController::Added::stored) << c.how;
        // The id comes from the full link, login included, and not from the shortened one in the
        // row, so it can be worked out here from what the user typed.
        const QString id = guideSourceIdFor(QStringLiteral("p1"), c.url);
        const QList<EpgSource> rows = sources();
        const auto stored = std::find_if(rows.cbegin(), rows.cend(), [&](const EpgSource &s) { return s.id == id; });
        ASSERT_NE(stored, rows.cend()) << c.how;
        // The programmes were loaded even though the link in the row lacks the login.
        EXPECT_EQ(stored->lastCount, OptInt(3)) << c.how;
        EXPECT_FALSE(stored->url.contains(c.secret)) << c.how;
        EXPECT_FALSE(stored->url.contains(QStringLiteral("viewer"))) << c.how;
        // The full link is kept in the secure store under a key made from the source's id, so a
        // source can be paired with its login again.
        EXPECT_EQ(runTask(m_secure->read(guideSourceSecretKey(id))), std::optional<QString>(c.url)) << c.how;
        // The row and its dialog show where the login was, not the login.
        ASSERT_TRUE(waitUntil([&] { return shownOn(*m_page, id) == c.shown; })) << c.how << " " << shownOn(*m_page, id).toStdString();
        // openSource is not awaited, so the question may come later. Each case has its own label,
        // which makes the wait specific to this row.
        m_page->openSource(id);
        ASSERT_TRUE(waitUntil([&] { return asked.contains(label); })) << c.how;
        EXPECT_EQ(asked.value(label), c.shown) << c.how;
    }
    // The query's login reaches the guide host.
    const auto fetched = m_host.server().requestsTo(QStringLiteral("/xmltv.php"));
    ASSERT_FALSE(fetched.isEmpty());
    // The host received the real password, so neither the shortened nor the masked link was used
    // for the fetch.
    EXPECT_EQ(fetched.last().queryValue(QStringLiteral("password")), cases[0].secret);

    // A page opened afresh finds the masked links from the secure store.
    EpgSourcesController again;
    // Nothing was typed into this controller, so the masks it shows must come from stored data.
    // They may arrive after the rows do, hence the wait below.
    again.attach(c());
    for (const auto &c : cases) {
        const QString id = guideSourceIdFor(QStringLiteral("p1"), c.url);
        EXPECT_TRUE(waitUntil([&] { return shownOn(again, id) == c.shown; })) << c.how << " " << shownOn(again, id).toStdString();
    }

    // The database is closed first so that the scan reads its files at rest.
    runTask(db().closeOnce());
    QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    // Goes through each file under the test's directory, whatever its kind, and searches the raw
    // bytes for either password as UTF-8.
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const auto &c : cases)
            EXPECT_FALSE(bytes.contains(c.secret.toUtf8())) << file.fileName().toStdString() << " " << c.how;
    }
}

TEST_F(EpgSourcesTest, RemovingASourceReloadsWithoutForcing)
{
    const QString url = m_host.serve(QStringLiteral("/r.xml"), guideAroundNow()).toString();
    runTask(m_page->add(url, QStringLiteral("R")), 60s);
    const QString second = m_host.serve(QStringLiteral("/s.xml"), guideAroundNow()).toString();
    runTask(m_page->add(second, QStringLiteral("S")), 60s);
    // Forgets the requests of the two first loads, so that the count below covers just what the
    // removal sets off.
    m_host.server().clearRecords();

    runTask(m_page->remove(guideSourceIdFor(QStringLiteral("p1"), url)), 60s);
    EXPECT_EQ(sources().size(), 1);
    // The one left was loaded moments ago: not fetched again.
    EXPECT_EQ(m_host.server().requestCount(), 0);
    // The toast speaks of this reload, which fetched nothing, although one source is still in the
    // table.
    EXPECT_EQ(lastToast(), QStringLiteral("No programmes loaded — check the guide links below"));
}

TEST_F(EpgSourcesTest, TheListFollowsTheDatabaseAndARowAsksBeforeItGoes)
{
    const QString id = QStringLiteral("epg:p1:7");
    EpgSourcesCompanion row;
    row.id = id;
    row.playlistId = QStringLiteral("p1");
    row.url = QStringLiteral("http://guide.example/x.xml");
    row.label = QStringLiteral("Kept");
    // The row is written past the controller, so the page can learn of it only by following the
    // table.
    runTask(db().upsertEpgSource(row));
    // An empty list gives an invalid value here and so an empty map, which lets the helper be
    // polled before the row has arrived.
    const auto firstRow = [&] { return m_page->sources().value(0).toMap(); };
    ASSERT_TRUE(waitUntil([&] { return m_page->sources().size() == 1; }));
    EXPECT_EQ(firstRow().value(QStringLiteral("subtitle")).toString(), QStringLiteral("Not loaded yet"));
    EXPECT_FALSE(firstRow().value(QStringLiteral("failed")).toBool());

    // The import's marks show as it records them.
    row.lastError = QStringLiteral("HTTP 404");
    // Written again under the same id, the row is updated in place: the error text takes over the
    // subtitle and the row is flagged as failed.
    runTask(db().upsertEpgSource(row));
    ASSERT_TRUE(waitUntil([&] { return firstRow().value(QStringLiteral("failed")).toBool(); }));
    EXPECT_EQ(firstRow().value(QStringLiteral("subtitle")).toString(), QStringLiteral("HTTP 404"));

    QStringList asked;
    bool answer = false;
    // The answer is captured by reference, so the same callback says no the first time and yes
    // after the flag is changed.
    m_page->setAskRemove([&](QString title, QString body) -> QCoro::Task<bool> {
        asked << title + QLatin1Char('|') + body;
        co_return answer;
    });
    m_page->openSource(id);
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0], QStringLiteral("Kept|http://guide.example/x.xml"));
    // That nothing happens cannot be waited for, so a wrong removal is given a moment to show
    // before the list is checked.
    spin(100);
    EXPECT_EQ(m_page->sources().size(), 1);

    answer = true;
    m_page->openSource(id);
    // The page's list empties by following the database, so once it has, the direct read of the
    // table needs no wait.
    EXPECT_TRUE(waitUntil([&] { return m_page->sources().isEmpty(); }));
    EXPECT_TRUE(sources().isEmpty());
}

} // namespace
} // namespace zv::test
