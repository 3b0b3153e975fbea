/*
 * Runs one cast sheet from opening to result. showCastSheet() builds an item from its arguments,
 * hands it to a new controller and waits for the view to close. The clock and the view come from
 * providers, so both can be replaced without touching this flow.
 */
#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "features/cast/cast_routes.h"
#include "features/cast/cast_sheet_controller.h"
#include "state/cast_service_provider.h"
#include "widgets/popup_stage.h"

#include <QUrl>

namespace zv {

namespace {

const QUrl kCastSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/CastSheet.qml"));

QCoro::Task<void> showCastSheetPopup(QObject *context, QPointer<CastSheetController> controller)
{
    auto asking = askPopup(context, kCastSheetUrl,
                           withRootNavigator({{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.data())}}));
    co_await std::move(asking);
}

} // namespace

const Provider<Clock *> castSheetClockProvider =
    Provider<Clock *>([](Ref &) -> Clock * { return &systemClock(); }).named("castSheetClockProvider");

const Provider<CastSheetView> castSheetViewProvider =
    Provider<CastSheetView>([](Ref &) -> CastSheetView { return &showCastSheetPopup; }).named("castSheetViewProvider");

QCoro::Task<std::optional<CastSheetResult>> showCastSheet(QObject *context, ProviderContainer &ref, bool live, QString url,
                                                          CastSheetOptions options)
{
    CastSheetController::Item item;
    item.live = live;
    item.url = std::move(url);
    item.startAt = options.startAt;
    item.subtitle = std::move(options.subtitle);
    item.title = std::move(options.title);
    // The remembered miss is looked up only when a content id was given; otherwise the item has
    // none and the sheet shows no warning.
    if (options.contentId)
        item.miss = ref.read(castCompatProvider).value(*options.contentId);

    CastService &service = ref.read(castServiceProvider.notifier());
    // The controller is released through sheetClosed(), not by this coroutine, because a
    // connection attempt may outlast the sheet. The QPointer turns null if it is destroyed
    // earlier.
    QPointer<CastSheetController> controller = new CastSheetController(service, *ref.read(castSheetClockProvider), std::move(item));
    const CastSheetView view = ref.read(castSheetViewProvider);
    controller->begin();
    auto showing = view(context, controller);
    co_await std::move(showing);
    // A controller destroyed while the sheet was up counts as a dismissal.
    if (!controller)
        co_return std::nullopt;
    // Taken before sheetClosed(), which may schedule the controller's deletion.
    const std::optional<CastSheetResult> result = controller->result();
    controller->sheetClosed();
    co_return result;
}

} // namespace zv
