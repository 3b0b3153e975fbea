/*
 * Turns the stored pin list into state and back, and lets both a local unpin and a sync pass
 * change it. Two paths write the same preference key: unpin edits the state, stores it and marks a
 * change for sync, while applyRemotePinnedCategories stores first and then hands the list to the
 * live notifier without a mark. The second path finds that notifier through g_livePins. Both use
 * encode, so the stored text has one form that can be compared. The selection id helpers touch no
 * state; they build and take apart one string.
 */
#include "state/pinned_live_categories.h"

#include "core/reactive/ref.h"
#include "data/sync_signal.h"
#include "state/active_content.h"
#include "state/memory_services.h"

#include <nlohmann/json.hpp>

namespace zv {

namespace {

using ordered_json = nlohmann::ordered_json;

const QString pinPrefix = QStringLiteral("pin:");

// Not owned: the constructor sets it and the destructor clears it. There is no lock, so creating,
// destroying and looking up the notifier belong on one thread.
PinnedCategoriesNotifier *g_livePins = nullptr;

// A member as text: strings as they are, numbers by their digits, anything else empty.
QString textOf(const ordered_json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number())
        return QString::fromStdString(it->dump());
    return {};
}

} // namespace

std::optional<PinnedCategory> PinnedCategory::fromJson(const ordered_json &value)
{
    if (!value.is_object())
        return std::nullopt;
    PinnedCategory pin{textOf(value, "pid"), textOf(value, "id"), textOf(value, "name")};
    if (pin.pid.isEmpty() || pin.id.isEmpty())
        return std::nullopt;
    return pin;
}

ordered_json PinnedCategory::toJson() const
{
    // ordered_json keeps insertion order, so equal pins give equal text, which the comparison in
    // applyRemotePinnedCategories relies on.
    ordered_json object = ordered_json::object();
    object["pid"] = pid.toStdString();
    object["id"] = id.toStdString();
    object["name"] = name.toStdString();
    return object;
}

PinnedCategoriesNotifier::PinnedCategoriesNotifier(PreferencesStore &prefs, SyncSignal &sync)
    : Notifier({})
    , m_prefs(prefs)
    , m_sync(sync)
{
    g_livePins = this;
    setState(decode(m_prefs.getString(key)));
}

PinnedCategoriesNotifier::~PinnedCategoriesNotifier()
{
    // A newer notifier may already have taken the pointer; clearing it without this test would
    // hide that one from sync.
    if (g_livePins == this)
        g_livePins = nullptr;
}

PinnedCategoriesNotifier *PinnedCategoriesNotifier::live()
{
    return g_livePins;
}

QList<PinnedCategory> PinnedCategoriesNotifier::decode(const std::optional<QString> &text)
{
    QList<PinnedCategory> pins;
    if (!text || text->isEmpty())
        return pins;
    // With exceptions turned off, bad text comes back as a discarded value, which the next test
    // turns into no pins.
    const ordered_json parsed = ordered_json::parse(text->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return pins;
    for (const ordered_json &element : parsed)
        if (std::optional<PinnedCategory> pin = PinnedCategory::fromJson(element))
            pins.append(std::move(*pin));
    return pins;
}

QString PinnedCategoriesNotifier::encode(const QList<PinnedCategory> &pins)
{
    if (pins.isEmpty())
        return {};
    ordered_json array = ordered_json::array();
    for (const PinnedCategory &pin : pins)
        array.push_back(pin.toJson());
    return QString::fromStdString(array.dump());
}

QCoro::Task<void> PinnedCategoriesNotifier::unpin(QString playlistId, QString categoryId)
{
    QList<PinnedCategory> kept;
    // A pin goes only when both ids match, since the same category id may occur in another
    // playlist. Duplicates of the pair all go.
    for (const PinnedCategory &pin : state())
        if (pin.pid != playlistId || pin.id != categoryId)
            kept.append(pin);
    if (kept.size() == state().size())
        co_return;
    setState(kept);
    try {
        const QString text = encode(kept);
        if (text.isEmpty())
            m_prefs.remove(key);
        else
            m_prefs.setString(key, text);
    } catch (...) {
        // The pins in memory hold for this run; the change still goes out with the next sync.
    }
    m_sync.markUser();
}

void PinnedCategoriesNotifier::adoptStoredPins(QList<PinnedCategory> pins)
{
    setState(std::move(pins));
}

const NotifierProvider<PinnedCategoriesNotifier> pinnedLiveCategoriesProvider =
    NotifierProvider<PinnedCategoriesNotifier>([](Ref &ref) {
        return std::make_unique<PinnedCategoriesNotifier>(*ref.watch(preferencesStoreProvider), *ref.watch(syncSignalProvider));
    })
        .autoDispose()
        .named("pinnedLiveCategoriesProvider");

QCoro::Task<bool> applyRemotePinnedCategories(QList<PinnedCategory> pins, PreferencesStore &prefs)
{
    try {
        const QString stored = prefs.getString(PinnedCategoriesNotifier::key).value_or(QString());
        const QString incoming = PinnedCategoriesNotifier::encode(pins);
        // Compares text, not pins: an absent key and an empty list are both the empty text and
        // count as unchanged.
        if (stored == incoming)
            co_return false;
        if (incoming.isEmpty())
            prefs.remove(PinnedCategoriesNotifier::key);
        else
            prefs.setString(PinnedCategoriesNotifier::key, incoming);
        // Without a live notifier nothing more is needed, as the next one decodes the stored text
        // in its constructor.
        if (PinnedCategoriesNotifier *holder = PinnedCategoriesNotifier::live())
            holder->adoptStoredPins(pins);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QString pinSelId(const QString &playlistId, const QString &categoryId)
{
    return pinPrefix + playlistId + QLatin1Char(':') + categoryId;
}

bool isPinnedSel(const std::optional<QString> &selectionId)
{
    return selectionId && selectionId->startsWith(pinPrefix);
}

QString pinPlaylistOf(const QString &selectionId)
{
    // "pin:5:news:hd" splits into "pin", "5", "news" and "hd", so the playlist is "5". The prefix
    // itself is not checked here; isPinnedSel does that.
    const QStringList parts = selectionId.split(QLatin1Char(':'));
    return parts.size() < 3 ? QString() : parts.at(1);
}

QString pinCategoryOf(const QString &selectionId)
{
    const QStringList parts = selectionId.split(QLatin1Char(':'));
    // Everything after the second colon is joined again: "pin:5:news:hd" gives "news:hd".
    return parts.size() < 3 ? QString() : parts.mid(2).join(QLatin1Char(':'));
}

} // namespace zv
