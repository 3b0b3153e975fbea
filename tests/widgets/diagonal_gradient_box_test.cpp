/*
 * Checks a gradient box at three levels: the polygon of its outline, the gradient position of a
 * point, and the pixels of a window that shows it. The first two call static functions with plain
 * numbers and need no window. The last grabs a real window before and after a colour change, so it
 * also covers the path from a setter to a redraw.
 */
#include "widgets/diagonal_gradient_box.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace zv::test {
namespace {

// Twice the signed area of the turn a -> b -> c; positive turns clockwise on screen.
double turn(QPointF a, QPointF b, QPointF c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

struct OutlineCase
{
    // Becomes the suffix of the test name, so it must be unique and made of characters googletest
    // accepts there, without spaces.
    const char *what;
    double width;
    double height;
    double radius;
    int steps;
    int points;
    double corner; // the radius actually drawn
};

class DiagonalGradientOutline : public ::testing::TestWithParam<OutlineCase>
{};

TEST_P(DiagonalGradientOutline, StaysInsideTheBoxTurnsOneWayAndRoundsEachCorner)
{
    const OutlineCase &t = GetParam();
    const QList<QPointF> points = DiagonalGradientBox::outline(t.width, t.height, t.radius, t.steps);
    ASSERT_EQ(points.size(), t.points);
    // The checks below read points.first(), which must not be called on an empty list.
    if (t.points == 0)
        return;
    for (int i = 0; i < points.size(); ++i) {
        const QPointF p = points[i];
        EXPECT_GE(p.x(), -1e-9);
        EXPECT_LE(p.x(), t.width + 1e-9);
        EXPECT_GE(p.y(), -1e-9);
        EXPECT_LE(p.y(), t.height + 1e-9);
        // The indices wrap round, so the turns across the closing edge are checked too.
        const double bend = turn(points[i], points[(i + 1) % points.size()], points[(i + 2) % points.size()]);
        // Zero has to pass: with radius 25 on a height of 50 the arcs at the left side meet at (0,
        // 25), so neighbouring points coincide there.
        EXPECT_GE(bend, -1e-9) << "convex, clockwise, at point " << i;
    }
    // The top left corner runs from (0, r) to (r, 0).
    EXPECT_NEAR(points.first().x(), 0, 1e-9);
    EXPECT_NEAR(points.first().y(), t.corner, 1e-9);
    // A rounded corner holds steps + 1 points, so its last one has index steps; a square corner is
    // a single point.
    const QPointF cornerEnd = t.corner > 0 ? points[t.steps] : points[0];
    EXPECT_NEAR(cornerEnd.x(), t.corner, 1e-9);
    EXPECT_NEAR(cornerEnd.y(), 0, 1e-9);
}

// Rounded outlines have 4 * (steps + 1) points: 4 * 5 = 20 and 4 * 7 = 28. Radius 80 is cut to 50
// / 2 = 25, and a radius of zero or less gives the 4 bare corners. A side that is zero, negative
// or not a number gives no points.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagonalGradientOutline,
    ::testing::Values(OutlineCase{"Square", 100, 50, 0, 8, 4, 0}, OutlineCase{"Rounded", 100, 50, 10, 4, 20, 10},
                      OutlineCase{"ClampedToHalfTheShorterSide", 100, 50, 80, 6, 28, 25},
                      OutlineCase{"NegativeRadiusIsSquare", 100, 50, -3, 4, 4, 0}, OutlineCase{"NoWidth", 0, 50, 8, 4, 0, 0},
                      OutlineCase{"NoHeight", 40, -1, 8, 4, 0, 0}, OutlineCase{"NotANumber", std::nan(""), 50, 8, 4, 0, 0}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(DiagonalGradientPosition, RunsFromTheTopLeftToTheBottomRightAcrossTheDiagonal)
{
    EXPECT_DOUBLE_EQ(DiagonalGradientBox::position({0, 0}, 200, 100), 0);
    EXPECT_DOUBLE_EQ(DiagonalGradientBox::position({200, 100}, 200, 100), 1);
    EXPECT_DOUBLE_EQ(DiagonalGradientBox::position({100, 50}, 200, 100), 0.5);
    // The other two corners lie on the line through the middle only in a square.
    EXPECT_DOUBLE_EQ(DiagonalGradientBox::position({200, 0}, 200, 100), 0.8);
    // The position is the projection onto the diagonal, (x * w + y * h) / (w * w + h * h): here
    // 100 * 100 / 50000 = 0.2, and 200 * 200 / 50000 = 0.8 for the opposite corner.
    EXPECT_DOUBLE_EQ(DiagonalGradientBox::position({0, 100}, 200, 100), 0.2);
    // An empty box would divide by zero; the result is defined as 0.
    EXPECT_DOUBLE_EQ(DiagonalGradientBox::position({50, 50}, 0, 0), 0);
}

TEST(DiagonalGradientBoxDrawing, FillsFromStartToEndLeavesRoundedCornersAndRedrawsOnChange)
{
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(220, 120);
    DiagonalGradientBox box(window.contentItem());
    box.setPosition({10, 10});
    box.setSize({200, 100});
    box.setRadius(20);
    box.setStartColor(Qt::red);
    box.setEndColor(Qt::blue);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Painted into an image in the offscreen run, its own geometry on a real display.
    SCOPED_TRACE(window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "painted" : "geometry");
    // A grab syncs and renders the scene itself.
    QImage shot = window.grabWindow();
    ASSERT_FALSE(shot.isNull());
    const double scale = shot.width() / 220.0;
    // Takes box coordinates: adds the box's offset of 10 and scales to the pixels of the grab. It
    // captures shot by reference, so it reads the new image after the second grab.
    const auto at = [&](double x, double y) { return shot.pixelColor(QPoint(int((10 + x) * scale), int((10 + y) * scale))); };

    // (1, 1) is about 26.9 from the corner's centre at (20, 20), beyond the radius of 20.
    EXPECT_EQ(at(1, 1), QColor(Qt::black)) << "the rounded corner leaves the window showing";
    // Just past the rounded corner, at position (22 * 200 + 3 * 100) / 50000 = 0.094, so red is
    // about 231 and blue about 24.
    const QColor nearStart = at(22, 3);
    EXPECT_GT(nearStart.red(), 200);
    EXPECT_LT(nearStart.blue(), 50);
    const QColor nearEnd = at(178, 97);
    EXPECT_GT(nearEnd.blue(), 200);
    EXPECT_LT(nearEnd.red(), 50);
    const QColor middle = at(100, 50);
    EXPECT_NEAR(middle.red(), 128, 6);
    EXPECT_NEAR(middle.blue(), 128, 6);
    // Along a line across the diagonal the colour holds.
    const QColor across = at(80, 90);
    // (80, 90) gives (16000 + 9000) / 50000 = 0.5, the same position as the middle.
    EXPECT_NEAR(across.red(), middle.red(), 6);

    box.setStartColor(Qt::green);
    shot = window.grabWindow();
    EXPECT_GT(at(22, 3).green(), 200);
    EXPECT_LT(at(22, 3).red(), 50);
}

} // namespace
} // namespace zv::test
