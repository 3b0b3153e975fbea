/*
 * Lets the viewer choose a second channel to go with the one on the left, and yields it as a
 * Playable, or nothing when the pick is dropped. pickSecondChannel runs the steps in order: choose
 * a playlist if there are several, load its channels and groups, show the channel sheet, then turn
 * the choice into an existing zap entry or a newly built stream. The popups are reached through
 * secondChannelSheetsProvider, and the channel sheet leaves its answer in a
 * SecondChannelPickerController. Since the screen or the container can go away during a wait,
 * PickLife is asked before the pick carries on.
 */
#include "features/player/second_channel_picker.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/text/stream_url_builder.h"
#include "state/favourites/favourite_channels.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/other_playlist_catalogue.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcSecondChannel, "zv.player.second_channel")

using namespace std::chrono_literals;

constexpr auto kToastTime = 4s;

QString pickerText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// Whether the pick is still wanted: the screen that asked is there and the scope is alive.
struct PickLife
{
    QPointer<QObject> screen;
    bool fromScreen = false;
    QPointer<ProviderContainer> scope;

    // A null screen has two meanings: none was given, or the one given has been destroyed.
    // fromScreen tells them apart, so a pick started without a screen is not taken for an
    // abandoned one. The container can also be disposed while the object still exists, hence both
    // tests on scope.
    bool gone() const { return !scope || scope->isDisposed() || (fromScreen && !screen); }
};

std::optional<Playlist> playlistById(const QList<Playlist> &playlists, const QString &id)
{
    for (const Playlist &playlist : playlists)
        if (playlist.id == id)
            return playlist;
    return std::nullopt;
}

// What the channel sheet offers.
struct PickerLists
{
    QList<LiveChannel> channels;
    QList<ChannelGroup> groups;
};

QCoro::Task<QList<LiveChannel>> activeChannelsOrNone(ProviderContainer &container)
{
    // A failed read becomes an empty list, which pickSecondChannel answers with the same notice as
    // a playlist without channels.
    try {
        auto reading = container.read(liveChannelsProvider(QString()).future());
        co_return co_await std::move(reading);
    } catch (...) {
        qCDebug(lcSecondChannel).noquote() << "all channels unreadable:" << describeError(std::current_exception());
        co_return QList<LiveChannel>{};
    }
}

QCoro::Task<OtherPlaylistCatalogue> otherCatalogueOrNone(ProviderContainer &container, QString playlistId)
{
    try {
        auto reading = container.read(otherPlaylistCatalogueProvider(playlistId).future());
        co_return co_await std::move(reading);
    } catch (...) {
        co_return OtherPlaylistCatalogue{};
    }
}

// An empty optional means that the pick was abandoned and ends it silently, while empty lists mean
// that nothing can be offered and lead to a notice. The adult filter runs first and the viewer's
// hidden channels and categories are taken out of its result, so the groups are built only from
// channels that passed both.
QCoro::Task<std::optional<PickerLists>> otherPlaylistLists(QObject *context, ProviderContainer &container, PickLife life,
                                                           Playlist playlist)
{
    auto fetching = withLoading(context, container, playlist.name, otherCatalogueOrNone(container, playlist.id));
    const OtherPlaylistCatalogue fetched = co_await std::move(fetching);
    if (life.gone())
        co_return std::nullopt;

    const AdultVisibility visibility = container.read(adultVisibilityProvider);
    const OtherPlaylistCatalogue safe =
        adultSafeOtherCatalogue(fetched.channels, fetched.categories, visibility, container.read(adultStrictProvider));
    // Categories that failed to load hide everything while adult content is hidden; the next
    // pick asks the panel again rather than keep offering nothing.
    if (visibility == AdultVisibility::hidden && !fetched.channels.isEmpty() && fetched.categories.isEmpty())
        container.invalidate(otherPlaylistCatalogueProvider(playlist.id));

    auto channelsHidden = hiddenOrNone(container, hiddenChannelsKey);
    const HiddenByPlaylist hiddenChannels = co_await std::move(channelsHidden);
    auto categoriesHidden = hiddenOrNone(container, hiddenLiveCategoriesKey);
    const HiddenByPlaylist hiddenCategories = co_await std::move(categoriesHidden);
    if (life.gone())
        co_return std::nullopt;
    const OtherPlaylistCatalogue shown =
        hiddenSafeOtherCatalogue(safe.channels, safe.categories, playlist.id, hiddenCategories, hiddenChannels);
    co_return PickerLists{shown.channels, groupsFromCategories(shown.channels, shown.categories)};
}

