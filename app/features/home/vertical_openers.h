#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace zv {

class NavRoute;
class ProviderContainer;

// The free verticals the home screen opens, each a page of its own.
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

} // namespace zv
