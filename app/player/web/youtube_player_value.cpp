/*
 * Converts what the player page reports into typed values and those into text, and builds
 * thumbnail addresses. Numeric codes become enumerators, while JSON text and variant maps become
 * structs, or nothing when a field has the wrong type. YoutubePlayerValue holds a player's state
 * as one value that copyWith replaces. The hashes cover the same fields as the matching equality,
 * so equal values hash alike; a field added to one belongs in the other. Thumbnail addresses
 * depend on the id check at the end.
 */
#include "player/web/youtube_player_value.h"

#include "core/http/public_service_hosts.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace zv {

namespace {

QString youtubeBoolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Whole numbers keep a fraction part, as the rate is a floating-point number.
QString youtubeRateText(double rate)
{
    // 1 gives "1.0" and 2 gives "2.0", while 0.25 takes the general form below and stays "0.25".
    // That form keeps six significant digits. NaN and infinity go there too.
    if (std::isfinite(rate) && rate == std::floor(rate))
        return QString::number(rate, 'f', 1);
    return QString::number(rate);
}

} // namespace

QString FullScreenOption::toString() const
{
    return QStringLiteral("FullScreenOption(enabled: %1, locked: %2)").arg(youtubeBoolText(enabled), youtubeBoolText(locked));
}

size_t qHash(const FullScreenOption &option, size_t seed) noexcept
{
    return ::qHash(option.enabled, seed) ^ ::qHash(option.locked, seed);
}

PlayerState playerStateFromCode(int code)
{
    // The codes cannot be cast to the enum: code 0 is ended, but the enumerator with value 0 is
    // unknown. Code 4 has no case and so reads as unknown.
    switch (code) {
    case -1:
        return PlayerState::unStarted;
    case 0:
        return PlayerState::ended;
    case 1:
        return PlayerState::playing;
    case 2:
        return PlayerState::paused;
    case 3:
        return PlayerState::buffering;
    case 5:
        return PlayerState::cued;
    default:
        return PlayerState::unknown;
    }
}

QString playerStateName(PlayerState state)
{
    // There is no default case; the return after the switch covers a value outside the
    // enumerators.
    switch (state) {
    case PlayerState::unknown:
        return QStringLiteral("PlayerState.unknown");
    case PlayerState::unStarted:
        return QStringLiteral("PlayerState.unStarted");
    case PlayerState::ended:
        return QStringLiteral("PlayerState.ended");
    case PlayerState::playing:
        return QStringLiteral("PlayerState.playing");
    case PlayerState::paused:
        return QStringLiteral("PlayerState.paused");
    case PlayerState::buffering:
        return QStringLiteral("PlayerState.buffering");
    case PlayerState::cued:
        return QStringLiteral("PlayerState.cued");
    }
    return QStringLiteral("PlayerState.unknown");
}

YoutubeError youtubeErrorFromCode(int code)
{
    // Code 0 is a real case meaning no error, so it must not fall to the default. 101, 150 and 152
    // keep separate enumerators, so the name still tells which code came in.
    switch (code) {
    case 0:
        return YoutubeError::none;
    case 2:
        return YoutubeError::invalidParam;
    case 5:
        return YoutubeError::html5Error;
    case 100:
        return YoutubeError::videoNotFound;
    case 101:
        return YoutubeError::notEmbeddable;
    case 105:
        return YoutubeError::cannotFindVideo;
    case 150:
        return YoutubeError::sameAsNotEmbeddable;
    case 152:
        return YoutubeError::sameAsNotEmbeddable2;
    default:
        return YoutubeError::unknown;
    }
}

QString youtubeErrorName(YoutubeError error)
{
    switch (error) {
    case YoutubeError::none:
        return QStringLiteral("YoutubeError.none");
    case YoutubeError::invalidParam:
        return QStringLiteral("YoutubeError.invalidParam");
    case YoutubeError::html5Error:
        return QStringLiteral("YoutubeError.html5Error");
    case YoutubeError::videoNotFound:
        return QStringLiteral("YoutubeError.videoNotFound");
    case YoutubeError::notEmbeddable:
        return QStringLiteral("YoutubeError.notEmbeddable");
    case YoutubeError::cannotFindVideo:
        return QStringLiteral("YoutubeError.cannotFindVideo");
    case YoutubeError::sameAsNotEmbeddable:
        return QStringLiteral("YoutubeError.sameAsNotEmbeddable");
    case YoutubeError::sameAsNotEmbeddable2:
        return QStringLiteral("YoutubeError.sameAsNotEmbeddable2");
    case YoutubeError::unknown:
        return QStringLiteral("YoutubeError.unknown");
    }
    return QStringLiteral("YoutubeError.unknown");
}

