/*
 * Draws a box with optional rounded corners and a diagonal gradient through the Qt Quick scene
 * graph. The setters and size changes only request an update; updatePaintNode() then computes the
 * outline and either colours its points as a triangle strip or, under the software renderer,
 * passes them to paintedNode() to be painted into an image. The two paths use different node
 * types, and the casts of the old node rely on an item keeping to one path for as long as its node
 * lives.
 */
#include "widgets/diagonal_gradient_box.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {
namespace {

// Premultiplied, as the vertex colour material expects.
QSGGeometry::ColoredPoint2D vertex(QPointF at, const QColor &color)
{
    // Red at half alpha becomes (128, 0, 0, 128): each colour channel is scaled by alpha before
    // rounding.
    const float a = color.alphaF();
    const auto channel = [a](float c) { return static_cast<unsigned char>(std::lround(c * a * 255.0f)); };
    QSGGeometry::ColoredPoint2D v;
    v.set(static_cast<float>(at.x()), static_cast<float>(at.y()), channel(color.redF()), channel(color.greenF()),
          channel(color.blueF()), static_cast<unsigned char>(std::lround(a * 255.0f)));
    return v;
}

// Blends plain, not premultiplied, colours; vertex() multiplies by alpha afterwards. t has to lie
// in 0 to 1, which position() ensures.
QColor mixed(const QColor &from, const QColor &to, qreal t)
{
    const auto lerp = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
                            lerp(from.alphaF(), to.alphaF()));
}

} // namespace

DiagonalGradientBox::DiagonalGradientBox(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
}

void DiagonalGradientBox::setRadius(qreal radius)
{
    // The comparison is relative, so going from 0 to any other radius counts as a change.
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void DiagonalGradientBox::setStartColor(const QColor &color)
{
    if (m_start == color)
        return;
    m_start = color;
    update();
    Q_EMIT startColorChanged();
}

void DiagonalGradientBox::setEndColor(const QColor &color)
{
    if (m_end == color)
        return;
    m_end = color;
    update();
    Q_EMIT endColorChanged();
}

void DiagonalGradientBox::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone needs no new node, as the points are relative to the item.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QList<QPointF> DiagonalGradientBox::outline(qreal width, qreal height, qreal radius, int cornerSteps)
{
    // Written as a negation so that NaN is rejected as well.
    if (!(width > 0) || !(height > 0))
        return {};
    // A box of 100 by 40 with radius 50 gets corners of 20, which makes its short sides full half
    // circles.
    const qreal r = std::clamp(radius, qreal(0), std::min(width, height) / 2);
    if (r <= 0)
        return {{0, 0}, {width, 0}, {width, height}, {0, height}};
    const int steps = std::max(1, cornerSteps);
    // Corner centres clockwise from the top left, each with the angle its quarter starts at
    // (y grows downwards, so clockwise on screen is increasing angle).
    const struct
    {
        QPointF centre;
        qreal from;
    } corners[] = {{{r, r}, std::numbers::pi},
                   {{width - r, r}, std::numbers::pi * 1.5},
                   {{width - r, height - r}, 0},
                   {{r, height - r}, std::numbers::pi * 0.5}};
    QList<QPointF> points;
    // Each corner contributes both ends of its arc, so 4 steps give 20 points. The straight sides
    // need none of their own: they join the end of one arc to the start of the next.
    points.reserve(4 * (steps + 1));
    for (const auto &corner : corners) {
        for (int i = 0; i <= steps; ++i) {
            // The top left corner runs from angle pi, the point (0, r), to 1.5 pi, the point (r,
            // 0).
            const qreal angle = corner.from + std::numbers::pi / 2 * i / steps;
            points.append(corner.centre + QPointF(std::cos(angle) * r, std::sin(angle) * r));
        }
    }
    return points;
}

qreal DiagonalGradientBox::position(QPointF point, qreal width, qreal height)
{
    const qreal length = width * width + height * height;
    if (!(length > 0))
        return 0;
    // Projects the point onto the diagonal. In a box of 200 by 100 the top right corner gives
    // 40000 / 50000 = 0.8 and the bottom left 10000 / 50000 = 0.2. The clamp takes care of points
    // outside the box and of rounding.
    return std::clamp((point.x() * width + point.y() * height) / length, qreal(0), qreal(1));
}

QSGNode *DiagonalGradientBox::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const qreal w = width();
    const qreal h = height();
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The same limit as in outline(), so the steps are counted for the radius actually drawn. A
    // radius of 12 at a pixel ratio of 2 gives 19 steps; 32 is reached at about 41 device pixels.
    const qreal corner = std::clamp(m_radius, qreal(0), std::min(w, h) / 2);
    // About one step per two device pixels of arc keeps the edge smooth at any size.
    const int steps = std::clamp(static_cast<int>(std::ceil(corner * dpr * std::numbers::pi / 4)), 1, 32);
    const QList<QPointF> points = outline(w, h, corner, steps);
    if (points.size() < 3) {
        // Returning null does not free the previous node, so it is deleted here.
        delete old;
        return nullptr;
    }
    // The software renderer draws no custom geometry; there the box is painted into an image.
    if (window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return paintedNode(old, points, dpr);

    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry *geometry = node->geometry();
    const int n = static_cast<int>(points.size());
    // Done before the vertex pointer is fetched, since allocating may replace the buffer.
    geometry->allocate(n);
    // The outline is convex, so a strip that zigzags between its two ends covers it: 0, 1,
    // n-1, 2, n-2, ...
    QSGGeometry::ColoredPoint2D *out = geometry->vertexDataAsColoredPoint2D();
    int low = 0;
    int high = n - 1;
    for (int i = 0; i < n; ++i) {
        // For six points this visits 0, 1, 5, 2, 4, 3, so each outline point is used exactly once.
        const int index = i == 0 ? 0 : (i % 2 == 1 ? ++low : high--);
        const QPointF at = points[index];
        out[i] = vertex(at, mixed(m_start, m_end, position(at, w, h)));
    }
    // A reused node is changed in place, and the renderer picks that up only when it is marked
    // dirty.
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

QSGNode *DiagonalGradientBox::paintedNode(QSGNode *old, const QList<QPointF> &points, qreal dpr)
{
    // Rounded up so that a fractional size is fully covered, and at least one pixel each way so
    // that the image is never null.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(width() * dpr))), std::max(1, static_cast<int>(std::ceil(height() * dpr))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is turned into a texture.
        QPainter painter(&image);
        // Running from corner to corner, this gradient is the same projection position() computes,
        // so both paths colour the box alike.
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, m_start);
        gradient.setColorAt(1, m_end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPolygon(points.constData(), static_cast<int>(points.size()));
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        // Each update makes a new texture; owning it lets the node delete the one it replaces.
        node->setOwnsTexture(true);
    }
    node->setTexture(window()->createTextureFromImage(image));
    node->setRect(boundingRect());
    return node;
}

} // namespace zv
