/*
 * Draws the current subtitle text as wrapped, centred lines on one dark box. A changed text
 * schedules a repaint, and painting first breaks the text into lines, then sizes the box from
 * them, then draws each in its own row.
 */
#include "player/subtitle_overlay.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace zv {

SubtitleOverlay::SubtitleOverlay(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SubtitleOverlay::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void SubtitleOverlay::paint(QPainter *painter)
{
    if (m_text.trimmed().isEmpty())
        return;
    QFont font = painter->font();
    font.setPixelSize(32);
    font.setWeight(QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setWordSpacing(0);
    painter->setFont(font);

    const qreal inset = 16;
    const qreal bottom = 24;
    const qreal lineHeight = 32 * 1.4;
    // An item narrower than both insets gives 0, never a negative wrap width.
    const qreal maxWidth = std::max<qreal>(0, width() - 2 * inset);
    const QFontMetricsF metrics(font);

    QStringList lines;
    for (const QString &paragraph : m_text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(maxWidth);
            // A wrapped line can end in the space it broke at; trimming keeps that out of the
            // width and the centring.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    qreal textWidth = 0;
    for (const QString &l : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(l));
    // Two lines give 2 * 44.8 = 89.6; in an item 720 high the box starts at 720 - 24 - 89.6 =
    // 606.4 and the second row at 651.2.
    const qreal boxHeight = lineHeight * lines.size();
    const QRectF box((width() - textWidth) / 2 - 8, height() - bottom - boxHeight, textWidth + 16, boxHeight);
    painter->fillRect(box, QColor(0, 0, 0, 0xAA));
    painter->setPen(Qt::white);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF lineRect(inset, box.top() + i * lineHeight, maxWidth, lineHeight);
        painter->drawText(lineRect, Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
    }
}

} // namespace zv
