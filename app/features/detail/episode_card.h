#pragma once

#include "data/models/episode.h"
#include "data/models/series.h"
#include "state/tvmaze_placeholder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zv {

// The text of a key in the interface language.
QString seriesPageText(const char *key);

// The sizes of one episode card. Every height follows the text scale, so the list's fixed item
// extent (heightOf + 8) grows with the text.
struct EpisodeCardGeometry
{
    // 136 wide, 112 narrow.
    static qreal thumbWidthOf(bool wide);
    static qreal thumbHeightOf(bool wide) { return thumbWidthOf(wide) * 9 / 16; }
    // A style's size times the text scale times its line-height factor.
    static qreal codeLineHeight(qreal textScale);
    static qreal nameLineHeight(qreal textScale);
    static qreal plotBoxHeight(qreal textScale);
    // The card's outer height: the taller of the text column and the thumbnail, plus 6 of inner
    // space and 1 of border on both sides, rounded up.
    static int heightOf(qreal textScale, bool wide);
};

// The same sizes for QML, by screen width.
class EpisodeCardMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit EpisodeCardMetrics(QObject *parent = nullptr) : QObject(parent) {}
    static EpisodeCardMetrics *create(QQmlEngine *, QJSEngine *) { return new EpisodeCardMetrics; }

    Q_INVOKABLE int heightOf(qreal textScale, qreal screenWidth) const;
    Q_INVOKABLE qreal thumbWidthOf(qreal screenWidth) const;
    Q_INVOKABLE qreal codeLineHeight(qreal textScale) const { return EpisodeCardGeometry::codeLineHeight(textScale); }
    Q_INVOKABLE qreal nameLineHeight(qreal textScale) const { return EpisodeCardGeometry::nameLineHeight(textScale); }
    Q_INVOKABLE qreal plotBoxHeight(qreal textScale) const { return EpisodeCardGeometry::plotBoxHeight(textScale); }
};

// What one episode row shows.
struct EpisodeRowView
{
    QString id;
    QString code;
    QString title;
    QString image;
    QStringList meta;
    QString plot;
    std::optional<double> progress;

    // {id, code, title, image, meta, plot, progress (-1 for none)}.
    QVariantMap toMap() const;
};

// The row of an episode: title through the naming rules and the streaming-tag spelling, image
// and plot falling back to the looked-up episode (the image then to the series cover),
// duration and aired year as meta items.
EpisodeRowView episodeRowView(const Series &series, const Episode &episode, const std::optional<TvmazeEpisode> &lookedUp,
                              std::optional<double> progress);

// The lowest and highest episode number of a season's list; 1 and the count when none has one.
struct EpisodeSpan
{
    qint64 low = 1;
    qint64 high = 0;
    bool operator==(const EpisodeSpan &) const = default;
};
EpisodeSpan episodeSpanOf(const QList<Episode> &episodes);
// "Episode 1 - 10", swapped for descending order.
QString episodeRangeText(const EpisodeSpan &span, bool descending);
// "Sort: Episode 1 - 10" from 480 px of screen width, else only the numbers ("10 - 1").
QString episodeOrderCaption(const EpisodeSpan &span, bool descending, qreal screenWidth);
// "", "1 Episode", "{n} Episodes".
QString episodeCountText(int count);
// "Season 3".
QString seasonPickerLabel(qint64 season);

} // namespace zv
