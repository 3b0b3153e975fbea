// The search screen in a window, driven by keys over the stand-in panel's index.

#include "state/search/search_fixture.h"

#include "core/app_library.h"
#include "core/navigation/navigator.h"
#include "core/reactive/qml_container_link.h"
#include "features/search/search_screen_controller.h"
#include "support/window_picture.h"

#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

const QString kLatinTitle = QStringLiteral("Sport One");
const QString kArabicTitle = QStringLiteral("\u0631\u064A\u0627\u0636\u0629 Sport");
const QString kHebrewTitle = QStringLiteral("\u05E1\u05E4\u05D5\u05E8\u05D8 Sport");

// The screen as the shell shows it, over the active playlist "p" with a complete index, in a
// window of 1280 × 720; `mirrored` lays the app out right to left, as an Arabic locale does.
class SearchScreenWindow : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        addPanel();
        waitForActiveRepo();
        indexRows(QStringLiteral("p"), SearchKind::live,
                  {{"1", kLatinTitle, ""}, {"2", kArabicTitle, ""}, {"3", kHebrewTitle, ""}});
        indexRows(QStringLiteral("p"), SearchKind::movie, {{"4", "Sport Movie", ""}});
        markIndexComplete(QStringLiteral("p"));
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_engine);
        QmlContainerLink::attach(*m_engine, &c());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 720);
        m_window->show();
        m_window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_nav = std::make_unique<Navigator>();
        m_nav->setRoot(true);
    }
    void TearDown() override
    {
        m_stage.reset();
        m_window.reset();
        m_nav.reset();
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SearchTest::TearDown();
    }

    void showScreen(bool mirrored)
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport ZelvoView\n"
                          "FocusScope {\n"
                          "    property bool mirrored\n"
                          "    focus: true\n"
                          "    LayoutMirroring.enabled: mirrored\n"
                          "    LayoutMirroring.childrenInherit: true\n"
                          "    SearchScreen { objectName: \"screen\"; anchors.fill: parent }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/search_screen_window_test.qml")));
        m_stage.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"mirrored", mirrored}})));
        ASSERT_TRUE(m_stage) << qPrintable(component.errorString());
        m_stage->setParentItem(m_window->contentItem());
        m_stage->setSize(m_window->size());
        m_stage->forceActiveFocus();
        m_screen = findIn(m_stage.get(), QStringLiteral("screen"));
        ASSERT_TRUE(m_screen);
        m_controller = m_screen->property("controller").value<QObject *>();
        ASSERT_TRUE(m_controller);
        ASSERT_EQ(focusedName(), QStringLiteral("searchBox"));
    }
    // Types `text` into the box by keys and lets the debounce run out.
    void search(const QString &text)
    {
        type(text);
        m_clock.advance(SearchScreenController::debounce);
        ASSERT_TRUE(waitUntil([&] { return m_controller->property("view").toString() == QLatin1StringView("list"); }));
    }
    void type(const QString &text)
    {
        for (const QChar ch : text)
            QTest::keyClick(m_window.get(), ch.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window.get(), key, modifiers);
    }

    static QQuickItem *findIn(QQuickItem *at, const QString &name)
    {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *deeper = findIn(child, name))
                return deeper;
        }
        return nullptr;
    }
    static void findAllIn(QQuickItem *at, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out.append(child);
            findAllIn(child, name, out);
        }
    }
    // The nearest ancestor of `item` (or itself) named `name`.
    static QQuickItem *ancestorNamed(QQuickItem *item, const QStringList &names)
    {
        for (; item; item = item->parentItem())
            if (names.contains(item->objectName()))
                return item;
        return nullptr;
    }
    // The name of the screen's control that holds the focus, as the screen's focus trace says it.
    QString focusedName() const
    {
        for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName().startsWith(QLatin1StringView("search")))
                return item->objectName();
        return QString();
    }
    QString boxText() const { return findIn(m_screen, QStringLiteral("searchBox"))->property("text").toString(); }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<QQuickItem> m_stage;
    QQuickItem *m_screen = nullptr;
    QObject *m_controller = nullptr;
};

