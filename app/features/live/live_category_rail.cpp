/*
 * Builds the rail of live categories as one flat list of rows and keeps a list model in step with
 * it. rebuild() gathers what it watches into a LiveRailSource, buildLiveRailEntries() turns that
 * into rows without asking any provider, and replace() moves the model from the old rows to the
 * new ones by key. Selection, guide flag and search text are plain members whose setters lead back
 * into rebuild(). activate() and more() take a row number and act on the entry found there. An
 * unset selection stands for the row of all categories, whose id is the empty string.
 */
#include "features/live/live_category_rail.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/live/live_context_sheets.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/live/live_selection.h"
#include "state/favourites/favourite_lists.h"
#include "state/live/live_lists.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/state_spine.h"
#include "widgets/dpad_focus.h"

#include <QLoggingCategory>

#include <algorithm>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcCategoryRail, "zv.live.rail")

const QString kRailGuideNode = QStringLiteral("__guide__");
const QString kRailFavouriteRed = QStringLiteral("#e53935");
const QString kRailPinYellow = QStringLiteral("#fdd835");

// Node id and selection id are the same here, which lets liveRailRestoreRow() find a row by the
// selection. nodeId has to be copied before selectionId is moved from.
LiveRailEntry railSelectRow(QString key, QString selectionId, QString label, bool selected)
{
    LiveRailEntry e;
    e.key = std::move(key);
    e.nodeId = selectionId;
    e.selectionId = std::move(selectionId);
    e.label = std::move(label);
    e.selected = selected;
    e.action = LiveRailEntry::Action::select;
    return e;
}

// A divider needs a key like any other row, since replace() matches rows by it.
LiveRailEntry railDivider(QString key)
{
    LiveRailEntry e;
    e.kind = LiveRailEntry::Kind::divider;
    e.key = std::move(key);
    return e;
}

// A category listed twice by its provider still gets a row of its own.
void railMakeKeysUnique(QList<LiveRailEntry> &entries)
{
    QHash<QString, int> seen;
    for (LiveRailEntry &e : entries) {
        // The first keeps its key and later ones are numbered: c, c, c becomes c, c#1, c#2. Equal
        // keys would make replace() take two rows for one.
        const int n = seen[e.key]++;
        if (n > 0)
            e.key += QStringLiteral("#") + QString::number(n);
    }
}

// The query must already be in lower case, as liveRailQuery() leaves it; only the text is lowered
// here.
bool railContains(const QString &text, const QString &query)
{
    return text.toLower().contains(query);
}

} // namespace

bool liveRowHiddenOnOwnLine(const HiddenByPlaylist &hiddenChannels, const HiddenByPlaylist &hiddenCategories,
                            const std::optional<QString> &categoryId, const QString &contentId, const QString &playlistId)
{
    // Mind the order: this function takes the channels before the categories, the called one the
    // categories first. Both sets have the same type, so a swap would compile.
    return liveHiddenOnOwnLine(hiddenCategories, categoryId, hiddenChannels, playlistId, contentId);
}

QList<PinnedCategory> pinnedRailRows(const QList<PinnedCategory> &pins, const QSet<QString> &playlistIds,
                                     AdultVisibility visibility, const HiddenByPlaylist &hiddenCategories)
{
    QList<PinnedCategory> shown;
    for (const PinnedCategory &pin : pins) {
        // A pin whose playlist is not in the list is only left out of the result; the stored pins
        // are not touched.
        if (!playlistIds.contains(pin.pid))
            continue;
        // Adult pins are recognised by name and dropped only at AdultVisibility::hidden; any other
        // setting lets them through.
        if (visibility == AdultVisibility::hidden && isAdultCategoryName(pin.name))
            continue;
        // Looked up under the pin's own playlist, because two playlists can use the same category
        // id: 12 hidden in p1 leaves the pin of 12 in p2. A pin without an id skips this test and
        // stays.
        if (!pin.id.isEmpty() && hiddenCategories.forPlaylist(pin.pid).contains(pin.id))
            continue;
        shown.append(pin);
    }
    return shown;
}

