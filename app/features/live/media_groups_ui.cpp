#include "features/live/media_groups_ui.h"

#include "core/reactive/provider_container.h"

namespace zv {

// Placeholder until the media group flows land.

namespace {

QCoro::Task<std::optional<QString>> mediaGroupsNoName(QObject *, QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<bool> mediaGroupsNoDelete(QObject *, QString)
{
    co_return false;
}

QCoro::Task<bool> mediaGroupsNoRemove(QObject *, QString, QString)
{
    co_return false;
}

} // namespace

const Provider<MediaGroupDialogs> mediaGroupDialogsProvider =
    Provider<MediaGroupDialogs>([](Ref &) {
        return MediaGroupDialogs{&mediaGroupsNoName, &mediaGroupsNoDelete, &mediaGroupsNoRemove};
    }).named("mediaGroupDialogsProvider");

QCoro::Task<std::optional<QString>> promptGroupName(QObject *context, ProviderContainer &container, QString title,
                                                    QString initial)
{
    const MediaGroupDialogs dialogs = container.read(mediaGroupDialogsProvider);
    auto asking = dialogs.askName(context, std::move(title), std::move(initial));
    const QString name = (co_await std::move(asking)).value_or(QString()).trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    co_return name;
}

QCoro::Task<std::optional<QString>> promptCreateMediaGroup(QObject *, ProviderContainer &, QString)
{
    co_return std::nullopt;
}

QCoro::Task<bool> renameMediaGroup(QObject *, ProviderContainer &, MediaGroup)
{
    co_return false;
}

QCoro::Task<bool> deleteMediaGroup(QObject *, ProviderContainer &, MediaGroup)
{
    co_return false;
}

QCoro::Task<void> confirmRemoveMember(QObject *, ProviderContainer &, QString, QString, QString, QString, QString)
{
    co_return;
}

QCoro::Task<void> openManageMediaGroups(QObject *, QString)
{
    co_return;
}

MediaGroupKindTexts mediaGroupKindTexts(const QString &)
{
    return {};
}

} // namespace zv
