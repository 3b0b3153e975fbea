/*
 * Checks the text of the version rows on bare models first, then the sheet and the action that
 * opens it in a shown window. The row tests build versions from stream rows and compare the maps
 * the model hands to the view, with no app scope. The on-screen tests start the sheet as a
 * coroutine, wait until it is fully open, send a click or a key, and wait for the coroutine to
 * store its answer.
 */
#include "features/detail/other_versions_fixture.h"

#include "features/detail/other_versions_action.h"
#include "features/detail/other_versions_sheet.h"
#include "support/root_navigator_scene.h"

#include "core/navigation/navigator.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The version is built from a stream row, so its name and art take the route of a panel's film. An
// empty art leaves stream_icon out, which the sub line reports as "No artwork".
TitleVersion film(const QString &id, const QString &name, const QString &art = QStringLiteral("http://img.example/a.jpg"))
{
    QJsonObject row{{QStringLiteral("stream_id"), id}, {QStringLiteral("name"), name}};
    if (!art.isEmpty())
        row.insert(QStringLiteral("stream_icon"), art);
    return titleVersionOf(Movie::fromStream(row).withPlaylist(QStringLiteral("p")));
}

// An index past the end gives an empty map, so a missing row shows up as failed text comparisons
// and not as a crash.
QVariantMap rowOf(const OtherVersionsSheetModel &model, int index)
{
    return model.rows().value(index).toMap();
}

TEST(OtherVersionsSheetRows, RowsShowBadgeTitleAndSubLine)
{
    // The parts of the sub line are joined by " · ": "|FR| The Matrix (1999)" without art reads
    // "French · 1999 · No artwork". A brand tag with a suffix gives a badge, "Netflix DO", but no
    // sub line, and a name without a tag gets a bullet as its badge. In the fourth case the shown
    // title itself changes, from "NF - " to "Netflix - ".
    const struct
    {
        TitleVersion version;
        const char *title;
        const char *badge;
        bool accent;
        const char *sub;
    } cases[] = {
        {film(QStringLiteral("1"), QStringLiteral("|FR| The Matrix (1999)"), QString()), "|FR| The Matrix (1999)", "FR", false,
         "French · 1999 · No artwork"},
        {film(QStringLiteral("2"), QStringLiteral("|NF-DO| The Matrix")), "|NF-DO| The Matrix", "Netflix DO", false, ""},
        {film(QStringLiteral("3"), QStringLiteral("The Matrix 2160p")), "The Matrix 2160p", "4K", true, "4K Ultra HD"},
        {film(QStringLiteral("4"), QStringLiteral("NF - Dune CAM (2021)")), "Netflix - Dune CAM (2021)", "Netflix", false,
         "Netflix · 2021 · Cam copy"},
        {film(QStringLiteral("5"), QStringLiteral("Dune")), "Dune", "•", false, ""},
    };
    for (const auto &c : cases) {
        OtherVersionsSheetModel model;
        // One version per model means that no title repeats, so no "Copy" number gets into the sub
        // line.
        model.setVersions({c.version});
        const QVariantMap row = rowOf(model, 0);
        EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QString::fromUtf8(c.title)) << c.title;
        EXPECT_EQ(row.value(QStringLiteral("badge")).toString(), QString::fromUtf8(c.badge)) << c.title;
        EXPECT_EQ(row.value(QStringLiteral("accentBadge")).toBool(), c.accent) << c.title;
        EXPECT_EQ(row.value(QStringLiteral("sub")).toString(), QString::fromUtf8(c.sub)) << c.title;
    }
}