TEST_F(SearchScreenWindow, DownFromTheBoxReachesTheChipsAndTypingOnAChipGoesToTheBox)
{
    showScreen(false);
    search(QStringLiteral("sport"));
    // The chips lie between the box and the results, both ways.
    press(Qt::Key_Down);
    EXPECT_EQ(focusedName(), QStringLiteral("searchTabAll"));
    press(Qt::Key_Down);
    EXPECT_EQ(focusedName(), QStringLiteral("searchFirstResult"));
    press(Qt::Key_Up);
    EXPECT_EQ(focusedName(), QStringLiteral("searchTabAll"));
    press(Qt::Key_Up);
    EXPECT_EQ(focusedName(), QStringLiteral("searchBox"));

    const struct
    {
        const char *what;
        Qt::Key key;
        char typed; // instead of `key`, a character as the keyboard gives it
        Qt::KeyboardModifiers modifiers;
        const char *chip; // the chip the key is pressed on
        const char *boxAfter;
        const char *focusAfter;
    } cases[] = {
        {"Backspace", Qt::Key_Backspace, 0, Qt::NoModifier, "searchTabAll", "spor", "searchBox"},
        {"a letter", {}, 's', Qt::NoModifier, "searchTabAll", "sports", "searchBox"},
        {"a capital", {}, 'S', Qt::ShiftModifier, "searchTabAll", "sportS", "searchBox"},
        {"a digit", {}, '2', Qt::NoModifier, "searchTabLive", "sport2", "searchBox"},
        {"a shortcut stays", Qt::Key_S, 0, Qt::ControlModifier, "searchTabAll", "sport", "searchTabAll"},
        {"an arrow moves among the chips", Qt::Key_Right, 0, Qt::NoModifier, "searchTabAll", "sport", "searchTabLive"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        press(Qt::Key_Down);
        if (QLatin1StringView(c.chip) == QLatin1StringView("searchTabLive"))
            press(Qt::Key_Right);
        ASSERT_EQ(focusedName(), QLatin1StringView(c.chip));
        if (c.typed)
            QTest::keyClick(m_window.get(), c.typed, c.modifiers);
        else
            press(c.key, c.modifiers);
        EXPECT_EQ(boxText(), QLatin1StringView(c.boxAfter));
        EXPECT_EQ(focusedName(), QLatin1StringView(c.focusAfter));
        // Back to the box holding "sport", its cursor at the end.
        findIn(m_screen, QStringLiteral("searchBox"))->forceActiveFocus();
        if (boxText().size() > 5)
            press(Qt::Key_Backspace);
        else if (boxText() == QLatin1StringView("spor"))
            type(QStringLiteral("t"));
        ASSERT_EQ(boxText(), QStringLiteral("sport"));
    }

    // Typed on a chip, the new query is what Return then runs, not the result the list held.
    press(Qt::Key_Down);
    ASSERT_EQ(focusedName(), QStringLiteral("searchTabAll"));
    press(Qt::Key_Backspace);
    type(QStringLiteral("t movie"));
    press(Qt::Key_Return);
    EXPECT_EQ(c().read(searchQueryProvider), QStringLiteral("sport movie"));
    ASSERT_TRUE(waitUntil([&] {
        return m_controller->property("tabLabels").toStringList() == (QStringList{"All 1", "Live 0", "Movies 1", "Series 0"});
    }));
    ASSERT_TRUE(waitUntil([&] { return m_controller->property("recentSearches").toStringList() == QStringList{"sport movie"}; }));
}

TEST_F(SearchScreenWindow, HeaderAndChipRowsStartOnTheLeadingSideAndArrowsGoTheWayTheyPoint)
{
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        c().set(searchQueryProvider, QString());
        showScreen(mirrored);
        const Qt::Key onward = mirrored ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = mirrored ? Qt::Key_Right : Qt::Key_Left;
        const qreal middle = m_window->width() / 2.0;
        const auto centreX = [&](const QString &name) {
            QQuickItem *item = findIn(m_screen, name);
            return item ? item->mapToScene(QPointF(item->width() / 2, 0)).x() : -1.0;
        };

        // The header: the pill first, then the box; from the empty box the arrow towards the
        // pill reaches it and the other comes back. Rows place their items as a frame is made.
        m_window->grabWindow();
        EXPECT_EQ(centreX(QStringLiteral("searchScopePill")) > centreX(QStringLiteral("searchBox")), mirrored);
        // The empty box's hint starts on the same side as the rows.
        EXPECT_EQ(findIn(m_screen, QStringLiteral("searchBox"))->property("effectiveHorizontalAlignment").toInt(),
                  mirrored ? Qt::AlignRight : Qt::AlignLeft);
        press(onward);
        EXPECT_EQ(focusedName(), QStringLiteral("searchBox")) << "nothing lies after the box";
        press(back);
        EXPECT_EQ(focusedName(), QStringLiteral("searchScopePill"));
        press(onward);
        EXPECT_EQ(focusedName(), QStringLiteral("searchBox"));

        // The mood words without a query, then the tab chips with one: each row's first chip
        // lies in the leading half, the second beyond it, and the arrows follow the screen.
        const struct
        {
            const char *first;
            const char *second;
        } rows[] = {{"searchMoodAction", "searchMoodComedy"}, {"searchTabAll", "searchTabLive"}};
        for (const auto &row : rows) {
            SCOPED_TRACE(row.first);
            if (QLatin1StringView(row.first) == QLatin1StringView("searchTabAll")) {
                findIn(m_screen, QStringLiteral("searchBox"))->forceActiveFocus();
                search(QStringLiteral("sport"));
            }
            press(Qt::Key_Down);
            ASSERT_EQ(focusedName(), QLatin1StringView(row.first));
            m_window->grabWindow();
            const qreal first = centreX(QLatin1StringView(row.first));
            const qreal second = centreX(QLatin1StringView(row.second));
            EXPECT_EQ(first > middle, mirrored);
            EXPECT_EQ(second < first, mirrored);
            press(back);
            EXPECT_EQ(focusedName(), QLatin1StringView(row.first)) << "nothing lies before the first";
            press(onward);
            EXPECT_EQ(focusedName(), QLatin1StringView(row.second));
            press(back);
            EXPECT_EQ(focusedName(), QLatin1StringView(row.first));
        }
        m_stage.reset();
    }
}

