#include "features/live/live_data_setup.h"

#include "core/reactive/qml_holder_registry.h"
#include "features/live/live_routes.h"
#include "state/active_content.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/live/live_schedules.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/playlist_style.h"
#include "state/state_spine.h"

#include <QVariantList>
#include <QVariantMap>

namespace zv {

// Views read groups and programmes as lists of plain maps.
template<>
struct QmlValue<QList<MediaGroup>>
{
    static QVariant convert(const QList<MediaGroup> &groups)
    {
        return qmlListOf(groups, [](const MediaGroup &g) { return g.toMap(); });
    }
};

template<>
struct QmlValue<QList<EpgProgramme>>
{
    static QVariant convert(const QList<EpgProgramme> &programmes)
    {
        return qmlListOf(programmes, [](const EpgProgramme &p) {
            return QVariantMap{{QStringLiteral("title"), p.title()},
                               {QStringLiteral("description"), p.description().value_or(QString())},
                               {QStringLiteral("start"), p.start()},
                               {QStringLiteral("stop"), p.stop()},
                               {QStringLiteral("hasArchive"), p.hasArchive()}};
        });
    }
};

namespace {

// The active playlist keeps its one repository; any other playlist gets its own.
QCoro::Task<std::shared_ptr<ContentRepository>> liveRepoForPlaylist(ProviderContainer &c, QString playlistId)
{
    const QString activeId = activePlaylistIdOf(c.read(activePlaylistProvider));
    if (playlistId.isEmpty() || playlistId == activeId) {
        auto pending = c.read(contentRepoForActivePlaylistProvider.future());
        std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
        co_return repo;
    }
    auto pending = c.read(contentRepoForPlaylistProvider(playlistId).future());
    std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
    co_return repo;
}

// Films and series join media groups through the channels' sheet.
QCoro::Task<void> openVodGroupSheet(QObject *context, VodGroupItem item)
{
    GroupItemRef ref;
    ref.kind = item.kind == VodKind::series ? QStringLiteral("series") : QStringLiteral("movie");
    ref.id = item.itemId;
    if (!item.playlistId.isEmpty())
        ref.playlistId = item.playlistId;
    ref.name = item.name;
    if (!item.imageUrl.isEmpty())
        ref.image = item.imageUrl;
    ref.year = item.year;
    ref.containerExt = item.containerExt;
    ref.categoryId = item.categoryId;
    ref.isAdult = item.isAdult;
    auto opening = openAddToGroupSheet(context, std::move(ref));
    co_await std::move(opening);
}

} // namespace

void installLiveContentActionHooks()
{
    ContentActionHooks &hooks = contentActionHooks();
    hooks.contentRepoForPlaylist = &liveRepoForPlaylist;
    hooks.openVodAddToGroupSheet = &openVodGroupSheet;
}

void registerLiveDataQmlHolders()
{
    QmlHolderRegistry &registry = QmlHolderRegistry::instance();
    registry.add(QStringLiteral("playlistColourIndexProvider"), playlistColourIndexProvider);
    registry.add(QStringLiteral("playlistIconProvider"), playlistIconProvider);
    registry.add(QStringLiteral("mediaGroupsProvider"), mediaGroupsProvider);
    registry.add(QStringLiteral("groupMemberCountProvider"), groupMemberCountProvider);
    registry.add(QStringLiteral("channelFullScheduleProvider"), channelFullScheduleProvider);
    registry.add(QStringLiteral("catchupScheduleProvider"), catchupScheduleProvider);
    registry.add(QStringLiteral("liveTabActiveProvider"), liveTabActiveProvider);
    registry.add(QStringLiteral("livePreviewMutedProvider"), livePreviewMutedProvider);
    registry.add(QStringLiteral("stopLivePreviewPulseProvider"), stopLivePreviewPulseProvider);
    registry.add(QStringLiteral("restoreLivePreviewPulseProvider"), restoreLivePreviewPulseProvider);
    registry.add(QStringLiteral("liveRestoreChannelFocusProvider"), liveRestoreChannelFocusProvider);
    registry.add(QStringLiteral("liveRestoreCategoryFocusProvider"), liveRestoreCategoryFocusProvider);
}

} // namespace zv
