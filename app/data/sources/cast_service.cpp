#include "data/sources/cast_service.h"

namespace zv {

CastLoadException::CastLoadException(const QString &reason)
    : std::runtime_error(("CastLoadException: " + reason).toStdString()), m_reason(reason)
{
}

struct CastService::Impl
{
    CastServiceParts parts;
};

CastService::CastService(CastServiceParts parts) : Notifier(std::nullopt), m_impl(std::make_unique<Impl>(Impl{std::move(parts)})) {}

CastService::~CastService() = default;

QCoro::Task<QList<CastTarget>> CastService::discover()
{
    co_return {};
}

QCoro::Task<void> CastService::connectAndLoad(CastTarget, bool, std::chrono::microseconds, std::optional<QString>,
                                              std::optional<QString>, QString)
{
    throw CastSessionError("cast connection closed");
    co_return;
}

QCoro::Task<bool> CastService::castMedia(bool, std::chrono::microseconds, std::optional<QString>, QString, QString)
{
    co_return false;
}

QCoro::Task<void> CastService::disconnect()
{
    co_return;
}

bool CastService::isConnected() const
{
    return false;
}

CastRelay &CastService::relay()
{
    return *m_impl->parts.relay;
}

} // namespace zv
