#include "state/maker_service_placeholder.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "state/cross_device_placeholder.h"

namespace zv {

std::optional<QString> serverIdFor(const QString &playlistId)
{
    if (!playlistId.startsWith(kAccountPlaylistPrefix) || playlistId.size() == kAccountPlaylistPrefix.size())
        return std::nullopt;
    return playlistId.mid(kAccountPlaylistPrefix.size());
}

QCoro::Task<PlaylistPinAnswer> checkPlaylistPin(QString, std::optional<QString>)
{
    co_return PlaylistPinAnswer::ok;
}

QCoro::Task<QList<ZelvonetLibraryEntry>> accountLibrary()
{
    co_return QList<ZelvonetLibraryEntry>{};
}

QCoro::Task<bool> setPlaylistEnabledHere(QString, bool)
{
    co_return false;
}

QCoro::Task<void> forgetPlaylist(QString, std::optional<QString>)
{
    co_return;
}

QCoro::Task<void> syncNow()
{
    co_return;
}

QCoro::Task<void> refreshCrossDeviceHistoryNow(ProviderContainer &ref, Clock &clock, std::chrono::milliseconds limit)
{
    ref.invalidate(crossDeviceHistoryProvider);
    try {
        auto pulling = ref.read(crossDeviceHistoryProvider.future(), limit, clock);
        co_await std::move(pulling);
    } catch (...) {
    }
}

} // namespace zv
