#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

// A box, with rounded corners when radius is set, filled with a gradient from its top left to
// its bottom right corner (a Rectangle's gradient runs only along one axis). Children sit above
// the fill. One vertex-coloured node: the colour of a linear gradient is linear in position, so
// the colours the renderer interpolates across each triangle are exact, and a scrolled poster
// costs one item where a Shape with its path and stops costs a dozen objects. UI thread only.
class DiagonalGradientBox : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged FINAL)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged FINAL)

public:
    explicit DiagonalGradientBox(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);

    // The outline of a `width` by `height` box with corners of `radius` (clamped to half the
    // shorter side), clockwise from the top left corner's end, each corner drawn with
    // `cornerSteps` straight steps. Empty when the box has no area.
    static QList<QPointF> outline(qreal width, qreal height, qreal radius, int cornerSteps);
    // Where `point` lies along the diagonal from (0, 0) to (width, height): 0 at the top left,
    // 1 at the bottom right, the same on every line across it.
    static qreal position(QPointF point, qreal width, qreal height);

Q_SIGNALS:
    void radiusChanged();
    void startColorChanged();
    void endColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QSGNode *paintedNode(QSGNode *old, const QList<QPointF> &points, qreal dpr);

    qreal m_radius = 0;
    QColor m_start;
    QColor m_end;
};

} // namespace zv
