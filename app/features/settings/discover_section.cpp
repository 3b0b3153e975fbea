/*
 * Shows which cards of the Discover row are on and lets the row or single cards be hidden. A fixed
 * table is filtered to the cards offered here and turned into model rows. The providers store what
 * is hidden while the page speaks of what is shown, so values are inverted on the way in and out.
 * Switches write to the providers without touching the fields; the binding then runs again and
 * rebuilds the rows.
 */
#include "features/settings/discover_section.h"

#include "core/reactive/view_ref.h"
#include "state/discover_ids.h"
#include "state/hidden_content_sets.h"
#include "state/preference_switches.h"

#include <QVariantMap>

namespace zv {
namespace {

// Owns the write it waits for, so a failure ends here instead of reaching the switch that began
// it.
QCoro::Task<void> writeDiscover(QCoro::Task<void> write)
{
    try {
        co_await std::move(write);
    } catch (...) { }
}

// Label and description are translation keys here, so both literal flags are false.
DiscoverCardEntry keyed(const char *id, const char *icon, const char *label, const char *description)
{
    return {QString::fromLatin1(id), QString::fromLatin1(icon), QString::fromLatin1(label), false,
        QString::fromLatin1(description), false};
}

// Label and description are shown as written, so they are read as UTF-8 and flagged literal.
DiscoverCardEntry literal(const char *id, const char *icon, const char *label, const char *description)
{
    return {
        QString::fromLatin1(id), QString::fromLatin1(icon), QString::fromUtf8(label), true, QString::fromUtf8(description), true};
}

// Declared early for onAttached(); the definition further down sits in the same unnamed namespace,
// which a file can reopen.
QList<QVariantMap> cardMaps(const QSet<QString> &hidden);

} // namespace

const QList<DiscoverCardEntry> &discoverCardEntries()
{
    // Built on the first call and kept, so the returned reference stays valid. The ids are matched
    // against the stored hidden set: a card given a new id would no longer match its old entry and
    // would show as on.
    static const QList<DiscoverCardEntry> cards{
        literal("hub", "grid_view", "Free Hub", "100% free channels, films and shows"),
        keyed("files", "video_collection", "my_files", "my_files_subtitle"),
        keyed("radio", "radio", "radio", "radio_internet_stations"),
        keyed("weather", "wb_sunny", "weather", "weather_subtitle"),
        keyed("news", "newspaper", "news", "news_subtitle"),
        keyed("sports", "emoji_events", "sports_title", "sports_subtitle"),
        keyed("podcasts", "podcasts", "podcasts_title", "podcasts_subtitle"),
        literal("daily_dose", "emoji_emotions", "Daily Dose", "Jokes, party games, word of the day and facts"),
        keyed("audiobooks", "menu_book", "audiobooks_title", "audiobooks_subtitle"),
        keyed("cams", "videocam", "cams_title", "cams_eyebrow"),
        literal("classics", "theater_comedy", "Documentaries", "Classic film, free"),
        keyed("space", "rocket_launch", "space_hub_title", "space_hub_eyebrow"),
        keyed("trivia", "quiz", "trivia", "trivia_subtitle"),
    };
    return cards;
}

QList<DiscoverCardEntry> offeredDiscoverCards()
{
    QList<DiscoverCardEntry> offered;
    for (const DiscoverCardEntry &card : discoverCardEntries()) {
        if (DiscoverIds::offeredHere(card.id))
            offered.append(card);
    }
    return offered;
}

// The role names repeat the keys that cardMaps() writes, so the two lists have to change together.
DiscoverSectionState::DiscoverSectionState(QObject *parent)
    : ContainerBoundController(parent)
    , m_cards({"cardId", "icon", "label", "labelLiteral", "description", "descriptionLiteral", "cardOn"}, "cardId")
{ }

DiscoverSectionState::~DiscoverSectionState() = default;

void DiscoverSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    // Reading through watch() ties the binding to both providers, so a change in either rebuilds
    // all rows and signals once.
    m_ref->bind([this] {
        m_rowShown = !m_ref->watch(discoverRowHiddenProvider);
        m_hidden = m_ref->watch(hiddenDiscoverProvider).toSet();
        m_cards.setRows(cardMaps(m_hidden));
        Q_EMIT changed();
    });
}

namespace {

QList<QVariantMap> cardMaps(const QSet<QString> &hidden)
{
    QList<QVariantMap> out;
    for (const DiscoverCardEntry &card : offeredDiscoverCards()) {
        // The on state is derived per card: with "news" in the hidden set, that card is off and
        // the others are on.
        out.append(QVariantMap{
            {QStringLiteral("cardId"), card.id},
            {QStringLiteral("icon"), card.icon},
            {QStringLiteral("label"), card.label},
            {QStringLiteral("labelLiteral"), card.labelLiteral},
            {QStringLiteral("description"), card.description},
            {QStringLiteral("descriptionLiteral"), card.descriptionLiteral},
            {QStringLiteral("cardOn"), !hidden.contains(card.id)},
        });
    }
    return out;
}

} // namespace

void DiscoverSectionState::setRowShown(bool shown)
{
    if (ProviderContainer *scope = container())
        scope->read(discoverRowHiddenProvider.notifier()).set(!shown);
}

void DiscoverSectionState::setCardOn(const QString &id, bool on)
{
    ProviderContainer *scope = container();
    // The row's state is tested here as well as on the page, so a call made while the row is
    // hidden writes nothing.
    if (!scope || !m_rowShown || !DiscoverIds::offeredHere(id))
        return;
    // Turning "news" off becomes setHidden("news", true).
    auto writing = writeDiscover(scope->read(hiddenDiscoverProvider.notifier()).setHidden(id, !on));
    Q_UNUSED(writing);
}

} // namespace zv