const Provider<QList<PinnedCategory>> pinnedRailRowsProvider =
    Provider<QList<PinnedCategory>>([](Ref &ref) {
        const QList<PinnedCategory> pins = ref.watch(pinnedLiveCategoriesProvider);
        // Without pins there is nothing to filter, so the providers below are not even watched.
        if (pins.isEmpty())
            return QList<PinnedCategory>{};
        const AsyncValue<QList<Playlist>> playlists = ref.watch(playlistsProvider);
        const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
        const AsyncValue<HiddenByPlaylist> hidden = ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey));
        // Stays empty until both answers are in, so a hidden pin does not flash up first. A failed
        // hidden list counts as an answer, with an empty set if it holds no value; without the
        // playlists no pin can be matched.
        if (!playlists.valueOrNull() || (!hidden.valueOrNull() && !hidden.hasError()))
            return QList<PinnedCategory>{};
        QSet<QString> ids;
        for (const Playlist &p : *playlists.valueOrNull())
            ids.insert(p.id);
        return pinnedRailRows(pins, ids, visibility, hidden.valueOr({}));
    }).named("pinnedRailRowsProvider");

// The rows store the finished text, not the key, so they have to be built again after a language
// change.
QString liveRailText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// Spaces alone give an empty query, which buildLiveRailEntries() takes as no search at all.
QString liveRailQuery(const QString &text)
{
    return text.trimmed().toLower();
}

// The total less the hidden categories: 100 with hidden ones of 30 and 5 gives 65. A hidden id
// without a count takes nothing off, and the result stops at 0. Without stats there is no number,
// which is not the same as 0.
std::optional<int> liveRailAllCount(const std::optional<LiveRailStats> &stats, const QSet<QString> &hiddenCategoryIds)
{
    if (!stats)
        return std::nullopt;
    qint64 count = stats->total;
    for (const QString &id : hiddenCategoryIds)
        count -= stats->perCategory.value(id, 0);
    return static_cast<int>(std::max<qint64>(0, count));
}

// Rows that have not loaded give no number, while a loaded list with nothing visible gives 0. Each
// favourite is tested with its own playlist id, since the rows can come from several playlists.
std::optional<int> liveRailFavouritesCount(const std::optional<QList<Favourite>> &rows, const HiddenByPlaylist &hiddenChannels,
                                           const HiddenByPlaylist &hiddenCategories)
{
    if (!rows)
        return std::nullopt;
    return static_cast<int>(std::count_if(rows->cbegin(), rows->cend(), [&](const Favourite &f) {
        return !liveRowHiddenOnOwnLine(hiddenChannels, hiddenCategories, f.categoryId, f.contentId, f.playlistId);
    }));
}

