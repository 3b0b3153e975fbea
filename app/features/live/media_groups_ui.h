#pragma once

#include "core/reactive/provider.h"
#include "data/database/db_rows.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// The user's media groups as screens and flows: the add-to-group sheet, the name prompt,
// create, rename and delete, and the management and members pages. Every screen that offers
// groups (Live, Movies, Series, detail pages, settings, favourites) opens them from here.
// UI thread only.

// An item offered to a media group, built by the caller.
struct GroupItemRef
{
    QString kind; // "channel", "movie" or "series"; also the kind of the groups offered
    QString id;   // stream id of a channel or film, series id of a series
    std::optional<QString> playlistId{};
    QString name;
    std::optional<QString> image{};
    std::optional<QString> year{};
    std::optional<QString> containerExt{};
    std::optional<QString> categoryId{};
    bool isAdult = false;

    bool operator==(const GroupItemRef &) const = default;
};

// The dialogs of the flows below, replaceable so that tests answer them. Each answers when its
// dialog closes; dismissing answers no (none).
struct MediaGroupDialogs
{
    // The name dialog titled `title`, its field starting on `initial`: the field's text as
    // it stands when saved, none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QObject *context, QString title, QString initial)> askName;
    // Whether the user confirmed deleting the named group.
    std::function<QCoro::Task<bool>(QObject *context, QString groupName)> confirmDelete;
    // Whether the user confirmed taking the titled member out of the named group.
    std::function<QCoro::Task<bool>(QObject *context, QString title, QString groupName)> confirmRemoveMember;
};
extern const Provider<MediaGroupDialogs> mediaGroupDialogsProvider;

// A group name is trimmed and at most this long (the prompt's limit).
inline constexpr int mediaGroupNameLimit = 30;

// Completes when the sheet closes.
QCoro::Task<void> openAddToGroupSheet(QObject *context, GroupItemRef item);
// The same, without waiting.
void showAddToGroupSheet(QObject *context, GroupItemRef item);

// The name dialog: the trimmed answer, none when cancelled or blank.
QCoro::Task<std::optional<QString>> promptGroupName(QObject *context, ProviderContainer &container, QString title,
                                                    QString initial = {});
// Asks for a name and creates a group of the kind: its new id, none when no name was given.
QCoro::Task<std::optional<QString>> promptCreateMediaGroup(QObject *context, ProviderContainer &container, QString kind);
// Asks for a new name and stores it: true when the name changed.
QCoro::Task<bool> renameMediaGroup(QObject *context, ProviderContainer &container, MediaGroup group);
// Asks for confirmation and deletes: true when deleted.
QCoro::Task<bool> deleteMediaGroup(QObject *context, ProviderContainer &container, MediaGroup group);
// Asks, then removes one member; a member without a playlist id is left alone.
QCoro::Task<void> confirmRemoveMember(QObject *context, ProviderContainer &container, QString itemId, QString groupId,
                                      QString groupName, QString playlistId, QString title);
// Pushes the management page of a kind's groups; completes when the page is closed.
QCoro::Task<void> openManageMediaGroups(QObject *context, QString kind);

// The translation keys of a kind's page title, explanation and create button.
struct MediaGroupKindTexts
{
    QString title;
    QString how;
    QString create;
};
MediaGroupKindTexts mediaGroupKindTexts(const QString &kind);

} // namespace zv
