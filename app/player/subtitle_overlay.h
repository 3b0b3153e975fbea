#pragma once

#include <QQuickPaintedItem>
#include <QString>

namespace zv {

// The current subtitle line over the picture: centred white text on a translucent black box,
// 16 px in from the sides and 24 px up from the bottom.
class SubtitleOverlay : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit SubtitleOverlay(QQuickItem *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void paint(QPainter *painter) override;

private:
    QString m_text;
};

} // namespace zv
