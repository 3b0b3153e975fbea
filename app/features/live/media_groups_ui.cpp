/*
 * Carries out what a user does with a media group: create, rename, delete, take a member out, or
 * open the management page. A flow asks through a dialog, stops without writing when the answer is
 * no, and otherwise writes through the groups repository. Deleting a group, or renaming it by more
 * than letter case, also withdraws the old name from the other devices in a detached task. The
 * flows read their repositories and dialogs from the container before they wait for an answer and
 * do not touch the container afterwards; a new step should keep to that.
 */
#include "features/live/media_groups_ui.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "data/repositories/media_groups_repository.h"
#include "features/live/live_preview_pane.h"
#include "state/live/media_groups_state.h"
#include "state/maker_service.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QUrl>

#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcMediaGroupsUi, "zv.live.media_groups")

const QUrl kGroupNamePromptUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/GroupNamePrompt.qml"));
const QUrl kGroupDeleteDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/GroupDeleteDialog.qml"));
const QUrl kGroupRemoveMemberDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PreviewLeaveGroupDialog.qml"));
const QUrl kGroupsManageScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MediaGroupsManageScreen.qml"));

// The language is read at the moment of the call, so a dialog title made here keeps its wording
// even if the language changes while the dialog is open.
QString groupsText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

QCoro::Task<std::optional<QString>> groupsAskName(QObject *context, QString title, QString initial)
{
    // The popup gets this object as a bare pointer and leaves the typed name in it. `owned` sits
    // in the coroutine frame, so the object outlasts the wait, can be read after it, and is freed
    // on the cancelled path too.
    auto *choice = new PopupChoice;
    std::unique_ptr<PopupChoice> owned(choice);
    auto asking = askPopup(context, kGroupNamePromptUrl,
                           withRootNavigator({{QStringLiteral("title"), title},
                                              {QStringLiteral("initial"), initial},
                                              {QStringLiteral("maxLength"), mediaGroupNameLimit},
                                              {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice)}}));
    const bool saved = co_await std::move(asking);
    // An unset value counts as a cancel. An empty string is a valid value and passes here;
    // promptGroupName() turns it into none.
    if (!saved || !choice->value().isValid())
        co_return std::nullopt;
    co_return choice->value().toString();
}

QCoro::Task<bool> groupsConfirmDelete(QObject *context, QString groupName)
{
    auto asking = askPopup(context, kGroupDeleteDialogUrl, withRootNavigator({{QStringLiteral("groupName"), groupName}}));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> groupsConfirmRemoveMember(QObject *context, QString title, QString groupName)
{
    // The dialog's property is named for channels, but it takes the title of any member, a film or
    // a series as well.
    auto asking = askPopup(context, kGroupRemoveMemberDialogUrl,
                           withRootNavigator({{QStringLiteral("channelName"), title},
                                              {QStringLiteral("groupName"), groupName}}));
    co_return co_await std::move(asking);
}

// The parameters are values because the task outlives its caller: the frame keeps the repository
// and both strings until the call ends. Without a repository there is nothing to publish to.
QCoro::Task<void> groupsPublishRemoval(std::shared_ptr<ZelvonetRepository> service, QString kind, QString name)
{
    if (!service)
        co_return;
    // The entry carries the group's name as its content id, not the local row id. Deleting the
    // movie group "Friday" sends content_type "movie" with content_id "Friday".
    const QList<Tombstone> entries{{{{QStringLiteral("content_type"), kind}, {QStringLiteral("content_id"), name}}}};
    try {
        auto publishing = service->syncRemove(QStringLiteral("group"), entries);
        co_await std::move(publishing);
    } catch (const std::exception &error) {
        // The other devices catch up on their next sync; the user is not told.
        qCDebug(lcMediaGroupsUi) << "publishing a group removal failed:" << error.what();
    }
}

// Other devices match groups by name, so the old name is withdrawn there. The call starts at
// once and is not waited for.
void groupsStartPublishing(std::shared_ptr<ZelvonetRepository> service, const QString &kind, const QString &name)
{
    detail::detachTask(groupsPublishRemoval(std::move(service), kind, name), "group removal publication");
}

} // namespace

const Provider<MediaGroupDialogs> mediaGroupDialogsProvider =
    Provider<MediaGroupDialogs>([](Ref &) {
        // The initialiser goes by position: name prompt, delete question, member question, as the
        // struct declares them.
        return MediaGroupDialogs{&groupsAskName, &groupsConfirmDelete, &groupsConfirmRemoveMember};
    }).named("mediaGroupDialogsProvider");

QCoro::Task<std::optional<QString>> promptGroupName(QObject *context, ProviderContainer &container, QString title,
                                                    QString initial)
{
    const MediaGroupDialogs dialogs = container.read(mediaGroupDialogsProvider);
    auto asking = dialogs.askName(context, std::move(title), std::move(initial));
    // Cancelled and blank answers meet here: none becomes an empty string, and a name of spaces
    // trims to one, so both give none. "  Kids " gives "Kids".
    const QString name = (co_await std::move(asking)).value_or(QString()).trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    co_return name;
}

