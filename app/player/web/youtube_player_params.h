#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace zv {

// How the page's player frame takes pointer input; its name goes into the page as written.
enum class PointerEvents { initial, none, autoMode };
QString pointerEventsName(PointerEvents mode);

// The constant settings of one embedded player. Everything else the IFrame API takes is fixed.
struct YoutubePlayerParams
{
    bool captionsVisible = false;
    bool controlsVisible = true;
    bool annotationsVisible = true;
    bool loopPlayback = false;
    bool relatedFromChannelOnly = false;
    PointerEvents pointerEvents = PointerEvents::initial;

    // The player variables in the order the page gets them, each an int or a text.
    QList<QPair<QString, QVariant>> toMap() const;
    // The same as a JSON object text, keys in that order.
    QString toJson() const;

    bool operator==(const YoutubePlayerParams &) const = default;
};

// The trailer view, the city cams and the space live views.
const YoutubePlayerParams &trailerPlayerParams();
// The trending shorts: no controls or annotations, looping, related clips of the channel only.
const YoutubePlayerParams &shortsPlayerParams();
// The sports archive: captions as the screen's toggle says, no controls or annotations.
YoutubePlayerParams archivePlayerParams(bool captions);

} // namespace zv
