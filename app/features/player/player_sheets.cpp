/*
 * Opens the channel list and the audio and subtitle list over the player and turns what the viewer
 * picks into typed results. Callers reach both through playerSheetsProvider, and the version,
 * detail and share pages through a second provider. Each picker turns its lists into QVariant
 * rows, hands them to askPopup together with a PopupChoice, and is suspended until the popup
 * answers. It then reads the pick from that PopupChoice; a missing or unknown answer becomes an
 * empty optional.
 */
#include "features/player/player_sheets.h"

#include "core/navigation/navigator.h"
#include "features/detail/detail_routes.h"
#include "state/subtitle_prefs.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"

#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <memory>

namespace zv {

namespace {

const QUrl kChannelPickerUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ChannelPickerSheet.qml"));
const QUrl kTrackSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/AudioSubtitleSheet.qml"));

// Only the raw pointer goes into the map, so the caller still owns the choice and must keep it
// alive until the popup has answered.
QVariantMap sheetProperties(QVariantMap properties, QObject *choice)
{
    properties.insert(QStringLiteral("choice"), QVariant::fromValue(choice));
    return withRootNavigator(std::move(properties));
}

QCoro::Task<std::optional<int>> pickChannelInSheet(QObject *context, QList<Playable> channels, int current)
{
    QVariantList rows;
    for (const Playable &channel : channels)
        rows.append(QVariantMap{{QStringLiteral("title"), channel.title},
                                {QStringLiteral("subtitle"), channel.subtitle.value_or(QString())}});
    // Held by the coroutine frame, so it survives the suspension below and can still be read
    // afterwards.
    auto choice = std::make_unique<PopupChoice>();
    auto asking = askPopup(context, kChannelPickerUrl,
                           sheetProperties({{QStringLiteral("channels"), rows},
                                            {QStringLiteral("current"), current},
                                            {QStringLiteral("initialOffset"), channelPickerOffset(current)}},
                                           choice.get()));
    const bool chose = co_await std::move(asking);
    // The validity test matters: toInt() on an invalid QVariant gives 0, which would count as
    // picking the first channel.
    if (!chose || !choice->value().isValid())
        co_return std::nullopt;
    co_return choice->value().toInt();
}

// Rows keep the order of the list, so a row number in the sheet is also the index into the tracks.
template<typename Track>
QVariantList trackRows(const QList<Track> &tracks)
{
    QVariantList rows;
    for (const Track &track : tracks)
        rows.append(QVariantMap{{QStringLiteral("label"), track.label()}, {QStringLiteral("selected"), track.selected}});
    return rows;
}

QCoro::Task<std::optional<TrackChoice>> pickTrackInSheet(QObject *context, QList<AudioTrackInfo> audio,
                                                         QList<SubtitleTrackInfo> subtitles)
{
    const TrackSheetFocus focus = trackSheetFocus(audio, subtitles);
    QString focusKind;
    switch (focus.row) {
    case TrackSheetFocus::audio:
        focusKind = QStringLiteral("audio");
        break;
    case TrackSheetFocus::subtitleOff:
        focusKind = QStringLiteral("off");
        break;
    case TrackSheetFocus::subtitle:
        focusKind = QStringLiteral("subtitle");
        break;
    case TrackSheetFocus::none:
        break;
    }
    auto choice = std::make_unique<PopupChoice>();
    auto asking = askPopup(context, kTrackSheetUrl,
                           sheetProperties({{QStringLiteral("audio"), trackRows(audio)},
                                            {QStringLiteral("subtitles"), trackRows(subtitles)},
                                            {QStringLiteral("focusKind"), focusKind},
                                            {QStringLiteral("focusIndex"), focus.index}},
                                           choice.get()));
    const bool chose = co_await std::move(asking);
    if (!chose || !choice->value().isValid())
        co_return std::nullopt;
    const QVariantMap picked = choice->value().toMap();
    const QString kind = picked.value(QStringLiteral("kind")).toString();
    TrackChoice result;
    // An absent index becomes -1, the same as TrackChoice's default, so an answer of kind off need
    // not carry one.
    result.index = picked.value(QStringLiteral("index"), -1).toInt();
    // The kinds are the same words as focusKind above; any other word ends as if nothing had been
    // picked.
    if (kind == QLatin1String("audio"))
        result.kind = TrackChoice::Kind::audio;
    else if (kind == QLatin1String("off"))
        result.kind = TrackChoice::Kind::subtitleOff;
    else if (kind == QLatin1String("subtitle"))
        result.kind = TrackChoice::Kind::subtitle;
    else
        co_return std::nullopt;
    co_return result;
}

} // namespace

double channelPickerOffset(int current)
{
    // Row 5 begins at 300, so the list starts at 200 and the row sits 100 below the top. Rows 0
    // and 1 would give -100 and -40, which the clamp turns into 0.
    return std::max(0.0, current * 60.0 - 100.0);
}

const Provider<PlayerSheets> playerSheetsProvider =
    Provider<PlayerSheets>([](Ref &) { return PlayerSheets{&pickChannelInSheet, &pickTrackInSheet}; })
        .named("playerSheetsProvider");

const Provider<PlayerShareAndVersions> playerShareAndVersionsProvider =
    Provider<PlayerShareAndVersions>([](Ref &) {
        PlayerShareAndVersions onward;
        onward.pickVersion = &showOtherVersionsSheet;
        onward.openMovieDetail = [](QObject *context, MovieDetailArgs args) {
            return openMovieDetail(context, std::move(args));
        };
        onward.openSeriesDetail = [](QObject *context, SeriesDetailArgs args) {
            return openSeriesDetail(context, std::move(args));
        };
        onward.shareToFriend = [](QObject *context, ProviderContainer &container, ShareableContent content) {
            return showShareToFriendSheet(context, container, std::move(content));
        };
        return onward;
    }).named("playerShareAndVersionsProvider");

} // namespace zv
