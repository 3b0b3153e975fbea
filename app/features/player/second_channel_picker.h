#pragma once

#include "core/reactive/provider.h"
#include "data/models/category.h"
#include "data/models/live_channel.h"
#include "player/playable.h"
#include "state/hidden_content_sets.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class ProviderContainer;

// The channel the viewer picks for the right-hand pane, or none.
QCoro::Task<std::optional<Playable>> pickSecondChannel(QObject *context,
    ProviderContainer &container, Playable left, QList<Playable> channels);

// One entry of the channel sheet's group list. The fixed groups are named by a translation
// key; a category by its own name.
struct ChannelGroup
{
    QString label;
    bool labelIsKey = false;
    QString icon;
    QList<LiveChannel> channels;
};

// The groups of the active playlist: recently watched and favourites (each only when it has
// channels, judged on their own playlists' hidden sets), all channels (always), then each
// category with channels, in the Live lists' order. Every list that fails counts as empty.
QCoro::Task<QList<ChannelGroup>> buildGroups(ProviderContainer &container, QList<LiveChannel> allChannels);
// All channels, then each category in its order that has channels; channels without a
// category are only in the first.
QList<ChannelGroup> groupsFromCategories(const QList<LiveChannel> &channels, const QList<Category> &categories);
// The hidden sets of every playlist under `baseKey`; nothing hidden when they cannot be read.
QCoro::Task<HiddenByPlaylist> hiddenOrNone(ProviderContainer &container, QString baseKey);

// The rows of the channel sheet's list or of its group list, whichever the controller fills.
class SecondChannelRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { labelRole = Qt::UserRole + 1, labelIsKeyRole, iconRole, countRole, onTheLeftRole, selectedRole };

    struct Row
    {
        QString label;
        bool labelIsKey = false;
        QString icon;
        int count = 0;
        bool onTheLeft = false;
        bool selected = false;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(std::vector<Row> rows);
    const Row &at(int row) const { return m_rows[size_t(row)]; }

private:
    std::vector<Row> m_rows;
};

// The channel sheet's state while it is open: the search text, whether the group view shows
// and the selected group. The channel rows are the selected group's channels (all channels
// given when none is selected) whose lower-cased name holds the search text.
class SecondChannelPickerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the second-channel picker")
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString searchHint READ searchHint CONSTANT FINAL)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged FINAL)
    Q_PROPERTY(bool groupView READ groupView NOTIFY groupViewChanged FINAL)
    Q_PROPERTY(bool hasGroups READ hasGroups CONSTANT FINAL)
    Q_PROPERTY(int selectedGroup READ selectedGroup NOTIFY selectedGroupChanged FINAL)
    Q_PROPERTY(QString groupLabel READ groupLabel NOTIFY selectedGroupChanged FINAL)
    Q_PROPERTY(bool groupLabelIsKey READ groupLabelIsKey NOTIFY selectedGroupChanged FINAL)
    Q_PROPERTY(QString groupIcon READ groupIcon NOTIFY selectedGroupChanged FINAL)
    Q_PROPERTY(SecondChannelRows *channelRows READ channelRows CONSTANT FINAL)
    Q_PROPERTY(SecondChannelRows *groupRows READ groupRows CONSTANT FINAL)
public:
    SecondChannelPickerController(QList<LiveChannel> channels, QString playlistName, QList<ChannelGroup> groups,
                                  QString leftTitle, QObject *parent = nullptr);
    ~SecondChannelPickerController() override;

    QString title() const;
    QString searchHint() const;
    const QString &searchText() const { return m_searchText; }
    bool groupView() const { return m_groupView; }
    bool hasGroups() const { return !m_groups.isEmpty(); }
    int selectedGroup() const { return m_selectedGroup; }
    QString groupLabel() const;
    bool groupLabelIsKey() const;
    QString groupIcon() const;
    SecondChannelRows *channelRows() const { return m_channelRows; }
    SecondChannelRows *groupRows() const { return m_groupRows; }

    // The channel of a row of channelRows, or none.
    std::optional<LiveChannel> channelAt(int row) const;
    const QList<ChannelGroup> &groups() const { return m_groups; }
    // The pick, once a row was chosen.
    const std::optional<LiveChannel> &picked() const { return m_picked; }

    // Every change of the search field: trimmed and lower-cased.
    Q_INVOKABLE void setSearch(const QString &input);
    Q_INVOKABLE void showGroups();
    Q_INVOKABLE void showChannels();
    // Selects a group, returns to the channel view and clears the search.
    Q_INVOKABLE void chooseGroup(int index);
    // Ends the sheet with the channel of that row.
    Q_INVOKABLE void pick(int row);

Q_SIGNALS:
    void searchTextChanged();
    void groupViewChanged();
    void selectedGroupChanged();
    // The view empties its search field.
    void searchCleared();
    void closeRequested();

private:
    void refilter();

    QList<LiveChannel> m_channels;
    QString m_playlistName;
    QList<ChannelGroup> m_groups;
    QString m_leftTitle;
    QString m_searchText;
    bool m_groupView = false;
    int m_selectedGroup = -1;
    // Lower-cased names of the shown group's channels, beside them, so a keystroke only matches.
    QList<QString> m_loweredNames;
    // Into the shown group's channels: the rows of channelRows.
    QList<int> m_shown;
    std::optional<LiveChannel> m_picked;
    SecondChannelRows *m_channelRows;
    SecondChannelRows *m_groupRows;
};

// The playlist sheet's rows: the home playlist first.
struct SecondChannelPlaylistRow
{
    QString id;
    QString name;
    bool samePlaylist = false;
};

// What the picker shows over `context`, replaceable in tests. Each sheet completes when it has
// closed.
struct SecondChannelSheets
{
    // The chosen row, or none.
    std::function<QCoro::Task<std::optional<int>>(QObject *context, QList<SecondChannelPlaylistRow> rows)> pickPlaylist;
    // Completes when the sheet over the controller has closed; the pick is the controller's.
    std::function<QCoro::Task<void>(QObject *context, QPointer<SecondChannelPickerController> controller)> pickChannel;
    // Shows the loading dialog; the answer closes it.
    std::function<std::function<void()>(QObject *context, QString text)> showLoading;
};
extern const Provider<SecondChannelSheets> secondChannelSheetsProvider;

// The loading dialog with "multiview_loading_playlist" for `label`, shown while it lives.
class LoadingShown
{
public:
    LoadingShown(QObject *context, ProviderContainer &container, const QString &label);
    ~LoadingShown();
    LoadingShown(const LoadingShown &) = delete;
    LoadingShown &operator=(const LoadingShown &) = delete;

private:
    std::function<void()> m_close;
};

// The dialog over `task`: closed however the task ends, its failure passed on.
template<typename T>
QCoro::Task<T> withLoading(QObject *context, ProviderContainer &container, QString label, QCoro::Task<T> task)
{
    const LoadingShown shown(context, container, label);
    T result = co_await std::move(task);
    co_return result;
}

// A short notice at the foot of the screen.
void toast(QObject *context, ProviderContainer &container, const QString &text);

} // namespace zv
