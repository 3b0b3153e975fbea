/*
 * Shows the groups of an item's kind as ticked rows and writes each tick to the repository. The
 * item and the container may arrive in either order; once both are there, onAttached() binds
 * rebuild() and starts the membership lookup. The rows join two parts, m_groups from the watched
 * provider and m_members from the lookup and the finished writes, and publishRows() puts them
 * together after a change. The coroutines copy what they need before they suspend, and touch the
 * state afterwards only if it still lives.
 */
#include "features/live/add_to_group_sheet.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/text/title_match.h"
#include "data/repositories/media_groups_repository.h"
#include "state/live/media_groups_state.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"

#include <QAbstractListModel>
#include <algorithm>
#include <QLoggingCategory>
#include <QUrl>

namespace zv {

// Holds its own copy of the rows, so that setRows() can compare a new list with the one the view
// is showing.
class AddToGroupRowsModel final : public QAbstractListModel
{
public:
    enum Role { GroupIdRole = Qt::UserRole + 1, GroupNameRole, CheckedRole };
    struct Row
    {
        QString groupId;
        QString groupName;
        bool checked = false;
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Refuses an invalid index, a row past the end, an index of another model and one with a
        // parent, so the at() below stays in range.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const Row &row = m_rows.at(index.row());
        switch (role) {
        case GroupIdRole:
            return row.groupId;
        case GroupNameRole:
            return row.groupName;
        case CheckedRole:
            return row.checked;
        default:
            return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{GroupIdRole, "groupId"}, {GroupNameRole, "groupName"}, {CheckedRole, "checked"}};
    }

    // The same groups in the same order change in place; any other list replaces them all.
    void setRows(QList<Row> rows)
    {
        // Only the ids and their order count: [a, b] with b renamed or ticked is still the same
        // list, [b, a] is not. The size test must come first, because std::equal is given no end
        // for the second range.
        const bool sameGroups = rows.size() == m_rows.size()
            && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                          [](const Row &a, const Row &b) { return a.groupId == b.groupId; });
        if (!sameGroups) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // An unchanged row sends nothing, so ticking one group of ten emits a single
            // dataChanged.
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }

private:
    QList<Row> m_rows;
};

namespace {

Q_LOGGING_CATEGORY(lcAddToGroup, "zv.live.add_to_group")

const QUrl kAddToGroupSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/AddToGroupSheet.qml"));

const QString kSheetSep = QStringLiteral(" · ");

// Translated at the call in the language of that moment, so a text built from it has to be read
// again after a language change.
QString sheetKeyText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// An absent value leaves its key out, while an empty string is stored; takeSheetField() relies on
// that difference.
void putSheetField(QVariantMap &map, const char *key, const std::optional<QString> &value)
{
    if (value)
        map.insert(QString::fromLatin1(key), *value);
}

// A missing key and a null or undefined coming from QML read as absent; an empty string comes back
// as a value.
std::optional<QString> takeSheetField(const QVariantMap &map, const char *key)
{
    const auto at = map.constFind(QString::fromLatin1(key));
    if (at == map.cend() || !at->isValid() || at->isNull())
        return std::nullopt;
    return at->toString();
}

// An item without a playlist gets the empty playlist id. loadMembership() and runToggle() make the
// same substitution, so adding, looking up and removing name the item by the same pair of ids.
GroupMemberItem sheetMemberOf(const QString &groupId, const GroupItemRef &item)
{
    GroupMemberItem member;
    member.groupId = groupId;
    member.contentId = item.id;
    member.playlistId = item.playlistId.value_or(QString());
    member.isAdult = item.isAdult;
    member.title = item.name;
    member.imageUrl = item.image;
    member.year = item.year;
    member.containerExt = item.containerExt;
    member.categoryId = item.categoryId;
    return member;
}

} // namespace

