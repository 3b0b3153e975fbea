#pragma once

#include "core/async/clock.h"
#include "core/http/http_client.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

// A logo the maker's directory holds for a channel name.
struct ChannelLogo
{
    QString u;      // the logo's address
    bool d = false; // wants a light plate behind it

    bool operator==(const ChannelLogo &) const = default;
};

// One channel of a logo request.
struct ChannelLogoQuery
{
    std::optional<QString> epgId;
    QString key; // the caller's key for the channel; empty ones are not asked
    QString name;
};

using ChannelLogoMap = QHash<QString, ChannelLogo>;

// The client of the maker's web service ("/api/<name>.php" under makerServiceBase()): one
// operation per endpoint over one HTTP client, no other state. Cheap enough to make for one
// call. UI thread only.
class ZelvonetApi
{
public:
    // Connect, send and receive time-outs alike.
    static constexpr std::chrono::seconds kTimeout{15};
    // Channels one logo request asks for at most; later ones are left out.
    static constexpr int kMaxLogoChannels = 400;

    explicit ZelvonetApi(Clock &clock = systemClock());

    // Posts the channels to "/api/logo.php" and answers the logos the directory knows, by key.
    // Never throws. A call that failed (no connection, a time-out, a status outside 200-299, an
    // answer that is not a JSON object) answers none, so callers can tell an outage from a
    // directory that has no logo for these names; an empty request sends nothing and answers
    // an empty map.
    QCoro::Task<std::optional<ChannelLogoMap>> channelLogos(QList<ChannelLogoQuery> channels);

private:
    HttpClient m_http;
};

} // namespace zv
