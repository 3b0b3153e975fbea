#include "features/home/discover_belt.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "widgets/vertical_openers.h"
#include "features/shell/shell_routes.h"
#include "state/discover_ids.h"
#include "state/hidden_content_sets.h"
#include "state/preference_switches.h"
#include "state/remote_sources.h"
#include "widgets/dpad_focus.h"
#include "widgets/kit_assets.h"
#include "widgets/scroll_reveal.h"

#include <QQuickWindow>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr int kDiscoverHubTab = 5;

DiscoverItem discoverKeyed(const char *id, const char *title, const char *eyebrow, QRgb accent, const char *picture)
{
    return {QString::fromLatin1(id), QString::fromLatin1(title), false, QString::fromLatin1(eyebrow), false,
            QColor::fromRgba(accent), QString::fromLatin1(picture)};
}

DiscoverItem discoverLiteral(const char *id, const char *title, const char *eyebrow, QRgb accent, const char *picture)
{
    return {QString::fromLatin1(id), QString::fromUtf8(title), true, QString::fromUtf8(eyebrow), true,
            QColor::fromRgba(accent), QString::fromLatin1(picture)};
}

// The flickables around an item scroll along their own axis only: a horizontal list sideways,
// everything else up and down.
bool discoverScrollsSideways(const QQuickItem *flickable)
{
    const QVariant orientation = flickable->property("orientation");
    return orientation.isValid() && orientation.toInt() == Qt::Horizontal;
}

// Every flickable around `item` moves so that the item's middle meets its own, as far as its
// content lets it.
void centreDiscoverCard(QQuickItem *item, int durationMs)
{
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const Qt::Orientation axis = discoverScrollsSideways(p) ? Qt::Horizontal : Qt::Vertical;
        const qreal middle = axis == Qt::Horizontal ? r.center().x() - p->width() / 2 : r.center().y() - p->height() / 2;
        const qreal start = ScrollReveal::startPosition(p, axis);
        const qreal end = ScrollReveal::endPosition(p, axis);
        // Content shorter than the view rests at its start.
        const bool fits = (end - start) * ScrollReveal::towardsEnd(p, axis) <= 0;
        ScrollReveal::scrollTo(p, axis, fits ? start : std::clamp(middle, std::min(start, end), std::max(start, end)), durationMs);
    }
}

void runDiscoverAction(ProviderContainer &container, const QString &id)
{
    static const QHash<QString, Vertical> verticals{
        {QStringLiteral("news"), Vertical::newsHub},        {QStringLiteral("sports"), Vertical::sportsHub},
        {QStringLiteral("radio"), Vertical::radio},         {QStringLiteral("podcasts"), Vertical::podcasts},
        {QStringLiteral("audiobooks"), Vertical::audiobooks}, {QStringLiteral("weather"), Vertical::worldWeather},
        {QStringLiteral("daily_dose"), Vertical::dailyDose}, {QStringLiteral("cams"), Vertical::cityCams},
        {QStringLiteral("classics"), Vertical::classics},   {QStringLiteral("space"), Vertical::spaceHub},
    };
    if (id == QLatin1String("hub")) {
        container.set(requestShellTabProvider, std::optional<int>(kDiscoverHubTab));
        return;
    }
    if (id == QLatin1String("trivia")) {
        launchTriviaEntry(container, triviaHomeEntry());
        return;
    }
    const auto found = verticals.constFind(id);
    if (found != verticals.constEnd())
        openVertical(container, *found);
}

} // namespace

const QList<DiscoverItem> &declaredDiscoverItems()
{
    static const QList<DiscoverItem> items{
        discoverLiteral("hub", "Free Hub", "100% Free", 0xFF3B82F6, "card_free_hub.webp"),
        discoverKeyed("files", "my_files", "eyebrow_play_your_media", 0xFF0EA5A5, "card_my_files.webp"),
        discoverKeyed("radio", "radio", "eyebrow_live_stations", 0xFFF5334F, "card_radio.webp"),
        discoverKeyed("weather", "weather", "eyebrow_local_forecast", 0xFF0284C7, "card_weather.webp"),
        discoverKeyed("news", "news_hub", "eyebrow_headlines_now", 0xFF3B82F6, "card_news_hub.webp"),
        discoverKeyed("sports", "sports_hub", "sports_subtitle", 0xFF16A34A, "card_sports_hub.webp"),
        discoverKeyed("podcasts", "podcasts_title", "eyebrow_on_demand_audio", 0xFFA855F7, "card_podcasts.webp"),
        discoverLiteral("daily_dose", "Daily Dose", "JOKES  \u2022  WORDS  \u2022  FACTS", 0xFFFACC15, "card_daily_dose.webp"),
        discoverKeyed("audiobooks", "audiobooks_title", "audiobooks_eyebrow", 0xFFFFB627, "card_audiobooks.webp"),
        discoverKeyed("cams", "cams_title", "cams_eyebrow", 0xFF94A3B8, "card_live_cams.webp"),
        discoverLiteral("classics", "Documentaries", "CLASSIC FILM  \u2022  FREE", 0xFFD8A657, "card_documentaries.webp"),
        discoverKeyed("space", "space_hub_title", "space_hub_eyebrow", 0xFF38BDF8, "card_earth_satellites.webp"),
        discoverKeyed("trivia", "daily_trivia", "eyebrow_beat_your_streak", 0xFF2ED3EE, "card_daily_trivia.webp"),
    };
    return items;
}

