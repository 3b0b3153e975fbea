/*
 * Turns one channel message into a list of typed entries. The text must pass the length limit,
 * parse as a JSON object and carry the expected player id and nonce before any event key is read.
 * The ordered JSON type keeps the keys as the page wrote them, so entries come out in that order.
 * Bad payloads differ in effect: some skip their own entry, others end the reading but keep the
 * entries already collected.
 */
#include "player/web/youtube_player_message.h"

#include <nlohmann/json.hpp>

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
    // A number written with a fraction, such as 1.0, is not an integer here and gives nullopt.
    if (!payload.is_number_integer())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned, so they need their own range check.
    // Cast straight to int, 4294967297 would wrap to 1; it gives kYoutubeUnlistedCode instead.
    if (payload.is_number_unsigned()) {
        const auto value = payload.get<std::uint64_t>();
        return value <= std::uint64_t(std::numeric_limits<int>::max()) ? int(value) : kYoutubeUnlistedCode;
    }
    const auto value = payload.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return kYoutubeUnlistedCode;
    return int(value);
}

} // namespace

std::optional<std::vector<YoutubeMessageEntry>> decodeYoutubeMessage(const QString &message, const QString &playerId,
                                                                     const QString &nonce)
{
    // Checked before parsing, so an oversized message costs no parse.
    if (message.size() > kYoutubeMaxMessageLength) {
        qCDebug(lcYoutubeEvents) << "a channel message of" << message.size() << "characters was ignored";
        return std::nullopt;
    }
    // With exceptions turned off, malformed text yields a discarded value instead of throwing.
    const YoutubeJson decoded = YoutubeJson::parse(message.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) {
        qCDebug(lcYoutubeEvents) << "a channel message that is not a JSON object was ignored";
        return std::nullopt;
    }
    const auto textOf = [&decoded](const char *key) -> std::optional<std::string> {
        const auto found = decoded.find(key);
        if (found == decoded.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    // A missing or non-text field is nullopt, which never equals a string, so it fails like a
    // wrong value.
    if (textOf("playerId") != playerId.toStdString() || textOf("nonce") != nonce.toStdString())
        return std::nullopt;

    std::vector<YoutubeMessageEntry> entries;
    using Kind = YoutubeMessageEntry::Kind;
    // A break below leaves this loop, not just the branch:
    // {"Ready":null,"PlaybackRateChange":"x","PlayerError":5} gives the ready entry alone, given a
    // matching id and nonce.
    for (const auto &[key, raw] : decoded.items()) {
        // Null reads as an empty object, so it fails the integer, text and number checks below.
        const YoutubeJson payload = raw.is_null() ? YoutubeJson::object() : raw;
        YoutubeMessageEntry entry;
        if (key == "Ready") {
            entry.kind = Kind::ready;
        } else if (key == "StateChange") {
            // Fails on its own: the rest of the message is still read.
            const std::optional<int> code = youtubeSmallInt(payload);
            if (!code) {
                qCDebug(lcYoutubeEvents) << "a state that is not an integer was ignored";
                continue;
            }
            entry.kind = Kind::state;
            entry.state = playerStateFromCode(*code);
        } else if (key == "PlaybackQualityChange") {
            if (!payload.is_string()) {
                qCDebug(lcYoutubeEvents) << "a quality that is not a text ended the message";
                break;
            }
            entry.kind = Kind::quality;
            entry.quality = QString::fromStdString(payload.get<std::string>());
        } else if (key == "PlaybackRateChange") {
            if (!payload.is_number()) {
                qCDebug(lcYoutubeEvents) << "a rate that is not a number ended the message";
                break;
            }
            entry.kind = Kind::rate;
            entry.rate = payload.get<double>();
        } else if (key == "PlayerError") {
            // Stays -1 unless a code can be read. Both 150 and "150" give 150, while null, 150.5
            // and "abc" keep -1, so an error entry is added in every case.
            int code = -1;
            if (const std::optional<int> given = youtubeSmallInt(payload)) {
                code = *given;
            } else {
                bool ok = false;
                const int parsed = youtubePayloadText(payload).trimmed().toInt(&ok);
                if (ok)
                    code = parsed;
            }
            entry.kind = Kind::error;
            entry.error = youtubeErrorFromCode(code);
        } else if (key == "VideoState") {
            // The report may be an object or a text holding JSON; both reach the reader as text.
            const std::optional<YoutubeVideoState> state = YoutubeVideoState::fromJson(youtubePayloadText(payload));
            if (!state) {
                qCDebug(lcYoutubeEvents) << "a position report that could not be read ended the message";
                break;
            }
            entry.kind = Kind::videoState;
            entry.videoState = *state;
        } else if (key == "AutoplayBlocked") {
            entry.kind = Kind::autoplayBlocked;
        } else {
            // Unknown keys land here, and so do playerId and nonce themselves.
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // May be empty: the message was accepted but held no usable entry, unlike the nullopt of a
    // rejected one.
    return entries;
}

} // namespace zv
