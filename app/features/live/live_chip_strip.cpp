/*
 * Builds the chips of the Live strip and the rows of its category picker from the current
 * selection, then turns a tap on either into entrySelected or the opening of a page. The free
 * functions turn plain lists into chips, dropdown label and rows. CategoryChipStripState feeds
 * them from providers once a container is attached, and signals when chips or dropdown differ. For
 * the picker it makes a CategoryPickerSheet from a snapshot of the lists, waits for the popup to
 * close, takes the chosen row and applies it. An empty selection id stands for all channels
 * throughout and is held as none.
 */
#include "features/live/live_chip_strip.h"

#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/live/live_category_rail.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/live/live_selection.h"
#include "features/live/media_groups_ui.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/media_groups_state.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcChipStrip, "zv.live.chips")

const QUrl kPickerSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/CategoryPickerSheet.qml"));
// An iconColor holds either this word, a hex colour or nothing, so whatever draws the rows has to
// cope with all three.
const QString kStripAccent = QStringLiteral("accent");

// The text is upper-cased after the lookup, and QString::toUpper does so without regard to the
// user's locale.
LivePickerRow pickerSection(const char *key)
{
    LivePickerRow row;
    row.kind = LivePickerRow::Kind::section;
    row.text = liveRailText(key).toUpper();
    return row;
}

LivePickerRow pickerDivider()
{
    LivePickerRow row;
    row.kind = LivePickerRow::Kind::divider;
    return row;
}

LivePickerRow pickerAction(QString icon, QString text, LivePickerRow::Action action)
{
    LivePickerRow row;
    row.icon = std::move(icon);
    row.text = std::move(text);
    row.action = action;
    return row;
}

// Two labels travel with the row: text is what the picker shows, selectLabel is what entrySelected
// later hands on with the id. They can differ, as for the all-channels row, which shows the
// looked-up "all_channels" text but reports "All".
LivePickerRow pickerSelect(QString icon, QString text, QString selectionId, QString selectLabel, bool selected)
{
    LivePickerRow row = pickerAction(std::move(icon), std::move(text), LivePickerRow::Action::select);
    row.selectionId = std::move(selectionId);
    row.selectLabel = std::move(selectLabel);
    row.selected = selected;
    return row;
}

// With no selection the comparison is false, so no category is marked; a category's own name
// serves as both labels.
LivePickerRow pickerCategory(const Category &category, const std::optional<QString> &selection)
{
    return pickerSelect(QStringLiteral("public"), category.categoryName(), category.categoryId(), category.categoryName(),
                        selection == category.categoryId());
}

} // namespace

// The recents chip exists only while there are recents, so the index of a chip shifts with
// recentCount: "All" is at 0 without recents and at 1 with them. The second field is a fixed
// English label for entrySelected, the third the looked-up text on screen. A negative badge
// becomes 0.
QList<LiveStripChip> liveStripChips(const std::optional<QString> &selection, int recentCount, int sharedBadge)
{
    QList<LiveStripChip> chips;
    if (recentCount > 0)
        chips.append({liveRecentSel, QStringLiteral("Recently Watched"), liveRailText("recent"), QStringLiteral("history"), false,
                      selection == liveRecentSel, 0});
    chips.append({QString(), QStringLiteral("All"), liveRailText("all"), QString(), false, !selection, 0});
    chips.append({liveFavouritesSel, QStringLiteral("Favourites"), liveRailText("favourites"), QStringLiteral("favorite"), true,
                  selection == liveFavouritesSel, 0});
    chips.append({liveSharedWithMeSel, QStringLiteral("Shared with me"), liveRailText("shared"), QStringLiteral("people"), false,
                  selection == liveSharedWithMeSel, std::max(0, sharedBadge)});
    return chips;
}