QString YoutubeMetaData::toString() const
{
    // The cast drops the fraction: 61999 ms prints as 61 sec.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    // All four texts go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a title containing "%3" would have that part replaced by the author.
    return QStringLiteral("YoutubeMetaData(videoId: %1, title: %2, author: %3, duration: %4 sec.)")
        .arg(videoId, title, author, QString::number(seconds));
}

size_t qHash(const YoutubeMetaData &metaData, size_t seed) noexcept
{
    // The duration is hashed in full milliseconds, as equality compares it, so two values that
    // print the same seconds can still differ.
    return qHashMulti(seed, metaData.videoId, metaData.title, metaData.author, qint64(metaData.duration.count()));
}

YoutubePlayerValue YoutubePlayerValue::copyWith(const Changes &changes) const
{
    // Starts from a full copy, so whatever the change leaves out carries over and this value stays
    // untouched.
    YoutubePlayerValue next = *this;
    if (changes.fullScreenOption)
        next.fullScreenOption = *changes.fullScreenOption;
    if (changes.playerState)
        next.playerState = *changes.playerState;
    if (changes.playbackRate)
        next.playbackRate = *changes.playbackRate;
    // An old error survives updates that leave the field out; clearing it takes an explicit
    // YoutubeError::none.
    if (changes.error)
        next.error = *changes.error;
    // Both sides are optionals, so this one is assigned whole instead of being unwrapped. An empty
    // text inside the optional still counts as given and replaces the old quality.
    if (changes.playbackQuality)
        next.playbackQuality = changes.playbackQuality;
    if (changes.metaData)
        next.metaData = *changes.metaData;
    return next;
}

bool YoutubePlayerValue::operator==(const YoutubePlayerValue &other) const
{
    return fullScreenOption == other.fullScreenOption && playerState == other.playerState
        && playbackRate == other.playbackRate && error == other.error && playbackQuality == other.playbackQuality
        && metaData == other.metaData;
}

QString YoutubePlayerValue::toString() const
{
    return QStringLiteral("YoutubePlayerValue(metaData: %1, playerState: %2, playbackRate: %3, playbackQuality: %4, "
                          "isFullScreen: %5, error: %6)")
        .arg(metaData.toString(), playerStateName(playerState), youtubeRateText(playbackRate),
             playbackQuality.value_or(QStringLiteral("null")), youtubeBoolText(fullScreenOption.enabled),
             youtubeErrorName(error));
}

size_t qHash(const YoutubePlayerValue &value, size_t seed) noexcept
{
    // An absent quality and a present empty one both hash as an empty text, so has_value goes in
    // as well to tell them apart, as equality does.
    return qHashMulti(seed, qHash(value.fullScreenOption), int(value.playerState), value.playbackRate, int(value.error),
                      value.playbackQuality.value_or(QString()), value.playbackQuality.has_value(),
                      qHash(value.metaData));
}

std::optional<YoutubeVideoState> YoutubeVideoState::fromJson(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Valid JSON is not enough: an array such as [1] parses without an error and is refused here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue currentTime = object.value(QLatin1String("currentTime"));
    const QJsonValue loadedFraction = object.value(QLatin1String("loadedFraction"));
    // An absent key is undefined and passes, but a JSON null is neither undefined nor a number, so
    // it refuses the report. loadedFraction is checked for its type only; its value is not kept.
    if ((!currentTime.isUndefined() && !currentTime.isDouble())
        || (!loadedFraction.isUndefined() && !loadedFraction.isDouble()))
        return std::nullopt;
    const double seconds = currentTime.isDouble() ? currentTime.toDouble() : 0.0;
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Truncates toward zero instead of rounding: a currentTime of 12.3456 is 12345.6 ms and
    // becomes 12345.
    return YoutubeVideoState{std::chrono::milliseconds(qint64(std::trunc(seconds * 1000.0)))};
}

