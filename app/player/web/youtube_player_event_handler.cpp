#include "player/web/youtube_player_event_handler.h"

#include "player/web/web_youtube_player_controller.h"

#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zv {

Q_LOGGING_CATEGORY(lcYoutubeEvents, "zv.youtube.events")

namespace {

using YoutubeJson = nlohmann::ordered_json;

// A payload as text: a text as it is, anything else as its JSON.
QString youtubePayloadText(const YoutubeJson &payload)
{
    if (payload.is_string())
        return QString::fromStdString(payload.get<std::string>());
    return QString::fromStdString(payload.dump());
}

// A code in neither table, for integers too big for one.
constexpr int kYoutubeUnlistedCode = 1000;

// An integer payload that fits an int; a wrapped big number must not read as a real code.
std::optional<int> youtubeSmallInt(const YoutubeJson &payload)
{
    if (!payload.is_number_integer())
        return std::nullopt;
    if (payload.is_number_unsigned()) {
        const auto value = payload.get<std::uint64_t>();
        return value <= std::uint64_t(std::numeric_limits<int>::max()) ? std::optional<int>(int(value)) : std::optional<int>(kYoutubeUnlistedCode);
    }
    const auto value = payload.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return kYoutubeUnlistedCode;
    return int(value);
}

} // namespace

YoutubePlayerEventHandler::YoutubePlayerEventHandler(WebYoutubePlayerController &controller) : m_controller(controller) {}

YoutubePlayerEventHandler::~YoutubePlayerEventHandler()
{
    // Wakes whatever still waits on the signal; the bridge it serves is gone by now.
    m_ready.open();
}

void YoutubePlayerEventHandler::call(const QString &message)
{
    if (message.size() > kMaxMessageLength) {
        qCDebug(lcYoutubeEvents) << "a channel message of" << message.size() << "characters was ignored";
        return;
    }
    const YoutubeJson decoded = YoutubeJson::parse(message.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) {
        qCDebug(lcYoutubeEvents) << "a channel message that is not a JSON object was ignored";
        return;
    }
    const auto textOf = [&decoded](const char *key) -> std::optional<std::string> {
        const auto found = decoded.find(key);
        if (found == decoded.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    if (textOf("playerId") != m_controller.playerId().toStdString() || textOf("nonce") != m_controller.nonce().toStdString())
        return;

    for (const auto &[key, raw] : decoded.items()) {
        const YoutubeJson payload = raw.is_null() ? YoutubeJson::object() : raw;
        if (key == "Ready") {
            m_readySeen = true;
            m_ready.open();
        } else if (key == "StateChange") {
            // Fails on its own: the rest of the message is still read.
            const std::optional<int> stateCode = youtubeSmallInt(payload);
            if (!stateCode) {
                qCDebug(lcYoutubeEvents) << "a state that is not an integer was ignored";
                continue;
            }
            const PlayerState state = playerStateFromCode(*stateCode);
            if (state == PlayerState::playing) {
                m_controller.update({.playerState = state, .error = YoutubeError::none});
                auto refreshing = refreshMetaData();
                Q_UNUSED(refreshing);
            } else {
                m_controller.update({.playerState = state});
            }
        } else if (key == "PlaybackQualityChange") {
            if (!payload.is_string()) {
                qCDebug(lcYoutubeEvents) << "a quality that is not a text ended the message";
                return;
            }
            m_controller.update({.playbackQuality = QString::fromStdString(payload.get<std::string>())});
        } else if (key == "PlaybackRateChange") {
            if (!payload.is_number()) {
                qCDebug(lcYoutubeEvents) << "a rate that is not a number ended the message";
                return;
            }
            m_controller.update({.playbackRate = payload.get<double>()});
        } else if (key == "PlayerError") {
            int code = -1;
            if (const std::optional<int> given = youtubeSmallInt(payload)) {
                code = *given;
            } else {
                bool ok = false;
                const int parsed = youtubePayloadText(payload).trimmed().toInt(&ok);
                if (ok)
                    code = parsed;
            }
            m_controller.update({.error = youtubeErrorFromCode(code)});
        } else if (key == "VideoState") {
            if (!m_videoStateOpen)
                continue;
            const std::optional<YoutubeVideoState> state = YoutubeVideoState::fromJson(youtubePayloadText(payload));
            if (!state) {
                qCDebug(lcYoutubeEvents) << "a position report that could not be read ended the message";
                return;
            }
            m_controller.publishVideoState(*state);
        } else if (key == "AutoplayBlocked") {
            qCDebug(lcYoutubeEvents) << "Autoplay was blocked by browser. Most modern browser does not allow video with "
                                        "sound to autoplay. Try muting the video to autoplay.";
        }
        // "FullscreenButtonPressed" does nothing here; "ApiChange", "playerId", "nonce" and
        // unknown keys are not events.
    }
}

QCoro::Task<void> YoutubePlayerEventHandler::refreshMetaData()
{
    const LifeCheck alive = m_life.check();
    const QString noted = m_controller.value().metaData.videoId;
    auto reading = m_controller.duration();
    auto asking = m_controller.videoData();
    double seconds = 0.0;
    std::optional<VideoData> data;
    bool failed = false;
    try {
        seconds = co_await std::move(reading);
    } catch (const std::exception &error) {
        qCDebug(lcYoutubeEvents) << "the duration could not be read:" << error.what();
        failed = true;
    }
    try {
        data = co_await std::move(asking);
    } catch (const std::exception &error) {
        qCDebug(lcYoutubeEvents) << "the video data could not be read:" << error.what();
        failed = true;
    }
    if (!alive || failed || !data)
        co_return;
    if (data->videoId == noted && !noted.isEmpty())
        co_return;
    const double ms = std::isfinite(seconds) && seconds > 0 ? std::trunc(seconds * 1000.0) : 0.0;
    m_controller.update({.metaData = YoutubeMetaData{data->videoId, data->title, data->author,
                                                     std::chrono::milliseconds(qint64(ms))}});
}

} // namespace zv
