#pragma once

#include "core/reactive/provider.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class NavRoute;
class ProviderContainer;

// The free verticals the home screen and the hub open, each a page of its own.
enum class Vertical {
    newsHub,
    sportsHub,
    radio,
    podcasts,
    audiobooks,
    worldWeather,
    dailyDose,
    cityCams,
    classics,
    spaceHub,
};

// What a vertical's page is named by while it is shown (the current activity that presence
// reports), and its title (a translation key or a fixed English text).
QString verticalActivity(Vertical vertical);
QString verticalTitle(Vertical vertical);

// An entry of the trivia rail: its home entry opens the trivia home, a category entry starts a
// round of that category.
struct TriviaRailEntry
{
    QString title;
    QString key;
    QString icon;
    QColor from;
    QColor to;
    std::optional<QString> category;
    // "any" or a level.
    QString difficulty = QStringLiteral("any");
    bool homeEntry = false;
};

// The trivia home entry, as the discover belt and the hub pass it.
TriviaRailEntry triviaHomeEntry();

// Pushes the vertical's page on the root navigator, under its activity while it is shown. A
// vertical not built yet shows the "not available yet" page under its title. Null when no root
// navigator is shown.
NavRoute *openVertical(ProviderContainer &container, Vertical vertical);
// Opens the trivia page the entry leads to, as openVertical does, under the entry's title.
NavRoute *launchTriviaEntry(ProviderContainer &container, const TriviaRailEntry &entry);

// A clip of the archive player: a video id of the public video platform and its title. The
// id is kept as the service gave it; the player refuses one it cannot embed.
struct ArchiveClip
{
    QString id;
    QString title;
    QString category;
    QString subtitle;
    std::optional<QString> group;
    std::optional<int> durationSecs;

    bool operator==(const ArchiveClip &) const = default;
};

// A clip made from a free video: its id and title, nothing else.
ArchiveClip archiveClipOf(const QString &id, const QString &title);

using ArchivePlayerOpener =
    std::function<NavRoute *(ProviderContainer &container, const ArchiveClip &clip, const QList<ArchiveClip> &queue)>;
// What opens the archive player; until the player lands, the "not available yet" page under
// the clip's title. Tests replace it to see what was asked.
extern const Provider<ArchivePlayerOpener> archivePlayerOpenerProvider;

// Plays the clip in the archive player with the queue as its rail of further clips.
NavRoute *openArchivePlayer(ProviderContainer &container, const ArchiveClip &clip, const QList<ArchiveClip> &queue);

} // namespace zv