QCoro::Task<std::optional<XtreamConfig>> reachableLogin(ProviderContainer &container, Playlist playlist)
{
    auto resolving = container.read(playlistRepositoryProvider)->resolveReachableXtreamConfig(playlist);
    co_return co_await std::move(resolving);
}

// A zap entry of the same channel on the same line: a stream id alone can name two lines'
// channels.
std::optional<Playable> zapEntryFor(const QList<Playable> &channels, const LiveChannel &picked, const QString &ownPlaylist,
                                    const QString &homePlaylist)
{
    for (const Playable &entry : channels) {
        // An entry without a playlist counts as one of the home playlist. With home A, an unmarked
        // entry for stream 12 matches a pick of 12 on A, but not a pick of 12 on B.
        const QString entryPlaylist = entry.playlistId.value_or(QString()).isEmpty() ? homePlaylist : *entry.playlistId;
        if (entry.contentId == picked.streamId() && entryPlaylist == ownPlaylist)
            return entry;
    }
    return std::nullopt;
}

const QUrl kPlaylistSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/SecondChannelPlaylistSheet.qml"));
const QUrl kChannelSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/SecondChannelPickerSheet.qml"));
const QUrl kLoadingDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/SecondChannelLoadingDialog.qml"));

QCoro::Task<std::optional<int>> pickSecondPlaylistInSheet(QObject *context, QList<SecondChannelPlaylistRow> rows)
{
    QVariantList shown;
    for (const SecondChannelPlaylistRow &row : rows)
        shown.append(QVariantMap{{QStringLiteral("name"), row.name}, {QStringLiteral("samePlaylist"), row.samePlaylist}});
    // The sheet gets a bare pointer to this object, so it has to outlive the wait; the coroutine's
    // frame holds it until the answer has been read.
    auto choice = std::make_unique<PopupChoice>();
    QVariantMap properties{{QStringLiteral("rows"), shown}, {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice.get())}};
    auto asking = askPopup(context, kPlaylistSheetUrl, withRootNavigator(std::move(properties)));
    const bool chose = co_await std::move(asking);
    // Closing the sheet without choosing a row ends here. Otherwise the value is the row's
    // position in the list passed in, not a playlist id.
    if (!chose || !choice->value().isValid())
        co_return std::nullopt;
    co_return choice->value().toInt();
}

// Returns no channel of its own: the caller reads the controller's picked() once the sheet has
// closed.
QCoro::Task<void> pickSecondChannelInSheet(QObject *context, QPointer<SecondChannelPickerController> controller)
{
    auto asking = askPopup(context, kChannelSheetUrl,
                           withRootNavigator({{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.data())}}));
    co_await std::move(asking);
}

// Opens the dialog and hands back the function that closes it. Without a window or a dialog that
// function is empty, so it must be tested before it is called.
std::function<void()> showSecondChannelLoading(QObject *context, QString text)
{
    const PopupStage stage = popupStageFor(context);
    if (!stage.window)
        return {};
    const QPointer<QObject> dialog = makePopup(stage, kLoadingDialogUrl, {{QStringLiteral("text"), text}});
    if (!dialog)
        return {};
    QMetaObject::invokeMethod(dialog, "open");
    // The dialog may be destroyed before the loading ends. The guarded pointer is then null and
    // closing does nothing.
    return [dialog] {
        if (!dialog)
            return;
        QMetaObject::invokeMethod(dialog, "close");
        dialog->deleteLater();
    };
}

} // namespace

// pickSecondChannel and LoadingShown take their popups from here instead of calling the functions
// above, so the flow itself depends only on the three signatures.
const Provider<SecondChannelSheets> secondChannelSheetsProvider =
    Provider<SecondChannelSheets>([](Ref &) {
        return SecondChannelSheets{&pickSecondPlaylistInSheet, &pickSecondChannelInSheet, &showSecondChannelLoading};
    }).named("secondChannelSheetsProvider");

