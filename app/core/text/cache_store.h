#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

// Keyed text payloads that expire, as the core's small memories keep them. The database
// provides it; core code depends on this and not on the database.
class CacheStore
{
public:
    virtual ~CacheStore() = default;
    virtual QCoro::Task<void> putCache(QString key, QString payload) = 0;
    // None when missing or older than `maxAge`.
    virtual QCoro::Task<std::optional<QString>> getCache(QString key, std::chrono::milliseconds maxAge) = 0;
};

} // namespace zv