QVariantMap groupItemVariant(const GroupItemRef &item)
{
    QVariantMap map{{QStringLiteral("kind"), item.kind},
                    {QStringLiteral("id"), item.id},
                    {QStringLiteral("name"), item.name},
                    {QStringLiteral("isAdult"), item.isAdult}};
    putSheetField(map, "playlistId", item.playlistId);
    putSheetField(map, "image", item.image);
    putSheetField(map, "year", item.year);
    putSheetField(map, "containerExt", item.containerExt);
    putSheetField(map, "categoryId", item.categoryId);
    return map;
}

// The plain fields have no absent state: a key missing from the map reads as an empty string, or
// as false for isAdult.
GroupItemRef groupItemFromVariant(const QVariantMap &map)
{
    GroupItemRef item;
    item.kind = map.value(QStringLiteral("kind")).toString();
    item.id = map.value(QStringLiteral("id")).toString();
    item.playlistId = takeSheetField(map, "playlistId");
    item.name = map.value(QStringLiteral("name")).toString();
    item.image = takeSheetField(map, "image");
    item.year = takeSheetField(map, "year");
    item.containerExt = takeSheetField(map, "containerExt");
    item.categoryId = takeSheetField(map, "categoryId");
    item.isAdult = map.value(QStringLiteral("isAdult")).toBool();
    return item;
}

QCoro::Task<void> openAddToGroupSheet(QObject *context, GroupItemRef item)
{
    const QVariantMap properties = withRootNavigator({{QStringLiteral("item"), groupItemVariant(item)}});
    auto asking = askPopup(context, kAddToGroupSheetUrl, properties);
    // The popup's answer is dropped, since the sheet makes its writes itself; the task only tells
    // when the asking is over.
    co_await std::move(asking);
}

void showAddToGroupSheet(QObject *context, GroupItemRef item)
{
    detail::detachTask(openAddToGroupSheet(context, std::move(item)), "add-to-group sheet");
}

AddToGroupSheetState::AddToGroupSheetState(QObject *parent)
    : ContainerBoundController(parent), m_rowModel(new AddToGroupRowsModel(this))
{
    // The title is translated on each read, so a new language only needs the signal.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &AddToGroupSheetState::titleChanged);
}

AddToGroupSheetState::~AddToGroupSheetState() = default;

void AddToGroupSheetState::setItem(const QVariantMap &item)
{
    setItemRef(groupItemFromVariant(item));
}

void AddToGroupSheetState::setItemRef(GroupItemRef item)
{
    // A second item would mix the groups of two items in m_members, as the lookup may already run
    // for the first.
    if (m_itemSet)
        return;
    m_item = std::move(item);
    m_itemSet = true;
    Q_EMIT itemChanged();
    Q_EMIT titleChanged();
    // If the container came first, onAttached() returned early for want of an item, so it is run
    // again here.
    if (ProviderContainer *found = container())
        onAttached(*found);
}

void AddToGroupSheetState::onAttached(ProviderContainer &container)
{
    // rebuild() asks for the groups of the item's kind and so needs the item. A set m_ref marks
    // the setup as done, whichever side called.
    if (!m_itemSet || m_ref)
        return;
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
    startMembership();
}

QString AddToGroupSheetState::title() const
{
    const QString name = m_item.kind == QLatin1String("channel") ? m_item.name : displayTitle(m_item.name);
    // m_playlistLabel brings its own separator, so an empty label leaves nothing trailing: "text ·
    // Name · Playlist" or just "text · Name".
    return sheetKeyText("add_to_group") + kSheetSep + name + m_playlistLabel;
}

// Reads the same two sources as publishRows(), but the map's key is "name" where the model's role
// is "groupName".
QVariantList AddToGroupSheetState::rows() const
{
    QVariantList rows;
    rows.reserve(m_groups.size());
    for (const MediaGroup &group : m_groups)
        rows.append(QVariantMap{{QStringLiteral("groupId"), group.id},
                                {QStringLiteral("name"), group.name},
                                {QStringLiteral("checked"), m_members.contains(group.id)}});
    return rows;
}

QAbstractItemModel *AddToGroupSheetState::rowModel() const
{
    return m_rowModel;
}