// ---- the groups ----

QCoro::Task<HiddenByPlaylist> hiddenOrNone(ProviderContainer &container, QString baseKey)
{
    return hiddenByPlaylistOrNone(container.read(hiddenByPlaylistProvider(baseKey).future()));
}

// Builds the groups in the order the sheet lists them: recently watched, favourites, all channels,
// then one per category. Empty groups are left out except all channels, which is added in any case
// and holds the list exactly as passed in. A source that fails costs only its own group.
QCoro::Task<QList<ChannelGroup>> buildGroups(ProviderContainer &container, QList<LiveChannel> allChannels)
{
    // The reference cannot tell whether the container still exists after a wait; this pointer can.
    const QPointer<ProviderContainer> scope(&container);
    const std::optional<Playlist> active = container.read(activePlaylistProvider).valueOr(std::nullopt);
    const QString activeId = active ? active->id : QString();
    auto channelsHidden = hiddenOrNone(container, hiddenChannelsKey);
    const HiddenByPlaylist hiddenChannels = co_await std::move(channelsHidden);
    auto categoriesHidden = hiddenOrNone(container, hiddenLiveCategoriesKey);
    const HiddenByPlaylist hiddenCategories = co_await std::move(categoriesHidden);
    if (!scope || scope->isDisposed())
        co_return QList<ChannelGroup>{};

    QList<ChannelGroup> groups;
    // Entries of this list can belong to other playlists, so the hidden sets are applied with the
    // active playlist's id at hand.
    const QList<LiveChannel> recent = dropHiddenOnOwnLine(container.read(recentlyWatchedChannelsProvider).valueOr({}), activeId,
                                                          hiddenCategories, hiddenChannels);
    if (!recent.isEmpty())
        groups.append({QStringLiteral("recently_watched"), true, QStringLiteral("history"), recent});

    QList<LiveChannel> favourites;
    // Favourites that cannot be read stay empty, and the group is then skipped like one without
    // members.
    try {
        auto reading = container.read(favouriteChannelsProvider.future());
        favourites = co_await std::move(reading);
    } catch (...) {
        qCDebug(lcSecondChannel).noquote() << "favourites unreadable:" << describeError(std::current_exception());
    }
    if (!scope || scope->isDisposed())
        co_return QList<ChannelGroup>{};
    favourites = dropHiddenOnOwnLine(favourites, activeId, hiddenCategories, hiddenChannels);
    if (!favourites.isEmpty())
        groups.append({QStringLiteral("favourites"), true, QStringLiteral("favorite"), favourites});

    groups.append({QStringLiteral("all_channels"), true, QStringLiteral("list"), allChannels});

    QList<Category> categories;
    // Without categories the loop below has nothing to do, and the groups gathered so far are
    // still returned.
    try {
        auto reading = container.read(liveCategoriesProvider.future());
        categories = co_await std::move(reading);
    } catch (...) {
    }
    for (const Category &category : categories) {
        // The categories are read one after another, and each read can suspend, so the container
        // is checked again on every pass.
        if (!scope || scope->isDisposed())
            co_return QList<ChannelGroup>{};
        QList<LiveChannel> members;
        try {
            auto reading = scope->read(liveChannelsProvider(category.categoryId()).future());
            members = co_await std::move(reading);
        } catch (...) {
            // Only this category is dropped; the remaining ones are still read.
            continue;
        }
        if (!members.isEmpty())
            groups.append({category.categoryName(), false, QStringLiteral("folder"), members});
    }
    co_return groups;
}

// Sorts the channels into categories in one pass, then walks the categories so that their order
// decides the order of the groups. Channels keep their relative order. Given A in category 1, B in
// none and C in 1, with categories 1 and 2, the result is all channels with A, B, C and category 1
// with A, C. Category 2 is empty and left out, and B is found only under all channels.
QList<ChannelGroup> groupsFromCategories(const QList<LiveChannel> &channels, const QList<Category> &categories)
{
    QHash<QString, QList<LiveChannel>> byCategory;
    for (const LiveChannel &channel : channels)
        if (channel.categoryId())
            byCategory[*channel.categoryId()].append(channel);
    QList<ChannelGroup> groups{{QStringLiteral("all_channels"), true, QStringLiteral("list"), channels}};
    for (const Category &category : categories) {
        const auto found = byCategory.constFind(category.categoryId());
        if (found != byCategory.constEnd() && !found->isEmpty())
            groups.append({category.categoryName(), false, QStringLiteral("folder"), *found});
    }
    return groups;
}

