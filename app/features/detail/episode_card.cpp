/*
 * Works out an episode card's sizes and the texts of its row and list captions.
 * EpisodeCardGeometry holds the size arithmetic, and EpisodeCardMetrics passes it a wide or narrow
 * flag taken from the screen width. episodeRowView merges the stored episode with the looked-up
 * one, and toMap turns the result into the map a row is shown from. The captions start from
 * episodeSpanOf, whose span is put into words by episodeRangeText and episodeOrderCaption.
 */
#include "features/detail/episode_card.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/text/duration_formatter.h"
#include "core/text/title_match.h"
#include "core/theme/zelvo_type.h"
#include "features/detail/detail_layout.h"
#include "features/detail/episode_name.h"
#include "state/catalog/episode_progress.h"

#include <QtMath>

#include <algorithm>

namespace zv {

namespace {

// A style without a size counts as 14 px and one without a line-height factor as 1.2, so a bare
// style at text scale 1 gives 14 * 1.2 = 16.8.
qreal cardScaledLineHeight(const ZelvoTextStyle &style, qreal textScale)
{
    const qreal size = style.pixelSize > 0 ? style.pixelSize : 14;
    const qreal factor = style.lineHeight > 0 ? style.lineHeight : 1.2;
    return size * textScale * factor;
}

// Blank text counts as absent, so a provider's "  " falls through to the next source; other text
// comes back trimmed.
std::optional<QString> cardNonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

// The language is read at each call, so a text fetched earlier keeps the language it was made in.
QString seriesPageText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

qreal EpisodeCardGeometry::thumbWidthOf(bool wide)
{
    return wide ? 136 : 112;
}

qreal EpisodeCardGeometry::codeLineHeight(qreal textScale)
{
    return cardScaledLineHeight(ZelvoType::bodySmall(), textScale);
}

qreal EpisodeCardGeometry::nameLineHeight(qreal textScale)
{
    return cardScaledLineHeight(ZelvoType::titleMedium(), textScale);
}

// Room for two lines, rounded up as a whole: lines of 16.8 make 33.6, so 34.
qreal EpisodeCardGeometry::plotBoxHeight(qreal textScale)
{
    return std::ceil(2 * cardScaledLineHeight(ZelvoType::bodySmall(), textScale));
}

int EpisodeCardGeometry::heightOf(qreal textScale, bool wide)
{
    // The two 3s are the gaps between code, name and plot. When the wide thumbnail (136 * 9 / 16 =
    // 76.5) is taller than the text, the card is 76.5 + 14 = 90.5, rounded up to 91.
    const qreal text = codeLineHeight(textScale) + 3 + nameLineHeight(textScale) + 3 + plotBoxHeight(textScale);
    return int(std::ceil(std::max(text, thumbHeightOf(wide)) + 12 + 2));
}

int EpisodeCardMetrics::heightOf(qreal textScale, qreal screenWidth) const
{
    return EpisodeCardGeometry::heightOf(textScale, detailIsWide(screenWidth));
}

qreal EpisodeCardMetrics::thumbWidthOf(qreal screenWidth) const
{
    return EpisodeCardGeometry::thumbWidthOf(detailIsWide(screenWidth));
}

QVariantMap EpisodeRowView::toMap() const
{
    // Progress is clamped only here, so 1.3 becomes 1.0. The -1 for none stays distinct from a
    // real 0.
    return QVariantMap{
        {QStringLiteral("id"), id},
        {QStringLiteral("code"), code},
        {QStringLiteral("title"), title},
        {QStringLiteral("image"), image},
        {QStringLiteral("meta"), meta},
        {QStringLiteral("plot"), plot},
        {QStringLiteral("progress"), progress ? std::clamp(*progress, 0.0, 1.0) : -1.0},
    };
}

EpisodeRowView episodeRowView(const Series &series, const Episode &episode, const std::optional<TvmazeEpisode> &lookedUp,
                              std::optional<double> progress)
{
    EpisodeRowView row;
    row.id = episode.id();
    row.code = episodeCode(episode);
    row.progress = progress;

    const std::optional<QString> lookedUpTitle = lookedUp ? std::optional<QString>(lookedUp->title) : std::nullopt;
    const std::optional<QString> title =
        episodeRowTitle(episode.episodeNum(), episode.title(), lookedUpTitle, episode.season(), series.name());
    // The fallback below tests the text after displayTitle, so a title that ends up empty there
    // also becomes the generic episode word.
    row.title = title ? displayTitle(*title) : QString();
    if (row.title.isEmpty())
        row.title = seriesPageText("episode");

    if (const std::optional<QString> own = cardNonBlank(episode.image()))
        row.image = *own;
    else if (lookedUp && !lookedUp->image.trimmed().isEmpty())
        row.image = lookedUp->image.trimmed();
    else
        row.image = series.cover().value_or(QString());

    // The stored duration is in seconds and wins from 1 up. The looked-up runtime is in minutes,
    // so 45 becomes 2700, widened to 64 bits before multiplying.
    if (episode.durationSecs().value_or(0) >= 1)
        row.meta.append(DurationFormatter::compact(episode.durationSecs()));
    else if (lookedUp && lookedUp->runtime > 0)
        row.meta.append(DurationFormatter::compact(qint64(lookedUp->runtime) * 60));
    if (lookedUp && !lookedUp->airedYear().isEmpty())
        row.meta.append(lookedUp->airedYear());

    if (const std::optional<QString> plot = cardNonBlank(episode.plot()))
        row.plot = *plot;
    else if (lookedUp && !lookedUp->plot.trimmed().isEmpty())
        row.plot = lookedUp->plot.trimmed();
    return row;
}

// Episodes without a number are skipped: 5, none, 3 gives 3 to 5. With no numbers at all the span
// runs from 1 to the count, which for an empty list is 1 to 0.
EpisodeSpan episodeSpanOf(const QList<Episode> &episodes)
{
    std::optional<qint64> low;
    std::optional<qint64> high;
    for (const Episode &episode : episodes) {
        const std::optional<qint64> number = episode.episodeNum();
        if (!number)
            continue;
        low = low ? std::min(*low, *number) : *number;
        high = high ? std::max(*high, *number) : *number;
    }
    if (!low)
        return EpisodeSpan{1, qint64(episodes.size())};
    return EpisodeSpan{*low, *high};
}

QString episodeRangeText(const EpisodeSpan &span, bool descending)
{
    const qint64 a = descending ? span.high : span.low;
    const qint64 b = descending ? span.low : span.high;
    return fillPlaceholders(seriesPageText("episode_range"), {{QStringLiteral("{a}"), QString::number(a)}, {QStringLiteral("{b}"), QString::number(b)}});
}

QString episodeOrderCaption(const EpisodeSpan &span, bool descending, qreal screenWidth)
{
    if (screenWidth >= 480)
        return seriesPageText("sort") + QStringLiteral(": ") + episodeRangeText(span, descending);
    const qint64 a = descending ? span.high : span.low;
    const qint64 b = descending ? span.low : span.high;
    return QString::number(a) + QStringLiteral(" - ") + QString::number(b);
}

QString episodeCountText(int count)
{
    // Zero and negative counts give no text. One has a key of its own, because the plural text
    // carries the {n} placeholder.
    if (count <= 0)
        return QString();
    if (count == 1)
        return seriesPageText("count_episode_one");
    return fillPlaceholder(seriesPageText("count_episodes"), QStringLiteral("{n}"), QString::number(count));
}

QString seasonPickerLabel(qint64 season)
{
    return seriesPageText("season") + QLatin1Char(' ') + QString::number(season);
}

} // namespace zv
