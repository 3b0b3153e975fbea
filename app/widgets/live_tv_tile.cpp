/*
 * Shortens channel names, sways a tile's icon along a path seeded by the name, and paints the
 * stand under the TV frame. settle fixes icon and drift once, from the name held at that moment;
 * after that each new progress value goes through place, which recomputes both shifts and the turn
 * and reports them with one moved signal.
 */
#include "widgets/live_tv_tile.h"

#include "widgets/channel_avatar_style.h"
#include "widgets/channel_genre_icon.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <numbers>
#include <random>

namespace zv {
namespace {

// [0, 1) from one draw, the same on every standard library (std's distributions are not).
double liveTileUnit(std::mt19937 &generator)
{
    // A draw has 32 bits, so dividing by 2^32 keeps even the largest, 4294967295, below 1.
    return double(generator()) / 4294967296.0;
}

} // namespace

QString LiveTvTileStyle::displayName(const QString &channelName)
{
    // The dash or bar is required: "UK | BBC One" loses its code, while plain "BBC One" keeps its
    // first word.
    static const QRegularExpression countryPrefix(QStringLiteral("^\\s*[A-Za-z]{2,3}\\s*[-|]\\s*"));
    QString name = channelName;
    name.remove(countryPrefix);
    return name.trimmed();
}

MotifDrift motifDriftFor(const QString &channelName)
{
    std::mt19937 generator(ChannelAvatarStyle::nameHash(channelName));
    MotifDrift drift;
    // Each draw advances the generator, so reordering these lines would change the drift of every
    // name. 2 * u - 1 spreads a draw over [-1, 1): 0.75 gives ax = 5.
    drift.phase = liveTileUnit(generator) * 2 * std::numbers::pi;
    drift.ax = (2 * liveTileUnit(generator) - 1) * 10;
    drift.ay = (2 * liveTileUnit(generator) - 1) * 8;
    drift.rot = (2 * liveTileUnit(generator) - 1) * 0.18;
    drift.periodMs = 5000 + int(liveTileUnit(generator) * 4000);
    return drift;
}

MovingMotif::MovingMotif(QObject *parent)
    : QObject(parent)
{
}

void MovingMotif::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void MovingMotif::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    m_icon = channelGenreIcon(m_name);
    m_drift = motifDriftFor(m_name);
    Q_EMIT settled();
    // Progress may not have changed, so setProgress cannot be relied on to apply the new phase and
    // amplitudes.
    place();
}

void MovingMotif::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    place();
}

void MovingMotif::place()
{
    // Progress 0 and 1 lie one full turn apart, so the loop restarts without a jump. With phase 0,
    // progress 0.25 puts the icon at shiftX = ax and shiftY near 0.
    const double angle = m_progress * 2 * std::numbers::pi + m_drift.phase;
    const double sine = std::sin(angle);
    m_shiftX = m_drift.ax * sine;
    m_shiftY = m_drift.ay * std::cos(angle);
    m_turn = sine * m_drift.rot * 180 / std::numbers::pi;
    Q_EMIT moved();
}

TvStand::TvStand(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TvStand::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    // The item keeps its last painted image until a repaint is requested.
    update();
}

QPainterPath TvStand::shapeFor(const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    // The neck.
    path.moveTo(0.43 * w, 0);
    path.lineTo(0.57 * w, 0);
    path.lineTo(0.62 * w, 0.5 * h);
    path.lineTo(0.38 * w, 0.5 * h);
    path.closeSubpath();
    // The foot: a flat arc below, a rounder one above.
    path.moveTo(0.06 * w, h);
    path.quadTo(0.5 * w, 1.02 * h, 0.94 * w, h);
    path.quadTo(0.5 * w, 0.5 * h, 0.06 * w, h);
    path.closeSubpath();
    return path;
}

void TvStand::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shapeFor(size()), m_color);
}

} // namespace zv