// Columns of `shot` within `box` (scene pixels) whose pixels stand out from the box's most
// common colour: the first and last, or -1 when nothing is painted.
std::pair<int, int> inkColumns(const QImage &shot, const QRect &box)
{
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    const int backLightness = QColor(background).lightness();
    int first = -1;
    int last = -1;
    for (int x = box.left(); x <= box.right(); ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            if (std::abs(QColor(shot.pixel(x, y)).lightness() - backLightness) > 60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A new answer rebinds the delegates the list has rather than making them again, and each
// shows its new line: a header turned into another header, a channel into a film, a hit into
// a header.
TEST_F(SearchScreenWindow, ANewAnswerKeepsTheDelegatesAndTheyShowTheirNewLines)
{
    showScreen(false);
    search(QStringLiteral("sport"));
    QQuickItem *list = findIn(m_screen, QStringLiteral("searchResults"));
    ASSERT_TRUE(list);
    const auto delegateAt = [&](int i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        return item;
    };
    const auto shown = [&](QQuickItem *line) {
        QList<QQuickItem *> texts;
        findAllIn(line, QStringLiteral("searchResultTitle"), texts);
        if (texts.size() == 1)
            return texts.first()->property("text").toString();
        for (QQuickItem *child : line->childItems())
            if (child->isVisible() && child->property("text").isValid())
                return child->property("text").toString();
        return QString();
    };
    // Live's header, its three channels, Movies' header, the film.
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 6 && delegateAt(5); }));
    QList<QPointer<QQuickItem>> before;
    for (int i = 0; i < 6; ++i)
        before.append(delegateAt(i));
    EXPECT_EQ(shown(before.at(0)), QStringLiteral("Live  3"));

    type(QStringLiteral(" movie"));
    m_clock.advance(SearchScreenController::debounce);
    ASSERT_TRUE(waitUntil([&] {
        return m_controller->property("view").toString() == QLatin1StringView("list") && list->property("count").toInt() == 2;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(before.at(i)) << "the delegate was made again";
        EXPECT_EQ(delegateAt(i), before.at(i).data());
    }
    EXPECT_EQ(shown(before.at(0)), QStringLiteral("Movies  1"));
    EXPECT_DOUBLE_EQ(before.at(0)->height(), 36);
    EXPECT_EQ(shown(before.at(1)), QStringLiteral("Sport Movie"));
    QQuickItem *picture = findIn(before.at(1), QStringLiteral("searchResultPicture"));
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->width(), 42) << "a film's poster, not a channel's picture";

    // Back to all six: the film's line becomes Live's header again, the rest is added.
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Backspace);
    m_clock.advance(SearchScreenController::debounce);
    ASSERT_TRUE(waitUntil([&] {
        return m_controller->property("view").toString() == QLatin1StringView("list") && list->property("count").toInt() == 6
               && delegateAt(5);
    }));
    EXPECT_EQ(delegateAt(0), before.at(0).data());
    EXPECT_EQ(delegateAt(1), before.at(1).data());
    EXPECT_EQ(shown(delegateAt(0)), QStringLiteral("Live  3"));
    EXPECT_DOUBLE_EQ(delegateAt(1)->height(), 76);
    EXPECT_EQ(shown(delegateAt(5)), QStringLiteral("Sport Movie"));
    QStringList titles;
    for (int i : {1, 2, 3})
        titles.append(shown(delegateAt(i)));
    titles.sort();
    QStringList expected{kLatinTitle, kArabicTitle, kHebrewTitle};
    expected.sort();
    EXPECT_EQ(titles, expected);
    // Down from the chips still lands on the first hit.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedName(), QStringLiteral("searchFirstResult"));
}