// ---- the sheet's rows ----

int SecondChannelRows::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SecondChannelRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case labelRole:
        return row.label;
    case labelIsKeyRole:
        return row.labelIsKey;
    case iconRole:
        return row.icon;
    case countRole:
        return row.count;
    case onTheLeftRole:
        return row.onTheLeft;
    case selectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> SecondChannelRows::roleNames() const
{
    // QML delegates reach the values by these names, so a change here has to be made in the sheet
    // as well.
    return {{labelRole, "label"}, {labelIsKeyRole, "labelIsKey"}, {iconRole, "icon"},
            {countRole, "count"}, {onTheLeftRole, "onTheLeft"},   {selectedRole, "selected"}};
}

void SecondChannelRows::reset(std::vector<Row> rows)
{
    // The rows may change only between these two calls, as attached views discard what they know
    // about the old ones in response.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// ---- the channel sheet's state ----

SecondChannelPickerController::SecondChannelPickerController(QList<LiveChannel> channels, QString playlistName,
                                                             QList<ChannelGroup> groups, QString leftTitle, QObject *parent)
    : QObject(parent)
    , m_channels(std::move(channels))
    , m_playlistName(std::move(playlistName))
    , m_groups(std::move(groups))
    , m_leftTitle(std::move(leftTitle))
    , m_selectedGroup(m_groups.isEmpty() ? -1 : 0)
    , m_channelRows(new SecondChannelRows(this))
    , m_groupRows(new SecondChannelRows(this))
{
    // Fills the channel rows before a sheet can bind to them. The first group is selected at the
    // start; -1 stands for having no groups, and the getters and the filter then fall back to
    // m_channels under the all-channels label.
    refilter();
}

SecondChannelPickerController::~SecondChannelPickerController() = default;

QString SecondChannelPickerController::title() const
{
    // Counts the playlist's whole channel list, so neither a search nor another group changes the
    // title.
    return QStringLiteral("%1 — %2 channels").arg(m_playlistName).arg(m_channels.size());
}

QString SecondChannelPickerController::searchHint() const
{
    return QStringLiteral("Search %1").arg(m_playlistName);
}

QString SecondChannelPickerController::groupLabel() const
{
    return m_selectedGroup >= 0 ? m_groups[m_selectedGroup].label : QStringLiteral("all_channels");
}

bool SecondChannelPickerController::groupLabelIsKey() const
{
    return m_selectedGroup >= 0 ? m_groups[m_selectedGroup].labelIsKey : true;
}

QString SecondChannelPickerController::groupIcon() const
{
    return m_selectedGroup >= 0 ? m_groups[m_selectedGroup].icon : QStringLiteral("list");
}

// Translates a visible row into a channel through m_shown, which holds positions in the selected
// group. For News, Sport and New Films a search for "new" leaves m_shown as 0 and 2, so row 1
// gives New Films. A row outside the visible ones gives nothing.
std::optional<LiveChannel> SecondChannelPickerController::channelAt(int row) const
{
    if (row < 0 || row >= m_shown.size())
        return std::nullopt;
    const QList<LiveChannel> &source = m_selectedGroup >= 0 ? m_groups[m_selectedGroup].channels : m_channels;
    return source[m_shown[row]];
}

void SecondChannelPickerController::setSearch(const QString &input)
{
    const QString text = input.trimmed().toLower();
    // The comparison uses the trimmed, lower-case text, so typing a space after a word does not
    // rebuild the rows.
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    refilter();
}

void SecondChannelPickerController::showGroups()
{
    if (m_groupView || m_groups.isEmpty())
        return;
    // The rows are built afresh at each opening because the selected mark is a copy, which a later
    // choice of group would leave outdated.
    std::vector<SecondChannelRows::Row> rows;
    rows.reserve(size_t(m_groups.size()));
    for (int i = 0; i < m_groups.size(); ++i) {
        const ChannelGroup &group = m_groups[i];
        rows.push_back({group.label, group.labelIsKey, group.icon, int(group.channels.size()), false, i == m_selectedGroup});
    }
    m_groupRows->reset(std::move(rows));
    m_groupView = true;
    Q_EMIT groupViewChanged();
}

void SecondChannelPickerController::showChannels()
{
    if (!m_groupView)
        return;
    m_groupView = false;
    Q_EMIT groupViewChanged();
}

void SecondChannelPickerController::chooseGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    const bool moved = index != m_selectedGroup;
    m_selectedGroup = index;
    // refilter() recognises stale names only by their number. Two groups of 20 channels each would
    // look alike, and the search would then run on the names of the previous group.
    m_loweredNames.clear();
    if (moved)
        Q_EMIT selectedGroupChanged();
    // Emptied before refilter() below, so the new group appears in full.
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    // Sent even if m_searchText was already empty: input of nothing but spaces is trimmed away and
    // never stored, though it was typed.
    Q_EMIT searchCleared();
    refilter();
    // Choosing the group already selected also ends here, so it works as a way back to the
    // channels.
    showChannels();
}

