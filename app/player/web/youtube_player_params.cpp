/*
 * Turns the settings of one embedded player into the variables its page receives, and supplies
 * three ready presets. toMap fixes most variables and derives the rest from the flags; toJson
 * walks that list into one JSON object, so a variable added to toMap reaches the JSON too.
 * pointerEvents is in neither and gets its text from pointerEventsName.
 */
#include "player/web/youtube_player_params.h"

#include <nlohmann/json.hpp>

namespace zv {

QString pointerEventsName(PointerEvents mode)
{
    switch (mode) {
    case PointerEvents::initial:
        return QStringLiteral("initial");
    case PointerEvents::none:
        return QStringLiteral("none");
    case PointerEvents::autoMode:
        return QStringLiteral("auto");
    }
    return QStringLiteral("initial");
}

QList<QPair<QString, QVariant>> YoutubePlayerParams::toMap() const
{
    // Gives an int rather than a bool because toJson writes only int variants as numbers; a bool
    // variant would come out as the text "true".
    const auto flag = [](bool on) { return QVariant(on ? 1 : 0); };
    // Two settings do not map to plain 0 or 1: annotationsVisible picks 1 or 3, and
    // relatedFromChannelOnly is inverted, so true gives rel 0.
    return {
        {QStringLiteral("autoplay"), 1},
        {QStringLiteral("mute"), 0},
        {QStringLiteral("cc_lang_pref"), QStringLiteral("en")},
        {QStringLiteral("cc_load_policy"), flag(captionsVisible)},
        {QStringLiteral("color"), QStringLiteral("white")},
        {QStringLiteral("controls"), flag(controlsVisible)},
        {QStringLiteral("disablekb"), 1},
        {QStringLiteral("enablejsapi"), 1},
        {QStringLiteral("fs"), 0},
        {QStringLiteral("hl"), QStringLiteral("en")},
        {QStringLiteral("iv_load_policy"), annotationsVisible ? 1 : 3},
        {QStringLiteral("loop"), flag(loopPlayback)},
        {QStringLiteral("playsinline"), 1},
        {QStringLiteral("rel"), relatedFromChannelOnly ? 0 : 1},
    };
}

QString YoutubePlayerParams::toJson() const
{
    // Ordered: the page sees the variables as listed, and QJsonObject would sort them.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto &[key, value] : toMap()) {
        if (value.typeId() == QMetaType::Int)
            object[key.toStdString()] = value.toInt();
        else
            object[key.toStdString()] = value.toString().toStdString();
    }
    return QString::fromStdString(object.dump());
}

const YoutubePlayerParams &trailerPlayerParams()
{
    static const YoutubePlayerParams params;
    return params;
}

const YoutubePlayerParams &shortsPlayerParams()
{
    // Built on the first call and shared for the rest of the run, so the returned reference stays
    // valid; pointerEvents keeps its default.
    static const YoutubePlayerParams params{.captionsVisible = false,
                                            .controlsVisible = false,
                                            .annotationsVisible = false,
                                            .loopPlayback = true,
                                            .relatedFromChannelOnly = true};
    return params;
}

YoutubePlayerParams archivePlayerParams(bool captions)
{
    return YoutubePlayerParams{.captionsVisible = captions,
                               .controlsVisible = false,
                               .annotationsVisible = false,
                               .loopPlayback = false,
                               .relatedFromChannelOnly = true};
}

} // namespace zv