// To be called after a change to m_groups, m_members or m_groupsLoading. The model is filled
// before rowsChanged goes out, so a handler finds rows and rowModel in step.
void AddToGroupSheetState::publishRows()
{
    QList<AddToGroupRowsModel::Row> rows;
    rows.reserve(m_groups.size());
    for (const MediaGroup &group : m_groups)
        rows.append({group.id, group.name, m_members.contains(group.id)});
    m_rowModel->setRows(std::move(rows));
    Q_EMIT rowsChanged();
}

void AddToGroupSheetState::rebuild()
{
    const AsyncValue<QList<MediaGroup>> groups = m_ref->watch(mediaGroupsProvider(m_item.kind));
    // Loading means no answer of either sort yet. A reload that still holds a value keeps its
    // rows, and an error ends the waiting with an empty list, even beside an older value.
    m_groupsLoading = groups.isLoading() && !groups.hasValue() && !groups.hasError();
    m_groups = groups.hasError() ? QList<MediaGroup>{} : groups.valueOr({});

    QString label;
    const QString playlistId = m_item.playlistId.value_or(QString());
    const AsyncValue<QList<Playlist>> playlists = m_ref->watch(playlistsProvider);
    // An item without a playlist has no label; neither has one while the playlists load.
    if (!playlistId.isEmpty() && playlists.hasValue()) {
        // The fallback for an id that is not among the playlists: "p7" shows as " · ?p7" unless
        // the loop finds its name.
        label = kSheetSep + u'?' + playlistId;
        for (const Playlist &playlist : *playlists.valueOrNull())
            if (playlist.id == playlistId) {
                label = kSheetSep + playlist.name;
                break;
            }
    }
    // Compared before the old label is overwritten; the signal waits until label and rows are both
    // in place.
    const bool titleMoved = label != m_playlistLabel;
    m_playlistLabel = label;
    publishRows();
    if (titleMoved)
        Q_EMIT titleChanged();
}

void AddToGroupSheetState::startMembership()
{
    if (m_membershipStarted)
        return;
    m_membershipStarted = true;
    detail::detachTask(loadMembership(), "add-to-group membership");
}

QCoro::Task<void> AddToGroupSheetState::loadMembership()
{
    // Copied before the first suspension: the log lines below use them even when the state has
    // gone by then.
    const QString contentId = m_item.id;
    const QString playlistId = m_item.playlistId.value_or(QString());
    const LifeCheck alive = m_life.check();
    QStringList ids;
    try {
        const std::shared_ptr<MediaGroupsRepository> repository = m_ref->read(mediaGroupsRepositoryProvider);
        auto asking = repository->groupIdsForItem(contentId, playlistId);
        ids = co_await std::move(asking);
    } catch (const std::exception &error) {
        // A failed lookup counts as answered too: membershipKnown() turns true and the ticks stay
        // as they are.
        qCWarning(lcAddToGroup) << "the groups holding" << contentId << "did not answer:" << error.what();
        if (alive)
            m_membershipKnown = true;
        co_return;
    }
    // Uses locals only, which is why it may stand before the alive check.
    qCInfo(lcAddToGroup).noquote() << QStringLiteral("ADDTOGROUP content=") + contentId + QStringLiteral(" playlist=") + playlistId
                                          + QStringLiteral(" -> member of ") + QString::number(ids.size()) + QStringLiteral(": ")
                                          + ids.join(QStringLiteral(", "));
    if (!alive)
        co_return;
    m_membershipKnown = true;
    if (!m_open)
        co_return;
    // Added to the set instead of replacing it, so a group ticked by a write that finished sooner
    // keeps its tick.
    for (const QString &id : std::as_const(ids))
        m_members.insert(id);
    publishRows();
}

void AddToGroupSheetState::toggle(const QString &groupId)
{
    detail::detachTask(runToggle(groupId), "add-to-group toggle");
}