void SecondChannelPickerController::pick(int row)
{
    // The first valid choice stands, and a second tap while the sheet is closing changes nothing.
    // A row that matches no channel leaves m_picked empty and the sheet open.
    if (m_picked)
        return;
    m_picked = channelAt(row);
    if (m_picked)
        Q_EMIT closeRequested();
}

void SecondChannelPickerController::refilter()
{
    const QList<LiveChannel> &source = m_selectedGroup >= 0 ? m_groups[m_selectedGroup].channels : m_channels;
    // Lower-casing is done once per group and reused for each change of the search text.
    // m_loweredNames runs parallel to source, so position i means the same channel in both.
    if (m_loweredNames.size() != source.size()) {
        m_loweredNames.clear();
        m_loweredNames.reserve(source.size());
        for (const LiveChannel &channel : source)
            m_loweredNames.append(channel.name().toLower());
    }
    // m_shown and the rows are filled together, one entry each per match; channelAt() relies on
    // that to find the channel behind a row.
    m_shown.clear();
    std::vector<SecondChannelRows::Row> rows;
    for (int i = 0; i < source.size(); ++i) {
        if (!m_searchText.isEmpty() && !m_loweredNames[i].contains(m_searchText))
            continue;
        m_shown.append(i);
        const QString &name = source[i].name();
        rows.push_back({name, false, QStringLiteral("live_tv"), 0, name == m_leftTitle, false});
    }
    m_channelRows->reset(std::move(rows));
}

// ---- dialogs and notices ----

LoadingShown::LoadingShown(QObject *context, ProviderContainer &container, const QString &label)
{
    QString shown = pickerText("multiview_loading_playlist");
    // The placeholder is %s, which QString::arg() does not fill, so it is replaced by hand. A
    // translation without it is shown unchanged.
    const qsizetype at = shown.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        shown.replace(at, 2, label);
    // Both the function and what it returns may be empty, and in either case m_close stays empty
    // too.
    if (const auto &show = container.read(secondChannelSheetsProvider).showLoading)
        m_close = show(context, shown);
}

// Ties the dialog to this object's lifetime, so it is closed as well when the work it covers ends
// in an exception.
LoadingShown::~LoadingShown()
{
    if (m_close)
        m_close();
}

void toast(QObject *context, ProviderContainer &container, const QString &text)
{
    if (const PlayerSnack &snack = container.read(playerSnackProvider))
        snack(context, text, kToastTime);
}

// ---- the pick ----