TEST(OtherVersionsSheetRows, EqualShownTitlesAreNumberedByRow)
{
    OtherVersionsSheetModel model;
    // Titles are compared trimmed and without regard to case, so " the matrix " equals "The
    // Matrix". The number is the row's place in the whole list, not its rank among the equals: the
    // second and fourth rows become "Copy 2" and "Copy 4". The tagged rows show different titles
    // and keep just their language.
    model.setVersions({film(QStringLiteral("1"), QStringLiteral("|EN| The Matrix")), film(QStringLiteral("2"), QStringLiteral("The Matrix")),
                       film(QStringLiteral("3"), QStringLiteral("|FR| The Matrix")), film(QStringLiteral("4"), QStringLiteral(" the matrix "))});
    EXPECT_EQ(rowOf(model, 0).value(QStringLiteral("sub")).toString(), QStringLiteral("English"));
    EXPECT_EQ(rowOf(model, 1).value(QStringLiteral("sub")).toString(), QStringLiteral("Copy 2"));
    EXPECT_EQ(rowOf(model, 2).value(QStringLiteral("sub")).toString(), QStringLiteral("French"));
    EXPECT_EQ(rowOf(model, 3).value(QStringLiteral("sub")).toString(), QStringLiteral("Copy 4"));

    // A shown brand counts as the title it reads as.
    model.setVersions({film(QStringLiteral("1"), QStringLiteral("NF - The Matrix")), film(QStringLiteral("2"), QStringLiteral("Netflix - The Matrix"))});
    // The comparison uses the title as shown: "NF - The Matrix" reads "Netflix - The Matrix" and
    // so equals the second row. Both get a number, and the first keeps its brand in front of it.
    EXPECT_EQ(rowOf(model, 0).value(QStringLiteral("sub")).toString(), QStringLiteral("Netflix · Copy 1"));
    EXPECT_EQ(rowOf(model, 1).value(QStringLiteral("sub")).toString(), QStringLiteral("Copy 2"));
}

