#include "features/shell/shell_placeholders.h"

namespace zv {

namespace {

template<typename T>
QCoro::Task<T> answer(T value)
{
    co_return value;
}

} // namespace

const AsyncProvider<bool> homeReadyProvider =
    AsyncProvider<bool>([](Ref) { return answer(true); }).named("homeReadyProvider");
const SettableProvider<std::optional<QString>> heroPreviewSlotProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("heroPreviewSlotProvider");
const SettableProvider<std::optional<QString>> currentActivityProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("currentActivityProvider");
const SettableProvider<std::optional<NowWatching>> nowWatchingProvider =
    SettableProvider<std::optional<NowWatching>>(std::optional<NowWatching>()).named("nowWatchingProvider");
const SettableProvider<std::optional<CastDevice>> castConnectedDeviceProvider =
    SettableProvider<std::optional<CastDevice>>(std::optional<CastDevice>()).named("castConnectedDeviceProvider");

QCoro::Task<bool> castMedia(ProviderContainer &, CastMediaRequest)
{
    co_return false;
}

const AsyncProvider<bool> friendsListProvider =
    AsyncProvider<bool>([](Ref) { return answer(true); }).named("friendsListProvider");
const AsyncProvider<bool> shareInboxProvider =
    AsyncProvider<bool>([](Ref) { return answer(true); }).named("shareInboxProvider");
bool shareToFriendAvailable()
{
    return false;
}

QCoro::Task<void> showShareToFriendSheet(QObject *, LiveChannel)
{
    co_return;
}

const AsyncProvider<UpdateInfo> updateCheckProvider =
    AsyncProvider<UpdateInfo>([](Ref) { return answer(UpdateInfo()); }).named("updateCheckProvider");

void armRecordingSoonWarning(ProviderContainer &) {}
void cancelRecordingSoonWarning(ProviderContainer &) {}
void evaluatePendingStandbyTest(ProviderContainer &) {}

} // namespace zv
