#pragma once

#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "features/live/live_routes.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// The user's media groups as screens and flows: the add-to-group sheet, the name prompt,
// create, rename and delete, and the management and members pages. Other features open them
// through live_routes.h. UI thread only.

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

// The name dialog: the trimmed answer, none when cancelled or blank.
QCoro::Task<std::optional<QString>> promptGroupName(QObject *context, ProviderContainer &container, QString title,
                                                    QString initial = {});
// Asks for a new name and stores it: true when the name changed.
QCoro::Task<bool> renameMediaGroup(QObject *context, ProviderContainer &container, MediaGroup group);
// Asks for confirmation and deletes: true when deleted.
QCoro::Task<bool> deleteMediaGroup(QObject *context, ProviderContainer &container, MediaGroup group);
// Asks, then removes one member; a member without a playlist id is left alone.
QCoro::Task<void> confirmRemoveMember(QObject *context, ProviderContainer &container, QString itemId, QString groupId,
                                      QString groupName, QString playlistId, QString title);

// The translation keys of a kind's page title, explanation and create button.
struct MediaGroupKindTexts
{
    QString title;
    QString how;
    QString create;
};
MediaGroupKindTexts mediaGroupKindTexts(const QString &kind);

} // namespace zv
