/*
 * Checks the arithmetic behind the detail pages' action bar, rating text and end-of-row focus
 * hold. Most rules are tried twice: on the plain functions with measured or hand-made values, and
 * through DetailMetrics, which takes the variants and items that QML passes. Expected widths are
 * built from the same font metrics the code under test receives, so the results do not depend on
 * the font installed.
 */
#include "features/detail/detail_layout.h"
#include "features/detail/detail_metrics.h"

#include "widgets/focus_scene.h"

#include <QFontMetricsF>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::test {
namespace {

using Id = DetailActionId;

// The bar of the film screen with its English labels and fold priorities.
QList<DetailActionSpec> filmBar()
{
    return {{Id::play, QStringLiteral("Play"), 0},
            {Id::favourite, QStringLiteral("Favourite"), 1},
            {Id::myList, QStringLiteral("My List"), 2},
            {Id::group, QStringLiteral("Add to group"), 3},
            {Id::share, QStringLiteral("Share"), 4}};
}

TEST(DetailActionBarTest, FoldsTheLeastImportantActionsUntilTheRowFits)
{
    const QFontMetricsF metrics(DetailAction::labelFont());
    const QList<DetailActionSpec> bar = filmBar();
    QList<qreal> widths;
    // The row that just fits is the five action widths plus a fixed 18. The cases below step one
    // pixel around this sum, so it has to match the bar's own arithmetic exactly.
    qreal total = 4 * 4 + 2;
    for (const DetailActionSpec &action : bar) {
        // Play alone has a minimum width, and foldFor must apply the same 150 for the sums to
        // agree.
        const std::optional<qreal> min = action.id == Id::play ? std::optional<qreal>(150) : std::nullopt;
        widths.append(DetailAction::widthFor(metrics, action.label, false, min));
        total += widths.last();
    }
    // A folded action shrinks to 50 instead of vanishing, so folding gains its width less 50. If
    // Share measured 110, folding it would free 60.
    const qreal shareSaves = widths[4] - 50;
    const qreal groupSaves = widths[3] - 50;

    struct Case
    {
        const char *what;
        qreal maxWidth;
        qreal screenWidth;
        QList<Id> folded;
    };
    // With a Share saving of 60, a row 60 too wide folds Share alone, and one 61 too wide folds
    // Add to group as well. Play never folds, even at width 100. Folding starts at a screen width
    // of 820; at 819 the bar is left whole. An infinite or NaN width folds nothing.
    const QList<Case> cases = {
        {"fits exactly", total, 820, {}},
        {"one pixel short folds Share", total - 1, 820, {Id::share}},
        {"Share's saving is enough", total - shareSaves, 820, {Id::share}},
        {"then Add to group", total - shareSaves - 1, 820, {Id::share, Id::group}},
        {"Share and group are enough", total - shareSaves - groupSaves, 820, {Id::share, Id::group}},
        {"nothing fits: all four fold", 100, 820, {Id::share, Id::group, Id::myList, Id::favourite}},
        {"narrow folds nothing", 100, 819, {}},
        {"narrow folds nothing however short", total - 1, 819, {}},
        {"unbounded width", std::numeric_limits<qreal>::infinity(), 1200, {}},
        {"not a number", std::numeric_limits<qreal>::quiet_NaN(), 1200, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DetailActionBar::foldFor(metrics, bar, c.maxWidth, c.screenWidth), c.folded) << c.what;
    EXPECT_TRUE(DetailActionBar::foldFor(metrics, {}, 10, 1200).isEmpty());

    // Of equal priorities the later one folds first.
    const QList<DetailActionSpec> tie = {{Id::play, QStringLiteral("Play"), 0},
                                         {Id::favourite, QStringLiteral("Favourite"), 2},
                                         {Id::myList, QStringLiteral("My List"), 2}};
    // Play stays although the width of 100 is still too small, so the result holds the two others,
    // the later one first.
    EXPECT_EQ(DetailActionBar::foldFor(metrics, tie, 100, 1200), (QList<Id>{Id::myList, Id::favourite}));
}

TEST(DetailActionBarTest, WidthsFollowTheMeasuredLabel)
{
    const QFontMetricsF metrics(DetailAction::labelFont());
    const QString label = QStringLiteral("Add to group");
    // The advance is rounded up to a whole pixel before the fixed parts are added, so a fractional
    // label width is never cut short.
    const qreal measured = std::ceil(metrics.horizontalAdvance(label));
    EXPECT_DOUBLE_EQ(DetailAction::widthFor(metrics, label), measured + 58 + 6);
    // Folded, the action is 50 wide whatever its label, and the minimum of 400 is ignored.
    EXPECT_DOUBLE_EQ(DetailAction::widthFor(metrics, label, true, 400), 50);
    // The minimum is compared with the label plus 58, and the 6 is added afterwards, so Play is at
    // least 156 wide and not 150.
    EXPECT_DOUBLE_EQ(DetailAction::widthFor(metrics, QStringLiteral("Play"), false, 150),
                     std::max(150.0, std::ceil(metrics.horizontalAdvance(QStringLiteral("Play"))) + 58) + 6);
    // A larger text scale measures a wider label.
    const QFontMetricsF scaled(DetailAction::labelFont(1.5));
    EXPECT_GT(DetailAction::widthFor(scaled, label), DetailAction::widthFor(metrics, label));
    EXPECT_EQ(DetailAction::labelFont().weight(), QFont::DemiBold);

    // The QML form measures the same font and answers names.
    DetailMetrics qml;
    QVariantList actions;
    for (const DetailActionSpec &action : filmBar())
        actions.append(QVariantMap{{QStringLiteral("id"), detailActionName(action.id)},
                                   {QStringLiteral("label"), action.label},
                                   {QStringLiteral("foldPriority"), action.foldPriority}});
    // The answer keeps the folding order, least important first, not the order of the bar.
    EXPECT_EQ(qml.foldFor(actions, 100, 1200),
              (QStringList{QStringLiteral("share"), QStringLiteral("group"), QStringLiteral("myList"), QStringLiteral("favourite")}));
    // A minimum of 0 from QML gives the same width as passing no minimum in C++.
    EXPECT_DOUBLE_EQ(qml.actionWidth(label, false, 0, DetailAction::labelFont()), DetailAction::widthFor(metrics, label));
}

TEST(DetailLayoutTest, RatingFactShowsOneDecimalOfAPositiveRating)
{
    const QString star = QStringLiteral("\u2605 ");
    EXPECT_EQ(ratingFact(8.0), star + QStringLiteral("8.0"));
    EXPECT_EQ(ratingFact(7.5), star + QStringLiteral("7.5"));
    // Zero, negative and NaN ratings count as no rating, so the fact is left empty instead of
    // showing a star with a meaningless number.
    for (std::optional<double> none : {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(-2.0),
                                       std::optional<double>(std::numeric_limits<double>::quiet_NaN())})
        EXPECT_TRUE(ratingFact(none).isEmpty());

    const DetailMetrics qml;
    EXPECT_EQ(qml.ratingFact(8), star + QStringLiteral("8.0"));
    // A numeric string is converted, so "7" reads as 7.0, whereas text such as "PG" gives no fact.
    EXPECT_EQ(qml.ratingFact(QStringLiteral("7")), star + QStringLiteral("7.0"));
    for (const QVariant &none : {QVariant(), QVariant::fromValue(nullptr), QVariant(0), QVariant(QStringLiteral("PG"))})
        EXPECT_TRUE(qml.ratingFact(none).isEmpty()) << none.toString().toStdString();
}

TEST(DetailLayoutTest, RowEndHoldsOnlyWhenNothingLiesFurtherRight)
{
    // This rectangle's right edge is 300 + 100 = 400. Another item lies further right when its
    // centre is at 400 or beyond: 350 + 50 = 400 releases the hold, 349 + 50 = 399 keeps it. The
    // vertical position plays no part in these cases.
    const QRectF last(300, 0, 100, 50);
    struct Case
    {
        const char *what;
        QList<QRectF> others;
        qreal screenWidth;
        bool holds;
    };
    const QList<Case> cases = {
        {"all others to the left", {{0, 0, 100, 50}, {150, 0, 100, 50}}, 1200, true},
        {"alone in the row", {}, 1200, true},
        {"one to the right", {{0, 0, 100, 50}, {420, 0, 100, 50}}, 1200, false},
        {"a centre exactly at the right edge", {{350, 60, 100, 50}}, 1200, false},
        {"a centre just left of it", {{349, 60, 100, 50}}, 1200, true},
        {"narrow screens never hold", {{0, 0, 100, 50}}, 819, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(holdRowEnd(last, c.others, c.screenWidth), c.holds) << c.what;
}

TEST(DetailLayoutTest, RowEndHoldReadsTheRowsFocusTargets)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    QQuickItem *row = scene.item({20, 20, 700, 60}, nullptr, false, false);
    QQuickItem *first = scene.target({0, 0, 100, 50}, row);
    QQuickItem *last = scene.target({110, 0, 100, 50}, row);
    // Lies well to the right of both buttons but is not a child of the row, so it would break the
    // hold if the whole scene were searched.
    QQuickItem *outside = scene.target({600, 200, 100, 50});
    Q_UNUSED(outside);
    const DetailMetrics qml;

    // Without a focused item inside the row there is no position to measure from, so nothing is
    // held.
    EXPECT_FALSE(qml.holdsRowEnd(row, 1200)) << "nothing focused inside";
    first->forceActiveFocus();
    EXPECT_FALSE(qml.holdsRowEnd(row, 1200));
    last->forceActiveFocus();
    EXPECT_TRUE(qml.holdsRowEnd(row, 1200)) << "targets outside the row do not count";
    EXPECT_FALSE(qml.holdsRowEnd(row, 819));
    // A hidden button is no target.
    QQuickItem *hidden = scene.target({220, 0, 100, 50}, row);
    // If it were visible, its centre at 270 would lie beyond the last button's right edge at 210,
    // and the hold would end.
    hidden->setVisible(false);
    EXPECT_TRUE(qml.holdsRowEnd(row, 1200));
    // A null row is accepted and answers false.
    EXPECT_FALSE(qml.holdsRowEnd(nullptr, 1200));
}

} // namespace
} // namespace zv::test
