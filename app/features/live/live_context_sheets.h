#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/category.h"
#include "data/models/live_channel.h"
#include "features/live/media_groups_ui.h"
#include "state/content_actions/item_actions.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;
class ViewRef;

// The options sheets of a live channel and of a live category. UI thread only.

// Opens the channel's sheet; returns at once.
void showChannelContextMenu(QObject *context, LiveChannel channel);
// Opens the category's sheet; returns at once.
void showLiveCategoryContextMenu(QObject *context, Category category);

// The channel's playlist id when it has one and it is not the active playlist's; none
// otherwise.
std::optional<QString> liveHideOwnLine(const std::optional<QString> &channelPlaylistId, const QString &activePlaylistId);
// Hides a channel in the stored set of a playlist that is not the active one. Empty ids write
// nothing, and neither does an id that is hidden already.
QCoro::Task<void> hideOnOwnLine(ProviderContainer &container, QString playlistId, QString streamId);

// Hides the channel where it belongs: in the active playlist's set when it is of that playlist
// (or of none), else on its own playlist's line. Neither is awaited.
void hideLiveChannel(ProviderContainer &container, const LiveChannel &channel);

// What the sheets hand on once they have closed, replaceable so tests see the calls.
struct LiveContextSheetFollowUps
{
    std::function<void(QObject *context, GroupItemRef item)> addToGroup;
    // A follow-up whose screen does not exist yet, titled by the translation key.
    std::function<void(QObject *context, QString titleKey)> notAvailable;
    std::function<void(QObject *context, LiveChannel channel)> channelGuide;
    std::function<void(QObject *context)> hiddenGroupsSettings;
    std::function<void(QObject *context, QString text, std::chrono::milliseconds shownFor)> notice;
};
extern const Provider<LiveContextSheetFollowUps> liveContextSheetFollowUpsProvider;

// One row of a context sheet.
struct ContextSheetRow
{
    enum class Action { stopRecording, favourite, schedule, addToGroup, share, guide, hide, hideCategory, manageHidden };

    Action action = Action::hide;
    QString icon;
    // "" for the row's text colour, "accent" or "danger".
    QString iconColor;
    // The translation key of the text, and what follows it after " · " (a recording's title).
    QString textKey;
    QString detail;
    QString subtitleKey;
    bool enabled = true;
    // The recording a stop row stops.
    std::optional<ActiveRecording> recording{};

    bool operator==(const ContextSheetRow &) const = default;
};

// The channel sheet's rows below its title, in order.
QList<ContextSheetRow> channelSheetRows(const LiveChannel &channel, const QList<ActiveRecording> &recordings, bool favourite,
                                        bool canRecord);
// The category sheet's rows below its title.
QList<ContextSheetRow> categorySheetRows();

// The channel as a media group item; adult when the channel says so, its category is among
// the active playlist's adult ones, or its name carries an adult tag.
GroupItemRef channelGroupItem(ProviderContainer &container, const LiveChannel &channel);
// The favourite the channel's favourite row adds or removes.
FavouriteToggle channelFavouriteToggle(const LiveChannel &channel);
// The notice after hiding a category: "Group hidden · <name>".
QString liveCategoryHiddenNotice(const QString &categoryName);

// The sheets' common part: the rows as QML reads them, the caller's context for the
// follow-ups and the one close request.
class ContextSheetStateBase : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ANONYMOUS

    // Where follow-ups show their pages and sheets; the root navigator's window when none.
    Q_PROPERTY(QObject *context READ context WRITE setContext NOTIFY contextChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY rowsChanged FINAL)
    // One map per row: {action, key, icon, iconColor, text, subtitle, enabled}; the key stays
    // the same for a row across rebuilds.
    Q_PROPERTY(QVariantList rows READ rowsVariant NOTIFY rowsChanged FINAL)
    // The row that takes the focus when the sheet opens.
    Q_PROPERTY(int focusRow READ focusRow NOTIFY rowsChanged FINAL)

public:
    ~ContextSheetStateBase() override;

    QObject *context() const { return m_context; }
    void setContext(QObject *context);
    virtual QString title() const { return {}; }
    const QList<ContextSheetRow> &rows() const { return m_rows; }
    QVariantList rowsVariant() const;
    virtual int focusRow() const { return 0; }
    bool closing() const { return m_closing; }

    // Runs the row's action; ignored for a disabled row and once a row has run.
    Q_INVOKABLE void activate(int row);
    // The row with the key now; -1 when it went.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    static QString rowKey(const ContextSheetRow &row);
    // The whole action of a row; completes once the sheet's part is done (follow-ups run on).
    virtual QCoro::Task<void> run(int row);

Q_SIGNALS:
    void contextChanged();
    void rowsChanged();
    // The sheet should close now; emitted once.
    void closeRequested();

protected:
    explicit ContextSheetStateBase(QObject *parent = nullptr);

    void setRows(QList<ContextSheetRow> rows);
    // Whether the row may run; when it may, and `close` says so, the sheet is asked to close.
    bool takeRow(int row, bool close);
    void requestClose();
    LiveContextSheetFollowUps followUps() const;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;

private:
    QList<ContextSheetRow> m_rows;
    QPointer<QObject> m_context;
    bool m_taken = false;
    bool m_closing = false;
};

// The channel sheet: stop a running recording, favourite, schedule, add to a group, share,
// the channel's guide, hide. Rebuilt while open as the favourite state, the running recordings
// or the recorder's availability change.
class ChannelContextSheetState : public zv::ContextSheetStateBase
{
    Q_OBJECT
    QML_ELEMENT

    // The opaque channel value views hold.
    Q_PROPERTY(QVariant channel READ channelVariant WRITE setChannelVariant NOTIFY channelChanged FINAL)

public:
    explicit ChannelContextSheetState(QObject *parent = nullptr);
    ~ChannelContextSheetState() override;

    QVariant channelVariant() const;
    void setChannelVariant(const QVariant &value);
    void setChannel(const LiveChannel &channel);
    const std::optional<LiveChannel> &channel() const { return m_channel; }

    QString title() const override;
    int focusRow() const override;

    QCoro::Task<void> run(int row) override;

Q_SIGNALS:
    void channelChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();

    std::optional<LiveChannel> m_channel;
};

// The category sheet: hide the category in the active playlist's set, or manage hidden ones.
class CategoryContextSheetState : public zv::ContextSheetStateBase
{
    Q_OBJECT
    QML_ELEMENT

    // The opaque category value views hold.
    Q_PROPERTY(QVariant category READ categoryVariant WRITE setCategoryVariant NOTIFY categoryChanged FINAL)

public:
    explicit CategoryContextSheetState(QObject *parent = nullptr);
    ~CategoryContextSheetState() override;

    QVariant categoryVariant() const;
    void setCategoryVariant(const QVariant &value);
    void setCategory(const Category &category);

    QString title() const override;

    QCoro::Task<void> run(int row) override;

Q_SIGNALS:
    void categoryChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::optional<Category> m_category;
};

} // namespace zv
