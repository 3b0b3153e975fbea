#include "player/web/youtube_player_value.h"

#include "core/http/public_service_hosts.h"
#include "player/web/youtube_player_params.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zv::test {
namespace {

TEST(YoutubePlayerValueTest, CopyWithReplacesOnlyWhatIsGivenAndEqualityFollowsTheFields)
{
    const YoutubePlayerValue start;
    EXPECT_EQ(start.toString(),
              QStringLiteral("YoutubePlayerValue(metaData: YoutubeMetaData(videoId: , title: , author: , duration: 0 sec.), "
                             "playerState: PlayerState.unknown, playbackRate: 1.0, playbackQuality: null, "
                             "isFullScreen: false, error: YoutubeError.none)"));
    const YoutubePlayerValue hd = start.copyWith({.playbackQuality = QStringLiteral("hd720")});
    const YoutubePlayerValue playing = hd.copyWith({.playerState = PlayerState::playing});
    EXPECT_EQ(playing.playbackQuality, QStringLiteral("hd720")) << "an absent quality keeps a present one";
    EXPECT_EQ(playing.playerState, PlayerState::playing);
    EXPECT_NE(playing, hd);
    EXPECT_EQ(playing, hd.copyWith({.playerState = PlayerState::playing}));
    EXPECT_EQ(qHash(playing), qHash(hd.copyWith({.playerState = PlayerState::playing})));
    const YoutubePlayerValue odd = start.copyWith({.playbackRate = std::nan("")});
    EXPECT_FALSE(odd == odd) << "a rate that is not a number equals nothing";
    EXPECT_EQ(FullScreenOption{}.toString(), QStringLiteral("FullScreenOption(enabled: false, locked: false)"));
    EXPECT_EQ((YoutubeMetaData{QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("b"), std::chrono::milliseconds(212'700)})
                  .toString(),
              QStringLiteral("YoutubeMetaData(videoId: a, title: t, author: b, duration: 212 sec.)"));
}

TEST(YoutubePlayerValueTest, CodeTablesReadThePagesCodes)
{
    const QList<std::pair<int, PlayerState>> states = {{-1, PlayerState::unStarted}, {0, PlayerState::ended},
                                                       {1, PlayerState::playing},    {2, PlayerState::paused},
                                                       {3, PlayerState::buffering},  {4, PlayerState::unknown},
                                                       {5, PlayerState::cued},       {-2, PlayerState::unknown}};
    for (const auto &[code, state] : states)
        EXPECT_EQ(playerStateFromCode(code), state) << code;
    const QList<std::pair<int, YoutubeError>> errors = {
        {0, YoutubeError::none},          {2, YoutubeError::invalidParam},          {5, YoutubeError::html5Error},
        {100, YoutubeError::videoNotFound}, {101, YoutubeError::notEmbeddable},      {105, YoutubeError::cannotFindVideo},
        {150, YoutubeError::sameAsNotEmbeddable}, {152, YoutubeError::sameAsNotEmbeddable2}, {-1, YoutubeError::unknown},
        {151, YoutubeError::unknown}};
    for (const auto &[code, error] : errors)
        EXPECT_EQ(youtubeErrorFromCode(code), error) << code;
    EXPECT_EQ(playerStateName(PlayerState::unStarted), QStringLiteral("PlayerState.unStarted"));
    EXPECT_EQ(youtubeErrorName(YoutubeError::sameAsNotEmbeddable2), QStringLiteral("YoutubeError.sameAsNotEmbeddable2"));
}

TEST(YoutubePlayerValueTest, PositionsAndVideoDataAreReadStrictly)
{
    const QList<std::pair<QString, std::optional<qint64>>> states = {
        {QStringLiteral(R"({"currentTime":12.3456,"loadedFraction":0.5})"), 12'345},
        {QStringLiteral(R"({"loadedFraction":1})"), 0},
        {QStringLiteral(R"({})"), 0},
        {QStringLiteral(R"({"currentTime":"12"})"), std::nullopt},
        {QStringLiteral(R"({"currentTime":1,"loadedFraction":"half"})"), std::nullopt},
        {QStringLiteral("[1]"), std::nullopt},
        {QStringLiteral("no"), std::nullopt},
    };
    for (const auto &[json, ms] : states) {
        const std::optional<YoutubeVideoState> state = YoutubeVideoState::fromJson(json);
        EXPECT_EQ(state.has_value(), ms.has_value()) << json.toStdString();
        if (state && ms) {
            EXPECT_EQ(state->position.count(), *ms) << json.toStdString();
        }
    }
    const QVariantMap full = {{QStringLiteral("video_id"), QStringLiteral("v")},
                              {QStringLiteral("author"), QStringLiteral("a")},
                              {QStringLiteral("title"), QStringLiteral("t")},
                              {QStringLiteral("videoQualityFeatures"), QVariantList{}}};
    EXPECT_EQ(VideoData::fromMap(full), (VideoData{QStringLiteral("v"), QStringLiteral("a"), QStringLiteral("t")}));
    QVariantMap wrong = full;
    wrong.insert(QStringLiteral("title"), 3);
    EXPECT_FALSE(VideoData::fromMap(wrong));
    wrong = full;
    wrong.insert(QStringLiteral("videoQualityFeatures"), QStringLiteral("hdr"));
    EXPECT_FALSE(VideoData::fromMap(wrong));
}

TEST(YoutubePlayerValueTest, ThumbnailsComeFromTheThumbnailOrigin)
{
    EXPECT_EQ(buildThumbnailUrl(ThumbnailFormat::webp, QStringLiteral("ab-cd_ef"), ThumbnailQuality::high),
              QUrl(QStringLiteral("https://i.ytimg.com/vi_webp/ab-cd_ef/hqdefault.webp")));
    PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, QUrl(QStringLiteral("http://127.0.0.1:8123")));
    EXPECT_EQ(buildThumbnailUrl(ThumbnailFormat::webp, QStringLiteral("ab"), ThumbnailQuality::high),
              QUrl(QStringLiteral("http://127.0.0.1:8123/vi_webp/ab/hqdefault.webp")));
    PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, QUrl());
    EXPECT_TRUE(buildThumbnailUrl(ThumbnailFormat::webp, QStringLiteral("../x"), ThumbnailQuality::high).isEmpty());
}

TEST(YoutubePlayerParamsTest, TheThreeSettingsGiveTheirVariablesInOrder)
{
    QStringList keys;
    for (const auto &entry : trailerPlayerParams().toMap())
        keys.append(entry.first);
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              QStringLiteral("autoplay,mute,cc_lang_pref,cc_load_policy,color,controls,disablekb,enablejsapi,fs,hl,"
                             "iv_load_policy,loop,playsinline,rel"));
    EXPECT_EQ(archivePlayerParams(false).toJson(),
              QStringLiteral(R"({"autoplay":1,"mute":0,"cc_lang_pref":"en","cc_load_policy":0,"color":"white","controls":0,)"
                             R"("disablekb":1,"enablejsapi":1,"fs":0,"hl":"en","iv_load_policy":3,"loop":0,"playsinline":1,"rel":0})"));
    EXPECT_EQ(pointerEventsName(trailerPlayerParams().pointerEvents), QStringLiteral("initial"));
}

} // namespace
} // namespace zv::test