// Answers the name of the selected group or category with true, or the general label with false. A
// fixed selection such as favourites ends at the general label unless a category carries that id.
LiveStripDropdown liveStripDropdown(const std::optional<QString> &selection, const QList<Category> &categories,
                                    const QList<MediaGroup> &groups)
{
    // The dereference below relies on isGroupSel answering false for no selection. A group that is
    // no longer listed falls through to the category search and then to the general label.
    if (isGroupSel(selection)) {
        const QString groupId = groupIdOf(*selection);
        const auto group = std::find_if(groups.cbegin(), groups.cend(), [&](const MediaGroup &g) { return g.id == groupId; });
        if (group != groups.cend())
            return {group->name, true};
    }
    if (selection) {
        const auto category = std::find_if(categories.cbegin(), categories.cend(),
                                           [&](const Category &c) { return c.categoryId() == *selection; });
        if (category != categories.cend())
            return {category->categoryName(), true};
    }
    return {liveRailText("live_categories_label"), false};
}

QList<LivePickerRow> livePickerRows(const QList<Category> &categories, const QList<MediaGroup> &groups, int recordingsCount,
                                    const std::optional<QString> &selection, const QString &query)
{
    const QString q = query.trimmed().toLower();
    QList<LivePickerRow> rows;
    // A search lists matching categories alone, without headings, groups or actions, and can
    // answer no rows. For example " Spo " becomes "spo" and keeps a category named "Motorsport". A
    // query of blanks trims to nothing and gives the full menu.
    if (!q.isEmpty()) {
        for (const Category &category : categories) {
            if (category.categoryName().toLower().contains(q))
                rows.append(pickerCategory(category, selection));
        }
        return rows;
    }

    rows.append(pickerSection("all"));
    rows.append(pickerSelect(QStringLiteral("grid_view"), liveRailText("all_channels"), QString(), QStringLiteral("All"), !selection));
    rows.append(pickerSelect(QStringLiteral("history"), liveRailText("recently_watched"), liveRecentSel,
                             QStringLiteral("Recently Watched"), selection == liveRecentSel));
    LivePickerRow favourites = pickerSelect(QStringLiteral("favorite"), liveRailText("favourites"), liveFavouritesSel,
                                            QStringLiteral("Favourites"), selection == liveFavouritesSel);
    favourites.iconColor = kStripAccent;
    rows.append(favourites);
    rows.append(pickerSelect(QStringLiteral("outbox"), liveRailText("shared_by_me"), liveSharedByMeSel, QStringLiteral("Shared by me"),
                             selection == liveSharedByMeSel));
    rows.append(pickerDivider());

    // The heading depends on there being groups, but the two actions after the loop are added
    // regardless, so the first group can be made from here.
    if (!groups.isEmpty())
        rows.append(pickerSection("live_groups"));
    for (const MediaGroup &group : groups) {
        const QString id = groupSelId(group.id);
        LivePickerRow row = pickerSelect(QStringLiteral("star"), group.name, id, group.name, selection == id);
        row.iconColor = kStripAccent;
        rows.append(row);
    }
    rows.append(pickerAction(QStringLiteral("playlist_add"), liveRailText("edit_groups"), LivePickerRow::Action::editGroups));
    rows.append(pickerAction(QStringLiteral("visibility_off"), liveRailText("show_hide_groups"), LivePickerRow::Action::showHide));
    // With no recordings the row is left out; otherwise the count goes in as the subtitle.
    if (recordingsCount > 0) {
        LivePickerRow recordings =
            pickerAction(QStringLiteral("fiber_manual_record"), liveRailText("recordings"), LivePickerRow::Action::recordings);
        recordings.iconColor = QStringLiteral("#e53935");
        recordings.subtitle = QString::number(recordingsCount);
        rows.append(recordings);
    }
    rows.append(pickerDivider());

    rows.append(pickerSection("all"));
    for (const Category &category : categories)
        rows.append(pickerCategory(category, selection));
    return rows;
}

// The parameters are moved from, so the rows are built from the members. Members are initialised
// in the order the class declares them, whatever the order here, so m_rows has to be declared
// after the four it reads.
CategoryPickerSheet::CategoryPickerSheet(QList<Category> categories, QList<MediaGroup> groups, int recordingsCount,
                                         std::optional<QString> selection, QObject *parent)
    : QAbstractListModel(parent)
    , m_categories(std::move(categories))
    , m_groups(std::move(groups))
    , m_recordingsCount(recordingsCount)
    , m_selection(std::move(selection))
    , m_rows(livePickerRows(m_categories, m_groups, m_recordingsCount, m_selection, QString()))
{
}

