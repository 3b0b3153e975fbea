#pragma once

#include "player/playable.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

// What the player entry hands to the page it pushes.
struct PlayerScreenArgs
{
    Playable playable;
    std::optional<LiveZapContext> zap;
    bool openGuide = false;
    std::optional<QString> recordingLiveUrl;
    std::optional<EpisodeQueue> episodes;
    std::optional<QString> handoffToken; // never set on this platform
    bool handBack = false;
};

// The page's arguments as one object, so QML can pass them to the page's controller. Owned by
// the route that shows the page.
class PlayerLaunch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player entry")

public:
    explicit PlayerLaunch(PlayerScreenArgs args, QObject *parent = nullptr)
        : QObject(parent), m_args(std::move(args))
    {
    }
    const PlayerScreenArgs &args() const { return m_args; }

private:
    PlayerScreenArgs m_args;
};

// The player route's result: the live item on screen when the viewer left from the player,
// else nothing (an invalid QVariant).
QVariant playerResultToVariant(const std::optional<Playable> &result);
std::optional<Playable> playerResultFromVariant(const QVariant &value);

} // namespace zv