QCoro::Task<void> AddToGroupSheetState::runToggle(QString groupId)
{
    // m_writing holds the groups with a write under way. A second tap on one would read the old
    // tick and repeat the same write, so it is dropped; other groups can be written side by side.
    if (!m_ref || groupId.isEmpty() || m_writing.contains(groupId))
        co_return;
    const std::shared_ptr<MediaGroupsRepository> repository = m_ref->read(mediaGroupsRepositoryProvider);
    // Decided once, before the write, and used again after it, because the lookup may change
    // m_members in between.
    const bool adding = !m_members.contains(groupId);
    const GroupItemRef item = m_item;
    const LifeCheck alive = m_life.check();
    m_writing.insert(groupId);
    bool written = false;
    // The write runs on copies, so it finishes even when the sheet has gone meanwhile.
    try {
        if (adding) {
            auto writing = repository->addMember(sheetMemberOf(groupId, item));
            co_await std::move(writing);
        } else {
            auto writing = repository->removeMember(groupId, item.id, item.playlistId.value_or(QString()));
            co_await std::move(writing);
        }
        // Reached only if the write did not throw; otherwise the tick stays what it was.
        written = true;
    } catch (const std::exception &error) {
        qCWarning(lcAddToGroup) << (adding ? "adding" : "removing") << item.id << (adding ? "to group" : "from group") << groupId
                                << "failed:" << error.what();
    }
    if (!alive)
        co_return;
    // Released after a failure as well, so the user can try the group again.
    m_writing.remove(groupId);
    if (written && m_open) {
        if (adding)
            m_members.insert(groupId);
        else
            m_members.remove(groupId);
    }
    // After a failure the rows are equal and the model sends nothing, but rowsChanged makes
    // readers of `rows` fetch the stored tick again.
    publishRows();
}

void AddToGroupSheetState::createAndAdd()
{
    detail::detachTask(runCreateAndAdd(), "add-to-group new group");
}

QCoro::Task<void> AddToGroupSheetState::runCreateAndAdd()
{
    // m_creating covers the prompt and both writes, so a second call cannot open another prompt
    // meanwhile.
    if (!m_ref || m_creating)
        co_return;
    ProviderContainer &container = m_ref->container();
    // Taken before the prompt, because the state and its m_ref may be gone when the name comes
    // back.
    const std::shared_ptr<MediaGroupsRepository> repository = m_ref->read(mediaGroupsRepositoryProvider);
    const GroupItemRef item = m_item;
    const LifeCheck alive = m_life.check();
    setCreating(true);
    std::optional<QString> name;
    try {
        auto asking = promptGroupName(this, container, sheetKeyText("new_group"));
        name = co_await std::move(asking);
    } catch (const std::exception &error) {
        qCWarning(lcAddToGroup) << "the group name prompt failed:" << error.what();
    }
    // A prompt that threw leaves the name unset and ends like one that gave none: nothing is
    // written and a new attempt is possible.
    if (!name) {
        if (alive)
            setCreating(false);
        co_return;
    }
    std::optional<QString> groupId;
    try {
        auto creating = repository->createGroup(item.kind, *name);
        groupId = co_await std::move(creating);
        auto adding = repository->addMember(sheetMemberOf(*groupId, item));
        co_await std::move(adding);
    } catch (const std::exception &error) {
        qCWarning(lcAddToGroup) << "making group" << *name << "for" << item.id << "failed:" << error.what();
        // Cleared when either write fails, so the sheet does not tick a group the item did not get
        // into.
        groupId.reset();
    }
    if (!alive)
        co_return;
    setCreating(false);
    if (!groupId || !m_open)
        co_return;
    // Records the membership only. The group's row appears once rebuild() has it in m_groups;
    // whichever comes second finds the other in place.
    m_members.insert(*groupId);
    publishRows();
}

void AddToGroupSheetState::markClosed()
{
    // Separate from the life check: a closed sheet may still exist while its writes finish, and
    // they then leave m_members alone.
    m_open = false;
}

void AddToGroupSheetState::setCreating(bool creating)
{
    if (m_creating == creating)
        return;
    m_creating = creating;
    Q_EMIT creatingChanged();
}

} // namespace zv