std::optional<VideoData> VideoData::fromMap(const QVariantMap &map)
{
    // Has three outcomes: a missing or null field gives a present, empty text; a string gives
    // itself; any other type gives nullopt, which refuses the whole map below. So a missing title
    // is accepted, but a video_id holding the number 7 is not.
    const auto text = [&map](const char *key) -> std::optional<QString> {
        const QVariant value = map.value(QLatin1String(key));
        if (!value.isValid() || value.isNull())
            return QString();
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    const std::optional<QString> id = text("video_id");
    const std::optional<QString> author = text("author");
    const std::optional<QString> title = text("title");
    const std::optional<QString> quality = text("videoQuality");
    const QVariant features = map.value(QLatin1String("videoQualityFeatures"));
    // The quality and its features are checked but not stored, so a wrong type in either still
    // refuses the map. Only a QVariantList passes as a list; a QStringList has another type id.
    const bool featuresFine = !features.isValid() || features.isNull() || features.typeId() == QMetaType::QVariantList;
    if (!id || !author || !title || !quality || !featuresFine)
        return std::nullopt;
    return VideoData{*id, *author, *title};
}

QString thumbnailFormatName(ThumbnailFormat format)
{
    return format == ThumbnailFormat::webp ? QStringLiteral("ThumbnailFormat.webp") : QStringLiteral("ThumbnailFormat.jpg");
}

QString thumbnailQualityName(ThumbnailQuality quality)
{
    switch (quality) {
    case ThumbnailQuality::defaultQuality:
        return QStringLiteral("ThumbnailQuality.defaultQuality");
    case ThumbnailQuality::medium:
        return QStringLiteral("ThumbnailQuality.medium");
    case ThumbnailQuality::high:
        return QStringLiteral("ThumbnailQuality.high");
    case ThumbnailQuality::standard:
        return QStringLiteral("ThumbnailQuality.standard");
    case ThumbnailQuality::max:
        return QStringLiteral("ThumbnailQuality.max");
    }
    return QStringLiteral("ThumbnailQuality.high");
}

QUrl buildThumbnailUrl(ThumbnailFormat format, const QString &videoId, ThumbnailQuality quality)
{
    // Must come before the path is built, as the id goes into it as it stands; a slash in the id
    // would add a path segment.
    if (!isAcceptableVideoId(videoId))
        return {};
    // The format decides both the folder and the extension. For id "abc" at high quality, webp
    // gives /vi_webp/abc/hqdefault.webp and jpg gives /vi/abc/hqdefault.jpg.
    const QString segment = format == ThumbnailFormat::webp ? QStringLiteral("vi_webp") : QStringLiteral("vi");
    const QString extension = format == ThumbnailFormat::webp ? QStringLiteral("webp") : QStringLiteral("jpg");
    QString size;
    switch (quality) {
    case ThumbnailQuality::defaultQuality:
        size = QStringLiteral("default");
        break;
    case ThumbnailQuality::medium:
        size = QStringLiteral("mqdefault");
        break;
    case ThumbnailQuality::high:
        size = QStringLiteral("hqdefault");
        break;
    case ThumbnailQuality::standard:
        size = QStringLiteral("sddefault");
        break;
    case ThumbnailQuality::max:
        size = QStringLiteral("maxresdefault");
        break;
    }
    QUrl url = PublicServiceHosts::youtubeThumbnailOrigin();
    QString base = url.path();
    // The origin may have a path of its own. Cutting its trailing slashes avoids a double slash at
    // the join: "/img/" becomes "/img", and "/" becomes empty.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QStringLiteral("/%1/%2/%3.%4").arg(segment, videoId, size, extension));
    // A query or fragment on the origin is dropped, so the address ends with the file name.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool isAcceptableVideoId(const QString &videoId)
{
    // Anchored: "$" alone would let a trailing line break through.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,64}")));
    // The pattern also enforces the length, so an empty id and one of 65 characters both fail. It
    // is static, so it is built once and reused by later calls.
    return shape.match(videoId).hasMatch();
}

} // namespace zv