// The order is fixed: guide, recent, favourites with its groups, catch-up, all, show/hide, then
// the pins, then the categories. A search leaves out everything before the pins and filters the
// rest by name, so a query without a match gives an empty list.
QList<LiveRailEntry> buildLiveRailEntries(const LiveRailSource &source)
{
    QList<LiveRailEntry> out;
    const std::optional<QString> &selection = source.selection;
    const bool filtering = !source.query.isEmpty();

    if (!filtering) {
        LiveRailEntry guide;
        guide.key = QStringLiteral("rail:guide");
        // A node id but no selection id: the guide can take the focus, yet activate() answers it
        // with guideRequested() instead of a selection.
        guide.nodeId = kRailGuideNode;
        guide.label = liveRailText("epg_guide");
        guide.selected = source.guideActive;
        guide.icon = QStringLiteral("grid_view");
        guide.action = LiveRailEntry::Action::guide;
        out.append(guide);

        LiveRailEntry recent = railSelectRow(QStringLiteral("rail:recent"), liveRecentSel, liveRailText("recently_watched"),
                                             selection == liveRecentSel);
        recent.icon = QStringLiteral("history");
        out.append(recent);

        LiveRailEntry favourites = railSelectRow(QStringLiteral("rail:favourites"), liveFavouritesSel, liveRailText("my_favourites"),
                                                 selection == liveFavouritesSel);
        favourites.count = source.favouritesCount;
        favourites.icon = QStringLiteral("favorite");
        favourites.iconColor = kRailFavouriteRed;
        out.append(favourites);

        // The groups unfold while favourites or one of the groups is selected. Testing for
        // favourites alone would fold away a group's row the moment it was picked.
        if (selection == liveFavouritesSel || isGroupSel(selection)) {
            for (const MediaGroup &group : source.groups) {
                const QString id = groupSelId(group.id);
                LiveRailEntry row = railSelectRow(QStringLiteral("rail:g:") + group.id, id, group.name, selection == id);
                row.indented = true;
                // A group missing from groupCounts has no answer yet, so its row shows no number
                // instead of 0.
                if (source.groupCounts.contains(group.id))
                    row.count = source.groupCounts.value(group.id);
                out.append(row);
            }
        }

        LiveRailEntry catchup = railSelectRow(QStringLiteral("rail:catchup"), liveCatchupSel, liveRailText("catch_up_tv"),
                                              selection == liveCatchupSel);
        catchup.icon = QStringLiteral("history_toggle_off");
        out.append(catchup);

        // Marked when the selection is unset. Its empty id is what activate() and
        // liveRailRestoreRow() know it by.
        LiveRailEntry all = railSelectRow(QStringLiteral("rail:all"), QString(), liveRailText("all"), !selection);
        all.count = source.allCount;
        out.append(all);

        if (!source.categories.isEmpty()) {
            LiveRailEntry showHide;
            showHide.key = QStringLiteral("rail:showhide");
            showHide.label = liveRailText("show_hide_groups");
            showHide.icon = QStringLiteral("visibility_off");
            showHide.action = LiveRailEntry::Action::showHide;
            out.append(showHide);
        }
        out.append(railDivider(QStringLiteral("rail:divider:fixed")));
    }

    bool anyPin = false;
    for (const PinnedCategory &pin : source.pins) {
        if (filtering && !railContains(pin.name, source.query))
            continue;
        // Made from playlist and category together, because pins may come from several playlists.
        // The two parts are also kept on the row, where more() needs them singly.
        const QString id = pinSelId(pin.pid, pin.id);
        LiveRailEntry row = railSelectRow(QStringLiteral("rail:") + id, id, pin.name, selection == id);
        row.icon = QStringLiteral("push_pin");
        row.iconColor = kRailPinYellow;
        row.more = LiveRailEntry::More::unpin;
        row.playlistId = pin.pid;
        row.categoryId = pin.id;
        out.append(row);
        anyPin = true;
    }
    // anyPin counts the pins that passed the filter, so a search that drops them all leaves no
    // stray divider.
    if (anyPin)
        out.append(railDivider(QStringLiteral("rail:divider:pins")));

    for (const Category &category : source.categories) {
        if (filtering && !railContains(category.categoryName(), source.query))
            continue;
        const QString &id = category.categoryId();
        LiveRailEntry row = railSelectRow(QStringLiteral("rail:c:") + id, id, category.categoryName(), selection == id);
        // Once there are stats, a category they do not list shows 0; without stats no category
        // shows a number.
        if (source.stats)
            row.count = source.stats->perCategory.value(id, 0);
        row.more = LiveRailEntry::More::categoryMenu;
        row.categoryId = id;
        out.append(row);
    }
    // Runs last because it has to see all the keys; pins listed twice are told apart here as well.
    railMakeKeysUnique(out);
    return out;
}

// Gives the selected row, else the row of all categories, else -1. A search leaves the row of all
// out, so a selection that is filtered away can end in -1.
int liveRailRestoreRow(const QList<LiveRailEntry> &entries, const std::optional<QString> &selection)
{
    const auto rowOfNode = [&](const QString &node) -> int {
        for (int i = 0; i < entries.size(); ++i) {
            // An unset nodeId differs from an empty one, so a divider or the show/hide row does
            // not pass for the row of all categories.
            if (entries[i].nodeId == node)
                return i;
        }
        return -1;
    };
    if (selection) {
        if (const int row = rowOfNode(*selection); row >= 0)
            return row;
    }
    return rowOfNode(QString());
}

