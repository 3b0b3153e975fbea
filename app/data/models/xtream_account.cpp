/*
 * Reads single numbers out of the stored user_info object on each call, through the lenient
 * parseInt.
 */
#include "data/models/xtream_account.h"

#include "data/models/parse_helpers.h"

namespace zv {

std::optional<qint64> XtreamAccount::maxConnections() const
{
    return parseInt(m_userInfo.value("max_connections"_key));
}

std::optional<qint64> XtreamAccount::expiryEpoch() const
{
    return parseInt(m_userInfo.value("exp_date"_key));
}

} // namespace zv