TEST(OtherVersionsSheetRows, TagMeanings)
{
    // Tags match after trimming and in either case, so " vost " means "Subtitled" and "hbo" means
    // "HBO". An unknown, blank or absent tag gives no meaning at all rather than an empty text.
    const struct
    {
        std::optional<QString> tag;
        std::optional<QString> meaning;
    } cases[] = {
        {QStringLiteral("FR"), QStringLiteral("French")},
        {QStringLiteral(" vost "), QStringLiteral("Subtitled")},
        {QStringLiteral("hbo"), QStringLiteral("HBO")},
        {QStringLiteral("4k"), QStringLiteral("4K Ultra HD")},
        {QStringLiteral("latino"), QStringLiteral("Latin Spanish")},
        // A brand badge is not a meaning.
        {QStringLiteral("nf-do"), std::nullopt},
        {QStringLiteral("xx"), std::nullopt},
        {QStringLiteral("  "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(versionTagMeaning(c.tag), c.meaning) << c.tag.value_or(QStringLiteral("<none>")).toStdString();
}

// The sheet and the action over a shown root navigator.
class OtherVersionsOnScreen : public OtherVersionsTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the navigator below is shown with its scope, c().
        OtherVersionsTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("other_versions_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        // This item has the focus before a sheet opens, which lets a test see the focus come back
        // to it.
        m_opener = focusedOpener(m_view.get());
    }
    void TearDown() override
    {
        // The view was built with the scope, so it has to go before the base takes the scope down.
        m_view.reset();
        OtherVersionsTest::TearDown();
    }

    // Two fields, because an empty pick is a valid answer: done tells "closed without a choice"
    // from "not answered yet".
    struct Asked
    {
        bool done = false;
        std::optional<TitleVersion> picked;
    };
    // The coroutine writes to out after it has been suspended, so the Asked object must live until
    // the answer is in. done is set last; whoever sees it true can read picked.
    static QCoro::Task<void> ask(QObject *context, QList<TitleVersion> versions, Asked &out)
    {
        auto asking = showOtherVersionsSheet(context, std::move(versions));
        out.picked = co_await std::move(asking);
        out.done = true;
    }
    QQuickItem *rowItem(int index) { return popupItemNamed(m_window, QStringLiteral("versionRow%1").arg(index)); }
    // A visible row is not enough: opened turns true once the popup's opening transition has
    // ended, so a click sent afterwards does not land on a sheet that is still moving.
    bool sheetShown() { return waitUntil([&] { return rowItem(0) && rowItem(0)->isVisible() && windowPopup(m_window)->property("opened").toBool(); }); }

    // The view is declared after the engine and the window, so it is destroyed before both even
    // when TearDown has not reset it.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
    QQuickItem *m_opener = nullptr;
};

TEST_F(OtherVersionsOnScreen, ClickedRowIsTheAnswerAndBackOrEscapeAnswerNone)
{
    const QList<TitleVersion> versions{film(QStringLiteral("1"), QStringLiteral("|EN| The Matrix")),
                                       film(QStringLiteral("2"), QStringLiteral("|FR| The Matrix (1999)"), QString())};
    {
        Asked asked;
        auto running = ask(m_opener, versions, asked);
        ASSERT_TRUE(sheetShown());
        EXPECT_EQ(popupItemNamed(m_window, QStringLiteral("versionsSheetTitle"))->property("text").toString(), QStringLiteral("Other versions"));
        QQuickItem *second = rowItem(1);
        ASSERT_TRUE(second);
        // The simulated click takes a position in the window, so the middle of the row is mapped
        // from the row's own coordinates to the scene.
        const QPointF middle = second->mapToScene(QPointF(second->width() / 2, second->height() / 2));
        QTest::mouseClick(&m_window, Qt::LeftButton, {}, middle.toPoint());
        ASSERT_TRUE(waitUntil([&] { return asked.done; }));
        ASSERT_TRUE(asked.picked);
        EXPECT_EQ(asked.picked->id, QStringLiteral("2"));
        ASSERT_TRUE(asked.picked->movie);
    }
    const struct
    {
        const char *how;
        std::function<void()> dismiss;
    } dismissals[] = {
        {"Back", [this] { m_nav->maybePop(); }},
        {"Escape", [this] { QTest::keyClick(&m_window, Qt::Key_Escape); }},
    };
    // Every dismissal needs a fresh question, since a task answers once. The depth of 1 afterwards
    // shows that Back closed the sheet and left the root page where it was.
    for (const auto &d : dismissals) {
        Asked asked;
        auto running = ask(m_opener, versions, asked);
        ASSERT_TRUE(sheetShown()) << d.how;
        d.dismiss();
        ASSERT_TRUE(waitUntil([&] { return asked.done; })) << d.how;
        EXPECT_FALSE(asked.picked) << d.how;
        EXPECT_EQ(m_nav->depth(), 1) << d.how;
        // The control that opened the sheet has the focus again.
        EXPECT_TRUE(waitUntil([&] { return m_opener->hasActiveFocus(); })) << d.how;
    }
}

TEST_F(OtherVersionsOnScreen, ActionCountsTheVersionsAndHearsADismissal)
{
    indexRows({
        {QStringLiteral("a"), QStringLiteral("|EN| The Matrix")},
        {QStringLiteral("b"), QStringLiteral("|FR| The Matrix")},
        {QStringLiteral("c"), QStringLiteral("The Matrix 4K")},
    });
    OtherVersionsActionState state;
    state.setPlaylistId(QStringLiteral("p"));
    // The viewed id is not among the indexed rows, so all three rows can count as other versions.
    state.setItemId(QStringLiteral("viewed"));
    state.setTitle(QStringLiteral("The Matrix (1999)"));
    state.setYear(QStringLiteral("1999"));
    state.attach(c());
    ASSERT_TRUE(waitUntil([&] { return state.count() == 3; }));
    EXPECT_EQ(state.label(), QStringLiteral("Other versions (3)"));
    // The 4K copy was indexed last and still comes first, so the list is ordered and not taken in
    // index order.
    EXPECT_EQ(state.versions().at(0).id, QStringLiteral("c"));

    QSignalSpy dismissed(&state, &OtherVersionsActionState::dismissed);
    state.open(m_opener);
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(state.sheetOpen());
    QTest::keyClick(&m_window, Qt::Key_Escape);
    // The signal is awaited before sheetOpen is read, because the key press only starts the
    // closing.
    ASSERT_TRUE(waitUntil([&] { return dismissed.count() == 1; }));
    EXPECT_FALSE(state.sheetOpen());

    // Another title with no copy: no versions, so the action shows nothing.
    state.setTitle(QStringLiteral("Heat (1995)"));
    ASSERT_TRUE(waitUntil([&] { return state.count() == 0; }));
}

} // namespace
} // namespace zv::test