int CategoryRailEntries::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant CategoryRailEntries::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const LiveRailEntry &e = m_entries.at(index.row());
    switch (role) {
    case KindRole:
        return e.kind == LiveRailEntry::Kind::divider ? QStringLiteral("divider") : QStringLiteral("entry");
    case KeyRole:
        return e.key;
    case NodeNameRole:
        // Rows without a node get an empty name, the row of all categories a fixed one, and the
        // others a prefix: node "12" becomes "liveRail:12".
        if (!e.nodeId)
            return QString();
        return e.nodeId->isEmpty() ? QStringLiteral("liveAllCategory") : QStringLiteral("liveRail:") + *e.nodeId;
    case LabelRole:
        return e.label;
    case SelectedRole:
        return e.selected;
    case IndentedRole:
        return e.indented;
    case CountRole:
        // -1 stands for no known count, because 0 is a real one.
        return e.count.value_or(-1);
    case IconRole:
        return e.icon;
    case IconColorRole:
        return e.iconColor;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryRailEntries::roleNames() const
{
    return {{KindRole, "kind"},         {KeyRole, "entryKey"},        {NodeNameRole, "nodeName"},
            {LabelRole, "label"},       {SelectedRole, "selected"},   {IndentedRole, "indented"},
            {CountRole, "count"},       {IconRole, "icon"},           {IconColorRole, "iconColor"}};
}

// Keeps the rows that both lists share: keys that are gone are removed, new ones inserted, and
// shared rows updated where they differ. [a, b, c] to [a, x, c] removes row 1, inserts x there and
// leaves a and c alone. Keys must be unique within each list, which railMakeKeysUnique() sees to.
void CategoryRailEntries::replace(QList<LiveRailEntry> next)
{
    QSet<QString> nextKeys;
    for (const LiveRailEntry &e : next)
        nextKeys.insert(e.key);
    QSet<QString> oldKeys;
    for (const LiveRailEntry &e : m_entries)
        oldKeys.insert(e.key);
    // The shared keys in their old and in their new order. Removing and inserting is enough only
    // if the two agree: [a, b, c] to [b, a] compares [a, b] with [b, a] and resets the model.
    QStringList oldKept;
    for (const LiveRailEntry &e : m_entries) {
        if (nextKeys.contains(e.key))
            oldKept.append(e.key);
    }
    QStringList nextKept;
    for (const LiveRailEntry &e : next) {
        if (oldKeys.contains(e.key))
            nextKept.append(e.key);
    }
    if (oldKept != nextKept) {
        // Rows that trade places: the view builds its rows anew.
        beginResetModel();
        m_entries = std::move(next);
        endResetModel();
        return;
    }

    // Runs backwards, so a removal does not shift the rows still to be checked. Neighbours leave
    // as one range: with a kept and b and c gone, end is 2, first becomes 1, and two rows go in
    // one call.
    for (int end = static_cast<int>(m_entries.size()) - 1; end >= 0;) {
        if (nextKeys.contains(m_entries[end].key)) {
            --end;
            continue;
        }
        int first = end;
        while (first > 0 && !nextKeys.contains(m_entries[first - 1].key))
            --first;
        beginRemoveRows({}, first, end);
        m_entries.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }
    // The model now holds just the shared rows, already in their new order. Before each step the
    // rows in front of i equal those of next, so i is the right place to insert, and a shared key
    // is found at the same index in both lists.
    for (int i = 0; i < next.size();) {
        if (!oldKeys.contains(next[i].key)) {
            int last = i;
            while (last + 1 < next.size() && !oldKeys.contains(next[last + 1].key))
                ++last;
            // Both ends are inclusive: new rows at 3 and 4 are announced as 3 to 4, before the
            // list itself changes.
            beginInsertRows({}, i, last);
            for (int j = i; j <= last; ++j)
                m_entries.insert(j, next[j]);
            endInsertRows();
            i = last + 1;
            continue;
        }
        // Same key, other content, such as a count that has arrived or a mark that has moved: the
        // row is refreshed in place.
        if (!(m_entries[i] == next[i])) {
            m_entries[i] = next[i];
            const QModelIndex at = index(i);
            Q_EMIT dataChanged(at, at);
        }
        ++i;
    }
}

CategoryRailState::CategoryRailState(QObject *parent)
    : ContainerBoundController(parent), m_entries(std::make_unique<CategoryRailEntries>())
{
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, [this] {
        // Before the container is attached there is nothing to watch with; onAttached() then
        // builds the rows in the language of that moment.
        if (m_ref)
            rebuild();
    });
}

