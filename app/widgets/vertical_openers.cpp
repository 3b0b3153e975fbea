/*
 * Turns a vertical, a trivia entry or an archive clip into a page pushed on the root navigator.
 * Verticals and trivia entries are first reduced to a VerticalPage, which pushUnderActivity shows
 * and labels with an activity until the page starts to close. Archive clips go through an opener
 * function read from a provider, so a replaced provider changes what happens, and the opener here
 * names no activity. Without a root navigator these paths log a warning and return null, so
 * callers must check the route.
 */
#include "widgets/vertical_openers.h"

#include "core/navigation/navigator.h"
#include "core/navigation/not_available_page.h"
#include "core/reactive/provider_container.h"
#include "state/heartbeat.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcVerticalOpeners, "zv.home.verticals")

// A vertical's page once its screen has landed; until then `page` stays empty.
struct VerticalPage
{
    QString activity;
    QString title;
    QUrl page;
    QVariantMap properties;
};

VerticalPage verticalPage(Vertical vertical)
{
    switch (vertical) {
    case Vertical::newsHub:
        return {QStringLiteral("News"), QStringLiteral("news_hub"), {}, {}};
    case Vertical::sportsHub:
        return {QStringLiteral("Sports"), QStringLiteral("sports_hub"), {}, {}};
    case Vertical::radio:
        // Pushed as a page of its own, not as the Radio tab.
        return {QStringLiteral("Radio"), QStringLiteral("radio"), {}, {}};
    case Vertical::podcasts:
        return {QStringLiteral("Podcasts"), QStringLiteral("podcasts_title"), {}, {}};
    case Vertical::audiobooks:
        return {QStringLiteral("Audiobooks"), QStringLiteral("audiobooks_title"), {}, {}};
    case Vertical::worldWeather:
        return {QStringLiteral("Weather"), QStringLiteral("weather"), {}, {}};
    case Vertical::dailyDose:
        return {QStringLiteral("Daily Dose"), QStringLiteral("Daily Dose"), {}, {}};
    case Vertical::cityCams:
        return {QStringLiteral("City Cams"), QStringLiteral("cams_title"), {}, {}};
    case Vertical::classics:
        return {QStringLiteral("Documentaries"), QStringLiteral("Documentaries"), {}, {}};
    case Vertical::spaceHub:
        return {QStringLiteral("Earth & Satellites"), QStringLiteral("space_hub_title"), {}, {}};
    }
    // The switch has no default, so a compiler can warn about an enumerator without a case. A
    // value outside the enum lands here and gives an empty activity, title and page.
    return {};
}

// The page's activity scope ends when the page's pop begins, so the activity named before
// comes back as the page goes.
NavRoute *pushUnderActivity(ProviderContainer &container, const VerticalPage &target)
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcVerticalOpeners) << "no root navigator to show" << target.activity << "on";
        return nullptr;
    }
    // An empty page URL picks the not-available page: newsHub, for one, shows it under "news_hub".
    // The properties go along only with a real page.
    NavRoute *route = target.page.isEmpty() ? pushNotAvailablePage(*navigator, target.title)
                                            : navigator->push(QVariant(target.page), target.properties);
    if (!route)
        return nullptr;
    auto *scope = new ActivityScope(route);
    scope->setLabel(target.activity);
    scope->attach(container);
    // Deleting through the QPointer does nothing when the scope is already gone, and the route as
    // context drops the connection together with the route.
    QObject::connect(route, &NavRoute::closing, route, [scope = QPointer<ActivityScope>(scope)] { delete scope.data(); });
    return route;
}

} // namespace

QString verticalActivity(Vertical vertical)
{
    return verticalPage(vertical).activity;
}

QString verticalTitle(Vertical vertical)
{
    return verticalPage(vertical).title;
}

TriviaRailEntry triviaHomeEntry()
{
    TriviaRailEntry entry;
    entry.title = QStringLiteral("Trivia");
    entry.key = QStringLiteral("trivia");
    entry.icon = QStringLiteral("quiz");
    // Both colours are written 0xAARRGGBB with alpha FF, so they are opaque.
    entry.from = QColor::fromRgba(0xFF0064D2);
    entry.to = QColor::fromRgba(0xFF003B7A);
    entry.difficulty = QStringLiteral("any");
    entry.homeEntry = true;
    return entry;
}

NavRoute *openVertical(ProviderContainer &container, Vertical vertical)
{
    return pushUnderActivity(container, verticalPage(vertical));
}

// The title serves as the activity too; category, difficulty and homeEntry are not read here.
NavRoute *launchTriviaEntry(ProviderContainer &container, const TriviaRailEntry &entry)
{
    // Neither the trivia home nor a round exists yet: both stand as the entry's page.
    return pushUnderActivity(container, VerticalPage{entry.title, entry.title, {}, {}});
}

ArchiveClip archiveClipOf(const QString &id, const QString &title)
{
    ArchiveClip clip;
    clip.id = id;
    clip.title = title;
    return clip;
}

const Provider<ArchivePlayerOpener> archivePlayerOpenerProvider =
    Provider<ArchivePlayerOpener>([](Ref &) -> ArchivePlayerOpener {
        // The container and the queue stay unnamed because this opener uses neither.
        return [](ProviderContainer &, const ArchiveClip &clip, const QList<ArchiveClip> &) -> NavRoute * {
            Navigator *navigator = Navigator::rootNavigator();
            if (!navigator) {
                qCWarning(lcVerticalOpeners) << "no root navigator to play a clip on";
                return nullptr;
            }
            // The archive player has not landed: its page stands under the clip's title.
            return pushNotAvailablePage(*navigator, clip.title);
        };
    }).named("archivePlayerOpenerProvider");

NavRoute *openArchivePlayer(ProviderContainer &container, const ArchiveClip &clip, const QList<ArchiveClip> &queue)
{
    // Read on each call, so an override in this container applies. An empty function gives null
    // here; calling it would throw std::bad_function_call.
    const ArchivePlayerOpener open = container.read(archivePlayerOpenerProvider);
    return open ? open(container, clip, queue) : nullptr;
}

} // namespace zv