int discoverRank(const QString &id)
{
    static const QStringList priority{QStringLiteral("hub"),      QStringLiteral("news"),       QStringLiteral("sports"),
                                      QStringLiteral("radio"),    QStringLiteral("podcasts"),   QStringLiteral("audiobooks"),
                                      QStringLiteral("trivia")};
    const qsizetype at = priority.indexOf(id);
    return at < 0 ? int(priority.size()) : int(at);
}

QList<DiscoverItem> chosenDiscoverItems(bool rowHidden, const QSet<QString> &hidden, const RemoteSources &remote)
{
    QList<DiscoverItem> chosen;
    if (rowHidden)
        return chosen;
    for (const DiscoverItem &item : declaredDiscoverItems()) {
        if (DiscoverIds::offeredHere(item.id) && !hidden.contains(item.id) && remote.discoverOn(item.id))
            chosen.append(item);
    }
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const DiscoverItem &a, const DiscoverItem &b) { return discoverRank(a.id) < discoverRank(b.id); });
    return chosen;
}

DiscoverLayout DiscoverLayout::forWidth(double width)
{
    const double inner = width - 2 * kSidePadding;
    DiscoverLayout layout;
    layout.columns = std::clamp(int(std::floor((inner + kGap) / (150 + kGap))), 1, 5);
    layout.cardWidth = (inner - kGap * (layout.columns - 1)) / layout.columns;
    return layout;
}

const SettableProvider<std::optional<QString>> lastOpenedDiscoverIdProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("lastOpenedDiscoverIdProvider");

// Whether a belt of this scope has warmed the Live tab's pictures up yet.
const SettableProvider<bool> discoverWarmedUpProvider = SettableProvider<bool>(false).named("discoverWarmedUpProvider");

// --- DiscoverFocusRestore --------------------------------------------------------------------

void DiscoverFocusRestore::start(const QString &cardId)
{
    m_cardId = cardId;
    m_framesLeft = kFrames;
    m_heldFor = 0;
    m_running = true;
}

void DiscoverFocusRestore::stop()
{
    m_running = false;
}

DiscoverFocusRestore::Step DiscoverFocusRestore::next(Action action, int heldFor)
{
    if (m_framesLeft <= 0) {
        m_running = false;
        return {action, false};
    }
    --m_framesLeft;
    m_heldFor = heldFor;
    return {action, true};
}

DiscoverFocusRestore::Step DiscoverFocusRestore::step(bool onScreen, bool focused)
{
    if (!m_running)
        return {};
    if (!onScreen)
        return next(Action::none, 0);
    if (!focused)
        return next(Action::requestFocus, 0);
    if (m_heldFor == 0)
        return next(Action::centre, 1);
    // It kept the focus for a frame after being centred.
    m_running = false;
    return {};
}

// --- DiscoverBeltController ------------------------------------------------------------------

DiscoverBeltController::DiscoverBeltController(QObject *parent)
    : ContainerBoundController(parent), m_layout(DiscoverLayout::forWidth(0))
{ }

DiscoverBeltController::~DiscoverBeltController()
{
    disconnect(m_frameWait);
}

void DiscoverBeltController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
    resolveRoute();
}

void DiscoverBeltController::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    m_layout = DiscoverLayout::forWidth(width);
    Q_EMIT layoutChanged();
}

QVariantList DiscoverBeltController::cards() const
{
    QVariantList out;
    for (const DiscoverItem &item : m_cards) {
        out.append(QVariantMap{
            {QStringLiteral("cardId"), item.id},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("titleLiteral"), item.titleLiteral},
            {QStringLiteral("eyebrow"), item.eyebrow},
            {QStringLiteral("eyebrowLiteral"), item.eyebrowLiteral},
            {QStringLiteral("accent"), item.accent},
            {QStringLiteral("picture"), QStringLiteral("assets/discover/") + item.picture},
        });
    }
    return out;
}

QStringList DiscoverBeltController::cardIds() const
{
    QStringList ids;
    for (const DiscoverItem &item : m_cards)
        ids.append(item.id);
    return ids;
}