CategoryRailState::~CategoryRailState() = default;

void CategoryRailState::setSelectedId(const QString &id)
{
    // The empty string from outside becomes an unset selection, so the code below has one form for
    // all categories.
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_selection)
        return;
    m_selection = next;
    Q_EMIT selectedIdChanged();
    // Both rows belong to the fixed block above the pins and categories. The request goes out
    // before the rows are rebuilt.
    if (!m_selection || *m_selection == liveRecentSel)
        Q_EMIT scrollToTopRequested();
    // The selection is not a provider, so its change has to run rebuild() by hand. It also decides
    // what is watched, as the groups' member counts are needed only for some selections.
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void CategoryRailState::setGuideSelected(bool selected)
{
    if (m_guideSelected == selected)
        return;
    m_guideSelected = selected;
    Q_EMIT guideSelectedChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void CategoryRailState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void CategoryRailState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void CategoryRailState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    // The provider's value is ignored; its change is the request. The answer is the row to focus,
    // or -1 if there is none.
    m_ref->listen(liveRestoreCategoryFocusProvider, [this](const int *, const int &) { Q_EMIT focusRestoreRequested(restoreRow()); });
    m_ref->bind([this] { rebuild(); });
}

void CategoryRailState::rebuild()
{
    LiveRailSource source;
    source.query = liveRailQuery(m_searchText);
    source.selection = m_selection;
    source.guideActive = m_guideSelected;
    source.groups = m_ref->watch(mediaGroupsProvider(QStringLiteral("channel"))).valueOr({});
    // Has to match the test under which buildLiveRailEntries() adds the group rows. If the two
    // drift apart, groups appear without counts or counts are watched for nothing.
    if (m_selection == liveFavouritesSel || isGroupSel(m_selection)) {
        for (const MediaGroup &group : source.groups) {
            const auto watched = m_ref->watch(groupMemberCountProvider(group.id));
            if (const int *count = watched.valueOrNull())
                source.groupCounts.insert(group.id, *count);
        }
    }
    source.categories = m_ref->watch(liveCategoriesProvider).valueOr({});
    QStringList shownIds;
    for (const Category &category : source.categories)
        shownIds << category.categoryId();
    // A rebuild also follows a changed count, mark or search text; the line is logged only when
    // the ids or their order differ from the last time.
    if (shownIds != m_loggedIds) {
        m_loggedIds = shownIds;
        qCInfo(lcCategoryRail).noquote() << "live rail categories:" << shownIds.join(QLatin1Char(','));
    }
    source.pins = m_ref->watch(pinnedRailRowsProvider);

    const AsyncValue<QList<Favourite>> favourites = m_ref->watch(favouriteRowsProvider(QStringLiteral("channel")));
    const HiddenByPlaylist hiddenChannels = m_ref->watch(hiddenByPlaylistProvider(hiddenChannelsKey)).valueOr({});
    const HiddenByPlaylist hiddenCategories = m_ref->watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey)).valueOr({});
    // Keeps "not loaded" apart from "no favourites"; valueOr({}) would show 0 while loading.
    const std::optional<QList<Favourite>> favouriteRows =
        favourites.valueOrNull() ? std::optional<QList<Favourite>>(*favourites.valueOrNull()) : std::nullopt;
    source.favouritesCount = liveRailFavouritesCount(favouriteRows, hiddenChannels, hiddenCategories);

    const QSet<QString> hiddenHere = m_ref->watch(hiddenLiveCategoriesProvider).toSet();
    // The empty id asks for the total. Until it is known there are no stats, and neither the
    // categories nor the row of all show a number.
    if (const std::optional<int> total = catalogueLiveCount(*m_ref, QString())) {
        LiveRailStats stats{*total, {}};
        const auto addCount = [&](const QString &id) {
            if (const std::optional<int> n = catalogueLiveCount(*m_ref, id))
                stats.perCategory.insert(id, *n);
        };
        for (const Category &category : source.categories)
            addCount(category.categoryId());
        // liveRailAllCount() takes these off the total; a hidden category without a count here
        // would stay in the number.
        for (const QString &id : hiddenHere)
            addCount(id);
        source.stats = std::move(stats);
    }
    source.allCount = liveRailAllCount(source.stats, hiddenHere);

    m_entries->replace(buildLiveRailEntries(source));
}