QCoro::Task<std::optional<QString>> promptCreateMediaGroup(QObject *context, ProviderContainer &container, QString kind)
{
    const std::shared_ptr<MediaGroupsRepository> groups = container.read(mediaGroupsRepositoryProvider);
    auto asking = promptGroupName(context, container, groupsText("new_group"));
    const std::optional<QString> name = co_await std::move(asking);
    if (!name)
        co_return std::nullopt;
    // The kind is passed on unchecked, and the caller receives what the repository answers for the
    // new group.
    auto creating = groups->createGroup(kind, *name);
    co_return co_await std::move(creating);
}

QCoro::Task<bool> renameMediaGroup(QObject *context, ProviderContainer &container, MediaGroup group)
{
    const std::shared_ptr<MediaGroupsRepository> groups = container.read(mediaGroupsRepositoryProvider);
    std::shared_ptr<ZelvonetRepository> service = container.read(zelvonetRepositoryProvider);
    auto asking = promptGroupName(context, container, groupsText("rename"), group.name);
    const std::optional<QString> name = co_await std::move(asking);
    // The comparison is exact, so an unchanged name writes nothing, while "Kids" to "kids" still
    // goes on to be stored.
    if (!name || *name == group.name)
        co_return false;
    auto renaming = groups->rename(group.id, *name);
    // The local rename completes before the old name is withdrawn. If it throws, the flow ends
    // here and the other devices keep the name. "Kids" to "Family" then withdraws "Kids"; "Kids"
    // to "kids" withdraws nothing.
    co_await std::move(renaming);
    // A change of letter case alone names the same group on every device.
    if (name->toLower() != group.name.trimmed().toLower())
        groupsStartPublishing(std::move(service), group.contentType, group.name);
    co_return true;
}

QCoro::Task<bool> deleteMediaGroup(QObject *context, ProviderContainer &container, MediaGroup group)
{
    const MediaGroupDialogs dialogs = container.read(mediaGroupDialogsProvider);
    const std::shared_ptr<MediaGroupsRepository> groups = container.read(mediaGroupsRepositoryProvider);
    std::shared_ptr<ZelvonetRepository> service = container.read(zelvonetRepositoryProvider);
    auto asking = dialogs.confirmDelete(context, group.name);
    if (!co_await std::move(asking))
        co_return false;
    // Only started, not waited for, so a slow or failing publication does not hold up or prevent
    // the local deletion below.
    groupsStartPublishing(std::move(service), group.contentType, group.name);
    auto deleting = groups->deleteGroup(group.id);
    co_await std::move(deleting);
    co_return true;
}

QCoro::Task<void> confirmRemoveMember(QObject *context, ProviderContainer &container, QString itemId, QString groupId,
                                      QString groupName, QString playlistId, QString title)
{
    // The stored key needs the playlist; without one the row cannot be named.
    if (playlistId.isEmpty())
        co_return;
    const MediaGroupDialogs dialogs = container.read(mediaGroupDialogsProvider);
    const std::shared_ptr<MediaGroupsRepository> groups = container.read(mediaGroupsRepositoryProvider);
    auto asking = dialogs.confirmRemoveMember(context, std::move(title), std::move(groupName));
    if (!co_await std::move(asking))
        co_return;
    // Group, item and playlist together name the row, since the same item id can occur under two
    // playlists. Nothing is published for a single member here.
    auto removing = groups->removeMember(groupId, itemId, playlistId);
    co_await std::move(removing);
}

QCoro::Task<void> openManageMediaGroups(QObject *context, QString kind)
{
    // The page goes on the root navigator whoever asks, so the asking object plays no part.
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcMediaGroupsUi) << "no root navigator to show the groups page on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kGroupsManageScreenUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                                       {QStringLiteral("kind"), kind}});
    auto ending = route->ended();
    // Callers resume only once the page's route has ended. `route` is not used after this wait.
    co_await std::move(ending);
}

// Any kind other than "movie" and "series" gets the live texts, so "channel" and an empty or
// unknown kind land on the last return.
MediaGroupKindTexts mediaGroupKindTexts(const QString &kind)
{
    if (kind == QLatin1String("movie"))
        return {QStringLiteral("movie_groups"), QStringLiteral("movie_groups_how"), QStringLiteral("new_movie_group")};
    if (kind == QLatin1String("series"))
        return {QStringLiteral("series_groups"), QStringLiteral("series_groups_how"), QStringLiteral("new_series_group")};
    return {QStringLiteral("live_favourite_groups"), QStringLiteral("live_favourite_groups_how"),
            QStringLiteral("new_live_group")};
}

} // namespace zv