const QStringList &DiscoverBeltController::liveWarmUpAssets()
{
    static const QStringList assets{
        QStringLiteral("assets/live/live_general.webp"),          QStringLiteral("assets/live/live_sport.webp"),
        QStringLiteral("assets/live/live_news.webp"),             QStringLiteral("assets/live/live_movies_drama.webp"),
        QStringLiteral("assets/live/live_kids_family.webp"),      QStringLiteral("assets/live/live_documentary_nature.webp"),
        QStringLiteral("assets/live/live_music_entertainment.webp"), QStringLiteral("assets/live/live_lifestyle_food_travel.webp"),
    };
    return assets;
}

void DiscoverBeltController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        QList<DiscoverItem> next = chosenDiscoverItems(m_ref->watch(discoverRowHiddenProvider),
                                                       m_ref->watch(hiddenDiscoverProvider).toSet(), m_ref->watch(remoteSourcesProvider));
        const auto ids = [](const QList<DiscoverItem> &items) {
            QStringList out;
            for (const DiscoverItem &item : items)
                out.append(item.id);
            return out;
        };
        if (ids(next) == ids(m_cards))
            return;
        m_cards = std::move(next);
        Q_EMIT cardsChanged();
    });
    if (!container.read(discoverWarmedUpProvider)) {
        container.set(discoverWarmedUpProvider, true);
        // Absent pictures are left out: nothing is reported for them.
        for (const QString &asset : liveWarmUpAssets()) {
            const QUrl url = KitAssets::url(asset);
            if (!url.isEmpty())
                m_warmUp.append(url.toString());
        }
        if (!m_warmUp.isEmpty())
            Q_EMIT warmUpPicturesChanged();
    }
    resolveRoute();
}

void DiscoverBeltController::activate(const QString &cardId)
{
    ProviderContainer *scope = container();
    if (!scope || !cardIds().contains(cardId))
        return;
    scope->set(lastOpenedDiscoverIdProvider, std::optional<QString>(cardId));
    runDiscoverAction(*scope, cardId);
}

void DiscoverBeltController::registerCard(const QString &cardId, QQuickItem *card)
{
    if (card && !cardId.isEmpty())
        m_cardItems.insert(cardId, card);
}

void DiscoverBeltController::unregisterCard(const QString &cardId, QQuickItem *card)
{
    const auto found = m_cardItems.constFind(cardId);
    if (found != m_cardItems.constEnd() && (found->isNull() || *found == card))
        m_cardItems.remove(cardId);
}

void DiscoverBeltController::resolveRoute()
{
    Navigator *nav = Navigator::rootNavigator();
    if (m_route || !m_view || !nav)
        return;
    if (NavRoute *route = nav->routeOf(m_view)) {
        disconnect(nav, &Navigator::routeItemsChanged, this, &DiscoverBeltController::resolveRoute);
        m_route = route;
        appRouteObserver().subscribe(route, this);
        return;
    }
    // A page being made gets its route's item only once it is complete.
    connect(nav, &Navigator::routeItemsChanged, this, &DiscoverBeltController::resolveRoute, Qt::UniqueConnection);
}

void DiscoverBeltController::didPopNext()
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    const std::optional<QString> opened = scope->read(lastOpenedDiscoverIdProvider);
    if (!opened)
        return;
    scope->set(lastOpenedDiscoverIdProvider, std::optional<QString>());
    const bool was = m_restore.running();
    m_restore.start(*opened);
    if (!was)
        Q_EMIT restoringFocusChanged();
    scheduleRestoreStep();
}

void DiscoverBeltController::scheduleRestoreStep()
{
    disconnect(m_frameWait);
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (window && window->isExposed()) {
        // Queued: the threaded render loop swaps on its own thread.
        m_frameWait = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            disconnect(m_frameWait);
            restoreStep();
        }, Qt::QueuedConnection);
        window->update();
        return;
    }
    QTimer::singleShot(0, this, &DiscoverBeltController::restoreStep);
}

void DiscoverBeltController::restoreStep()
{
    if (!m_restore.running())
        return;
    QQuickItem *card = m_cardItems.value(m_restore.cardId());
    const bool onScreen = card && card->window() && card->isVisible() && focusRect(card).has_value();
    const DiscoverFocusRestore::Step step = m_restore.step(onScreen, onScreen && card->hasActiveFocus());
    switch (step.action) {
    case DiscoverFocusRestore::Action::requestFocus:
        moveFocus(card);
        break;
    case DiscoverFocusRestore::Action::centre:
        centre(card);
        break;
    case DiscoverFocusRestore::Action::none:
        break;
    }
    if (step.again)
        scheduleRestoreStep();
    else
        Q_EMIT restoringFocusChanged();
}

void DiscoverBeltController::centre(QQuickItem *card)
{
    centreDiscoverCard(card, kCentreMs);
}

} // namespace zv
