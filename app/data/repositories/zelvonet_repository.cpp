#include "data/repositories/zelvonet_repository.h"

#include "data/device/device_repository.h"
#include "data/sources/shared_outcome.h"

#include <stdexcept>

namespace zv {

struct ZelvonetRepository::Shared
{
    std::shared_ptr<ZelvonetApi> api;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<AppDatabase> database;
    SecureStore *secure = nullptr;
    std::shared_ptr<SharedOutcome> pendingRegistration;
};

ZelvonetRepository::ZelvonetRepository() = default;

ZelvonetRepository::ZelvonetRepository(std::shared_ptr<ZelvonetApi> api, std::shared_ptr<DeviceRepository> devices,
                                       std::shared_ptr<AppDatabase> database, SecureStore *secure)
    : m_shared(std::make_shared<Shared>(Shared{std::move(api), std::move(devices), std::move(database), secure, {}}))
{
}

ZelvonetRepository::~ZelvonetRepository() = default;

QCoro::Task<LinkInfo> ZelvonetRepository::ensureRegistered()
{
    co_return LinkInfo{};
}

QCoro::Task<bool> ZelvonetRepository::heartbeat(HeartbeatArgs)
{
    co_return false;
}

QCoro::Task<ServerPlaylistStatus> ZelvonetRepository::playlistStatus(bool)
{
    co_return ServerPlaylistStatus{};
}

QCoro::Task<void> ZelvonetRepository::reportPlay(QString)
{
    co_return;
}

QCoro::Task<QStringList> ZelvonetRepository::trendingTitles(std::optional<QString>)
{
    co_return QStringList{};
}

QCoro::Task<QList<PooledChannelGuide>> ZelvonetRepository::pooledEpg(QString, QString, QJsonArray, int)
{
    co_return QList<PooledChannelGuide>{};
}

QCoro::Task<std::optional<QString>> ZelvonetRepository::renameThisDevice(QString)
{
    co_return std::nullopt;
}

QCoro::Task<bool> ZelvonetRepository::deleteAllData()
{
    co_return false;
}

QCoro::Task<LineBusyAnswer> ZelvonetRepository::lineBusy(LineBusyQuery)
{
    co_return LineBusyAnswer{};
}

QCoro::Task<LineSwitchAnswer> ZelvonetRepository::switchRequest()
{
    co_return LineSwitchAnswer{};
}

QCoro::Task<int> ZelvonetRepository::stopOtherRecordings()
{
    co_return 0;
}

// Nothing records on any line while the line coordination is not there.
QCoro::Task<bool> ZelvonetRepository::waitForRecordersToStop(QString)
{
    co_return true;
}

QCoro::Task<std::optional<int>> ZelvonetRepository::syncRemove(QString, QList<QVariantMap> entries)
{
    if (entries.isEmpty())
        co_return 0;
    co_return std::nullopt;
}

std::optional<QString> ZelvonetRepository::connType()
{
    return std::nullopt;
}

std::optional<QString> ZelvonetRepository::pickConnType(const QStringList &names)
{
    for (const char *preferred : {"ethernet", "wifi", "mobile", "none"}) {
        if (names.contains(QLatin1String(preferred)))
            return QString::fromLatin1(preferred);
    }
    if (names.isEmpty())
        return std::nullopt;
    return names.first();
}

} // namespace zv
