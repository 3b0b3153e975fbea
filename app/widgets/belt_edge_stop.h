#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

namespace zv {

// Around one cell of a rail's row: the arrow that points off the row's ends is swallowed (Left
// on the first cell and Right on the last in a left-to-right row, the other way round in a
// mirrored one), so the focus stays; every other key, and every key release, travels on. Never
// takes the focus itself.
class EdgeStop : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isFirst READ isFirst WRITE setIsFirst NOTIFY edgesChanged FINAL)
    Q_PROPERTY(bool isLast READ isLast WRITE setIsLast NOTIFY edgesChanged FINAL)
    // The direction the row is laid out in (its view's effectiveLayoutDirection).
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection WRITE setLayoutDirection NOTIFY edgesChanged FINAL)

public:
    explicit EdgeStop(QQuickItem *parent = nullptr);

    bool isFirst() const { return m_isFirst; }
    void setIsFirst(bool isFirst);
    bool isLast() const { return m_isLast; }
    void setIsLast(bool isLast);
    Qt::LayoutDirection layoutDirection() const { return m_layoutDirection; }
    void setLayoutDirection(Qt::LayoutDirection direction);

Q_SIGNALS:
    void edgesChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_isFirst = false;
    bool m_isLast = false;
    Qt::LayoutDirection m_layoutDirection = Qt::LeftToRight;
};

} // namespace zv