QCoro::Task<std::optional<Playable>> pickSecondChannel(QObject *context,
    ProviderContainer &container, Playable left, QList<Playable> channels)
{
    // Taken before the first wait, while the screen and the container are known to exist.
    const PickLife life{context, context != nullptr, &container};
    const SecondChannelSheets sheets = container.read(secondChannelSheetsProvider);

    const QList<Playlist> playlists = container.read(playlistsProvider).valueOr({});
    if (playlists.isEmpty())
        co_return std::nullopt;
    const QString leftPlaylist = left.playlistId.value_or(QString());
    // Home is the playlist of the left channel. If that channel names none, or one no longer in
    // the list, the first playlist stands in.
    const Playlist home = playlistById(playlists, leftPlaylist).value_or(playlists.first());

    Playlist chosen = home;
    if (playlists.size() > 1) {
        // rows and order are filled in step so that the answered row can be used as an index into
        // order. With playlists A, B and C and the left channel on B, both hold B, A, C, and row 1
        // means A.
        QList<SecondChannelPlaylistRow> rows{{home.id, home.name, true}};
        QList<Playlist> order{home};
        for (const Playlist &playlist : playlists) {
            if (playlist.id == home.id)
                continue;
            rows.append({playlist.id, playlist.name, false});
            order.append(playlist);
        }
        auto asking = sheets.pickPlaylist(context, rows);
        const std::optional<int> row = co_await std::move(asking);
        // Dismissing the sheet and an answer outside the rows both end the pick without a notice.
        if (life.gone() || !row || *row < 0 || *row >= order.size())
            co_return std::nullopt;
        chosen = order[*row];
    }
    const bool samePlaylist = chosen.id == home.id;

    PickerLists lists;
    if (samePlaylist) {
        auto reading = activeChannelsOrNone(container);
        lists.channels = co_await std::move(reading);
        if (life.gone())
            co_return std::nullopt;
        auto grouping = buildGroups(container, lists.channels);
        lists.groups = co_await std::move(grouping);
    } else {
        auto loading = otherPlaylistLists(context, container, life, chosen);
        const std::optional<PickerLists> loaded = co_await std::move(loading);
        if (!loaded)
            co_return std::nullopt;
        lists = *loaded;
    }
    if (life.gone())
        co_return std::nullopt;
    if (lists.channels.isEmpty()) {
        toast(context, container, pickerText("no_channels_match"));
        co_return std::nullopt;
    }

    // Owned here while the sheet is open; the sheet receives only a guarded pointer. The choice is
    // copied out before the controller is given up for deletion.
    auto controller = std::make_unique<SecondChannelPickerController>(lists.channels, chosen.name, lists.groups, left.title);
    auto showing = sheets.pickChannel(context, QPointer<SecondChannelPickerController>(controller.get()));
    co_await std::move(showing);
    const std::optional<LiveChannel> picked = controller->picked();
    // The sheet may still bind to it on this turn.
    controller.release()->deleteLater();
    if (life.gone() || !picked)
        co_return std::nullopt;

    // A channel plays on its own line: recents and favourites carry other playlists' channels.
    const QString ownPlaylist = picked->playlistId().value_or(QString()).isEmpty() ? chosen.id : *picked->playlistId();
    // An entry already in the zap list is returned as it is, with no login to resolve and no URL
    // to build. Picks from another playlist skip this search.
    if (samePlaylist) {
        if (std::optional<Playable> entry = zapEntryFor(channels, *picked, ownPlaylist, home.id))
            co_return entry;
    }
    // The playlists are read again because they may have changed while the sheets were open; the
    // earlier list serves if no value is available. An owner that has since been removed ends the
    // pick.
    const std::optional<Playlist> owner = playlistById(container.read(playlistsProvider).valueOr(playlists), ownPlaylist);
    if (!owner)
        co_return std::nullopt;
    std::optional<XtreamConfig> login;
    try {
        auto resolving = withLoading(context, container, chosen.name, reachableLogin(container, *owner));
        login = co_await std::move(resolving);
    } catch (...) {
        qCDebug(lcSecondChannel).noquote() << "login unresolved:" << describeError(std::current_exception());
    }
    // A failed or missing login ends the pick without a notice; a failure is only logged.
    if (!login || life.gone())
        co_return std::nullopt;

    Playable second;
    // The login and the playlist id both belong to the channel's owner, which can differ from the
    // playlist chosen in the sheet when the pick came from recents or favourites.
    second.url = StreamUrlBuilder::live({login->base, login->username, login->password}, picked->streamId());
    second.title = picked->name();
    second.kind = PlayKind::live;
    second.contentId = picked->streamId();
    second.playlistId = ownPlaylist;
    co_return second;
}

} // namespace zv