TEST_F(SearchScreenWindow, ResultTitlesStartOnTheRowsLeadingSideInEveryScript)
{
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        // The query outlives a screen: the next one starts from an empty box.
        c().set(searchQueryProvider, QString());
        showScreen(mirrored);
        search(QStringLiteral("sport"));
        QList<QQuickItem *> titles;
        ASSERT_TRUE(waitUntil([&] {
            titles.clear();
            findAllIn(m_screen, QStringLiteral("searchResultTitle"), titles);
            return titles.size() == 4;
        }));
        keepWindowPicture(*m_window, mirrored ? QStringLiteral("search_rows_rtl.png") : QStringLiteral("search_rows_ltr.png"));
        const QImage shot = m_window->grabWindow();
        const qreal dpr = m_window->effectiveDevicePixelRatio();
        QStringList seen;
        for (QQuickItem *title : std::as_const(titles)) {
            const QString text = title->property("text").toString();
            SCOPED_TRACE(text.toStdString());
            seen.append(text);
            QQuickItem *row = ancestorNamed(title, {QStringLiteral("searchFirstResult"), QStringLiteral("searchResultRow")});
            ASSERT_TRUE(row);
            QQuickItem *picture = findIn(row, QStringLiteral("searchResultPicture"));
            ASSERT_TRUE(picture);
            const QRectF box = title->mapRectToItem(row, QRectF(0, 0, title->width(), title->height()));
            const QRectF pictureBox = picture->mapRectToItem(row, QRectF(0, 0, picture->width(), picture->height()));
            // The text box lies inside its row, beside the picture on the row's trailing side.
            EXPECT_GE(box.left(), 0);
            EXPECT_LE(box.right(), row->width());
            if (mirrored)
                EXPECT_LT(box.right(), pictureBox.left());
            else
                EXPECT_GT(box.left(), pictureBox.right());

            // The painted text starts at the box's leading edge and stays short of the other.
            const QRectF scene = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
            const QRect pixels((scene.topLeft() * dpr).toPoint(), (scene.bottomRight() * dpr).toPoint() - QPoint(1, 1));
            const auto [first, last] = inkColumns(shot, pixels);
            ASSERT_GE(first, 0) << "the title is painted";
            ASSERT_LT(last - first, pixels.width() / 2) << "a short title, so its side shows";
            if (mirrored)
                EXPECT_LE(pixels.right() - last, 3 * dpr);
            else
                EXPECT_LE(first - pixels.left(), 3 * dpr);
        }
        seen.sort();
        QStringList expected{kLatinTitle, kArabicTitle, kHebrewTitle, QStringLiteral("Sport Movie")};
        expected.sort();
        EXPECT_EQ(seen, expected);
        m_stage.reset();
    }
}

} // namespace
} // namespace zv::test