// Only names the move and changes nothing itself. Up from the search field is told apart from Up
// at the top of the rail, which leads into that field; further down, Up is passed on.
CategoryRailState::KeyAction CategoryRailState::keyAction(int key, bool autoRepeat, bool searchFocused, bool atRailTop,
                                                          Qt::LayoutDirection direction) const
{
    if (key == Qt::Key_Up) {
        if (searchFocused)
            return KeyAction::UpFromSearch;
        return atRailTop ? KeyAction::FocusSearch : KeyAction::Pass;
    }
    // The step is measured with the layout direction, so it is not tied to one arrow key. From a
    // row, a held key does not carry the focus over to the column and a fresh press is needed;
    // from the search field a repeat counts too.
    if (logicalStep(key, direction) > 0)
        return searchFocused || !autoRepeat ? KeyAction::ToColumn : KeyAction::Pass;
    return KeyAction::Pass;
}

// Pages and menus are opened from the view when one is held, and from this object otherwise.
QObject *CategoryRailState::context()
{
    return m_view ? static_cast<QObject *>(m_view.data()) : this;
}

void CategoryRailState::activate(int row)
{
    const QList<LiveRailEntry> &entries = entryList();
    // A row number can be -1 or left over from a longer list; both do nothing.
    if (row < 0 || row >= entries.size())
        return;
    const LiveRailEntry &e = entries.at(row);
    switch (e.action) {
    case LiveRailEntry::Action::select:
        // All passes its literal name; the others their shown label.
        Q_EMIT entrySelected(e.selectionId, e.selectionId.isEmpty() ? QStringLiteral("All") : e.label);
        break;
    case LiveRailEntry::Action::guide:
        Q_EMIT guideRequested();
        break;
    case LiveRailEntry::Action::showHide:
        detail::detachTask(openHiddenGroupsSettings(context()), "hidden live categories page");
        break;
    case LiveRailEntry::Action::none:
        break;
    }
}

void CategoryRailState::more(int row)
{
    const QList<LiveRailEntry> &entries = entryList();
    if (row < 0 || row >= entries.size() || !m_ref)
        return;
    // A copy, so a rebuild that follows from the calls below cannot change the entry while it is
    // in use.
    const LiveRailEntry e = entries.at(row);
    switch (e.more) {
    case LiveRailEntry::More::unpin: {
        // The pin is named by playlist and category, the same pair its selection id was made from.
        PinnedCategoriesNotifier &pins = m_ref->read(pinnedLiveCategoriesProvider.notifier());
        detail::detachTask(pins.unpin(e.playlistId, e.categoryId), "unpin live category");
        break;
    }
    case LiveRailEntry::More::categoryMenu: {
        const QList<Category> categories = m_ref->read(liveCategoriesProvider).valueOr({});
        // The row carries only the id while the menu takes the whole Category. One that has left
        // the list opens nothing, and of two with the same id the first is used.
        const auto it = std::find_if(categories.cbegin(), categories.cend(),
                                     [&](const Category &c) { return c.categoryId() == e.categoryId; });
        if (it != categories.cend())
            showLiveCategoryContextMenu(context(), *it);
        break;
    }
    case LiveRailEntry::More::none:
        break;
    }
}

// The number fits the list as it stands now; the next rebuild can shift it.
int CategoryRailState::restoreRow() const
{
    return liveRailRestoreRow(entryList(), m_selection);
}

} // namespace zv