int CategoryPickerSheet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CategoryPickerSheet::data(const QModelIndex &index, int role) const
{
    // The upper bound also covers an index kept from before a search shortened the list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LivePickerRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        switch (row.kind) {
        case LivePickerRow::Kind::section:
            return QStringLiteral("section");
        case LivePickerRow::Kind::divider:
            return QStringLiteral("divider");
        case LivePickerRow::Kind::item:
            break;
        }
        return QStringLiteral("item");
    case IconRole:
        return row.icon;
    case IconColorRole:
        return row.iconColor;
    case TextRole:
        return row.text;
    case SubtitleRole:
        return row.subtitle;
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryPickerSheet::roleNames() const
{
    return {{KindRole, "kind"},         {IconRole, "icon"},         {IconColorRole, "iconColor"},
            {TextRole, "text"},         {SubtitleRole, "subtitle"}, {SelectedRole, "selected"}};
}

// Rebuilds from the lists given at construction, so changes to categories or groups while the
// sheet is open don't appear. queryChanged goes out before the reset, and a handler reading the
// model at that point still sees the previous rows.
void CategoryPickerSheet::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    beginResetModel();
    m_rows = livePickerRows(m_categories, m_groups, m_recordingsCount, m_selection, m_query);
    endResetModel();
}

// Answers false, leaving any earlier choice in place, for a row out of range or without an action.
bool CategoryPickerSheet::choose(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).action == LivePickerRow::Action::none)
        return false;
    // The row is copied, so the choice outlasts a later setQuery that replaces m_rows.
    m_choice = m_rows.at(row);
    return true;
}

CategoryChipStripState::CategoryChipStripState(QObject *parent) : ContainerBoundController(parent)
{
    // The labels in chips and dropdown are looked up when they are built, so a language change
    // needs a rebuild. Before attachment there is no m_ref for rebuild to read from.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, [this] {
        if (m_ref)
            rebuild();
    });
}

// Defined here because destroying the unique_ptr m_ref needs ViewRef as a complete type, which
// this file includes.
CategoryChipStripState::~CategoryChipStripState() = default;

