#pragma once

#include <QJsonObject>

#include <optional>

namespace zv {

// The answer of a panel's authentication: its user_info object, kept whole.
class XtreamAccount
{
public:
    XtreamAccount() = default;
    explicit XtreamAccount(QJsonObject userInfo) : m_userInfo(std::move(userInfo)) {}

    const QJsonObject &userInfo() const { return m_userInfo; }
    // user_info.max_connections, read leniently.
    std::optional<qint64> maxConnections() const;
    // user_info.exp_date, epoch seconds, read leniently.
    std::optional<qint64> expiryEpoch() const;

private:
    QJsonObject m_userInfo;
};

} // namespace zv
