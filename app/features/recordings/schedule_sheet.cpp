/*
 * Resolves a live channel to something playable, opens the scheduling popup for it and keeps the
 * popup's controller alive until the popup is done. Resolving suspends, so the calling screen and
 * the container are held by weak pointers and checked again before anything is created.
 */
#include "features/recordings/recordings_routes.h"

#include "core/reactive/provider_container.h"
#include "features/recordings/schedule_sheet_controller.h"
#include "state/content_actions/playable_builders.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcScheduleSheetRoute, "zv.recordings.schedule_sheet")

const QUrl kScheduleSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ScheduleSheet.qml"));

// The calling screen is still there and on screen.
bool scheduleCallerShown(QObject *context)
{
    if (!context)
        return false;
    if (const auto *item = qobject_cast<QQuickItem *>(context))
        return item->isVisible() && item->window();
    // A context that is not a visual item has no visibility to test, so being alive is enough.
    return true;
}

} // namespace

QCoro::Task<void> showScheduleSheet(QObject *context, ProviderContainer &ref, LiveChannel channel)
{
    if (!ref.read(canRecordProvider))
        co_return;
    // Remembered because a null pointer after the await could otherwise mean either that no caller
    // was given or that it has been destroyed.
    const bool fromCaller = context != nullptr;
    QPointer<QObject> caller(context);
    QPointer<ProviderContainer> scope(&ref);

    std::optional<Playable> playable;
    try {
        auto building = buildLivePlayable(ref, channel);
        playable = co_await std::move(building);
    } catch (const std::exception &error) {
        // Not passed on: playable stays empty and the check below ends the call without a popup.
        qCDebug(lcScheduleSheetRoute).noquote() << "showScheduleSheet: could not resolve channel —" << error.what();
    }
    if (!playable || !scope || (fromCaller && !scheduleCallerShown(caller)))
        co_return;

    // Created without a parent, so this coroutine deletes it at the end.
    auto *controller = new ScheduleSheetController;
    controller->configure({channel.name(), playable->url, channel.streamId(), playable->playlistId.value_or(QString()),
                           playable->isAdult},
                          caller);
    controller->attach(*scope);
    const QPointer<ScheduleSheetController> held(controller);
    auto asking = askPopup(caller, kScheduleSheetUrl,
                           withRootNavigator({{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)}}));
    co_await std::move(asking);
    // After the popup, which is deleted on the same turn and still binds to it.
    if (held)
        held->deleteLater();
}

} // namespace zv
