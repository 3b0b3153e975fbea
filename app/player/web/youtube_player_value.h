#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace zv {

struct FullScreenOption
{
    bool enabled = false;
    bool locked = false;

    bool operator==(const FullScreenOption &) const = default;
    QString toString() const;
};
size_t qHash(const FullScreenOption &option, size_t seed = 0) noexcept;

// The page's player states; any code not listed reads as unknown.
enum class PlayerState { unknown, unStarted, ended, playing, paused, buffering, cued };
PlayerState playerStateFromCode(int code);
QString playerStateName(PlayerState state);

// The page's error codes; any other code, and a code that is not a number, reads as unknown.
enum class YoutubeError {
    none,
    invalidParam,
    html5Error,
    videoNotFound,
    notEmbeddable,
    cannotFindVideo,
    sameAsNotEmbeddable,
    sameAsNotEmbeddable2,
    unknown,
};
YoutubeError youtubeErrorFromCode(int code);
QString youtubeErrorName(YoutubeError error);

struct YoutubeMetaData
{
    QString videoId;
    QString title;
    QString author;
    std::chrono::milliseconds duration{0};

    bool operator==(const YoutubeMetaData &) const = default;
    QString toString() const;
};
size_t qHash(const YoutubeMetaData &metaData, size_t seed = 0) noexcept;

// What the embedded player reports. A new value replaces the old one on every update.
struct YoutubePlayerValue
{
    FullScreenOption fullScreenOption;
    PlayerState playerState = PlayerState::unknown;
    double playbackRate = 1.0;
    YoutubeError error = YoutubeError::none;
    std::optional<QString> playbackQuality;
    YoutubeMetaData metaData;

    // The fields given replace this value's; an absent quality keeps a present one.
    struct Changes
    {
        std::optional<FullScreenOption> fullScreenOption = std::nullopt;
        std::optional<PlayerState> playerState = std::nullopt;
        std::optional<double> playbackRate = std::nullopt;
        std::optional<YoutubeError> error = std::nullopt;
        std::optional<QString> playbackQuality = std::nullopt;
        std::optional<YoutubeMetaData> metaData = std::nullopt;
    };
    YoutubePlayerValue copyWith(const Changes &changes) const;

    // A rate that is not a number equals nothing, itself included.
    bool operator==(const YoutubePlayerValue &other) const;
    QString toString() const;
};
size_t qHash(const YoutubePlayerValue &value, size_t seed = 0) noexcept;

// One position report of the page.
struct YoutubeVideoState
{
    std::chrono::milliseconds position{0};

    // {"currentTime": seconds, "loadedFraction": fraction}, each a number or absent (0). None
    // when the text is not such an object.
    static std::optional<YoutubeVideoState> fromJson(const QString &json);
    bool operator==(const YoutubeVideoState &) const = default;
};

// What the page's getVideoData() answers.
struct VideoData
{
    QString videoId;
    QString author;
    QString title;

    // None when a field has the wrong type.
    static std::optional<VideoData> fromMap(const QVariantMap &map);
    bool operator==(const VideoData &) const = default;
};

enum class ThumbnailFormat { jpg, webp };
enum class ThumbnailQuality { defaultQuality, medium, high, standard, max };
QString thumbnailFormatName(ThumbnailFormat format);
QString thumbnailQualityName(ThumbnailQuality quality);
// The thumbnail origin, then "/<segment>/<id>/<size>.<extension>"; empty for an id that is not
// a well-formed video id.
QUrl buildThumbnailUrl(ThumbnailFormat format, const QString &videoId, ThumbnailQuality quality);

// Ids the controller accepts anywhere: letters, digits, "_" and "-", 1 to 64 of them, so an id
// can go into a page, a script or an address unquoted.
bool isAcceptableVideoId(const QString &videoId);

} // namespace zv

Q_DECLARE_METATYPE(zv::YoutubePlayerValue)
Q_DECLARE_METATYPE(zv::YoutubeVideoState)