// Before attachment the value is just stored; onAttached binds rebuild, which then picks it up.
void CategoryChipStripState::setSelectedId(const QString &id)
{
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_selection)
        return;
    m_selection = next;
    Q_EMIT selectedIdChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void CategoryChipStripState::setSharedBadge(int badge)
{
    if (m_sharedBadge == badge)
        return;
    m_sharedBadge = badge;
    Q_EMIT sharedBadgeChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

// No rebuild follows, since the view serves only as the context for popups and pages.
void CategoryChipStripState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void CategoryChipStripState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

// Needs m_ref, so callers check it first. A list without a value counts as empty, which hides the
// recents chip and leaves the dropdown on its general label. Comparing with the stored result
// keeps a provider change that alters nothing visible from signalling.
void CategoryChipStripState::rebuild()
{
    const int recentCount = static_cast<int>(m_ref->watch(recentlyWatchedChannelsProvider).valueOr({}).size());
    QList<LiveStripChip> chips = liveStripChips(m_selection, recentCount, m_sharedBadge);
    if (chips != m_chips) {
        m_chips = std::move(chips);
        Q_EMIT chipsChanged();
    }
    const QList<Category> categories = m_ref->watch(liveCategoriesProvider).valueOr({});
    const QList<MediaGroup> groups = m_ref->watch(mediaGroupsProvider(QStringLiteral("channel"))).valueOr({});
    LiveStripDropdown dropdown = liveStripDropdown(m_selection, categories, groups);
    if (!(dropdown == m_dropdown)) {
        m_dropdown = std::move(dropdown);
        Q_EMIT dropdownChanged();
    }
}

// selectLabel is left out of the maps; chooseChip finds it again by the chip's index.
QVariantList CategoryChipStripState::chips() const
{
    QVariantList out;
    for (const LiveStripChip &chip : m_chips)
        out.append(QVariantMap{{QStringLiteral("selectionId"), chip.selectionId},
                               {QStringLiteral("label"), chip.label},
                               {QStringLiteral("icon"), chip.icon},
                               {QStringLiteral("iconOnly"), chip.iconOnly},
                               {QStringLiteral("selected"), chip.selected},
                               {QStringLiteral("badge"), chip.badge}});
    return out;
}

void CategoryChipStripState::chooseChip(int index)
{
    if (index < 0 || index >= m_chips.size())
        return;
    // Copied rather than referenced: a handler of entrySelected may set the selection, and the
    // rebuild that follows can replace m_chips while the signal is still being delivered.
    const LiveStripChip chip = m_chips.at(index);
    Q_EMIT entrySelected(chip.selectionId, chip.selectLabel);
}

// The cast gives both branches a common pointer type, which an item and this class otherwise lack.
QObject *CategoryChipStripState::context()
{
    return m_view ? static_cast<QObject *>(m_view.data()) : this;
}

void CategoryChipStripState::openPicker()
{
    if (m_pickerOpen || !m_ref)
        return;
    detail::detachTask(pickAndApply(), "live category picker");
}

// Runs one picker from opening to applied choice. m_pickerOpen is set before the first suspension,
// so a second call meanwhile returns at once.
QCoro::Task<void> CategoryChipStripState::pickAndApply()
{
    if (m_pickerOpen || !m_ref)
        co_return;
    // Taken before the wait because this object can be destroyed while the popup is open; no
    // member may be touched afterwards until it has been checked.
    const LifeCheck alive = m_life.check();
    // m_sheet owns the model while the popup works with a plain pointer to it, so it has to stay
    // until the popup has answered. The lists are read, not watched.
    m_sheet = std::make_unique<CategoryPickerSheet>(m_ref->read(liveCategoriesProvider).valueOr({}),
                                                    m_ref->read(mediaGroupsProvider(QStringLiteral("channel"))).valueOr({}),
                                                    m_ref->read(recordingsCountProvider), m_selection);
    m_pickerOpen = true;
    Q_EMIT pickerOpenChanged();
    auto asking = askPopup(context(), kPickerSheetUrl,
                           withRootNavigator({{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(m_sheet.get())}}));
    const bool chose = co_await std::move(asking);
    if (!alive)
        co_return;
    // The choice is copied out before the sheet that holds it is destroyed. It counts only when
    // the popup answered true.
    const std::optional<LivePickerRow> choice = chose && m_sheet ? m_sheet->choice() : std::nullopt;
    m_sheet.reset();
    m_pickerOpen = false;
    Q_EMIT pickerOpenChanged();
    if (!choice)
        co_return;
    // By now the picker is marked closed, so it can be opened again while a page opened by the
    // choice is still awaited.
    auto applying = apply(*choice);
    co_await std::move(applying);
}

// The choice is taken by value so that it lives in the coroutine's own frame. Nothing after the
// awaits below touches a member, which is why there is no life check; a step added after one would
// need it.
QCoro::Task<void> CategoryChipStripState::apply(LivePickerRow choice)
{
    QObject *over = context();
    switch (choice.action) {
    case LivePickerRow::Action::select:
        Q_EMIT entrySelected(choice.selectionId, choice.selectLabel);
        break;
    case LivePickerRow::Action::editGroups: {
        auto opening = openManageMediaGroups(over, QStringLiteral("channel"));
        co_await std::move(opening);
        break;
    }
    case LivePickerRow::Action::showHide: {
        auto opening = openHiddenGroupsSettings(over);
        co_await std::move(opening);
        break;
    }
    case LivePickerRow::Action::recordings: {
        auto opening = openRecordingsPage(over);
        co_await std::move(opening);
        break;
    }
    case LivePickerRow::Action::none:
        qCDebug(lcChipStrip) << "picker row without an action chosen";
        break;
    }
}

} // namespace zv
