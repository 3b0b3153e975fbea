#pragma once

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "core/reactive/notifier.h"
#include "data/sources/cast_relay.h"
#include "data/sources/cast_session.h"
#include "data/sources/cast_target.h"
#include "data/sources/cast_transcode_channel.h"
#include "data/sources/dns_sd_browser.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zv {

class PreferencesStore;

// The receiver refused or abandoned a LOAD.
class CastLoadException : public std::runtime_error
{
public:
    explicit CastLoadException(const QString &reason);
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

enum class CastLoadVerdict { nothingYet, buffering, playing, refused };

struct CastMessageReading
{
    std::optional<qint64> mediaSessionId;
    std::optional<QString> reason;
    CastLoadVerdict verdict = CastLoadVerdict::nothingYet;
    bool operator==(const CastMessageReading &) const = default;
};

// What one receiver payload says about a load.
CastMessageReading readCastMessage(const QJsonObject &payload);
// Where the receiver starts, in whole seconds: 0 for live or relayed items.
int castStartSeconds(bool live, std::chrono::microseconds startAt, bool relayed);
// A URL for log lines without credentials: "host/…/7.ts", or "host/…/…".
QString castLogLabel(const QString &url);
// The LOAD's contentType for a URL.
QString castContentType(const QString &url);
// Whether a receiver at `receiverHost` can fetch `url` itself: a network address, and one on
// this machine's loopback only for a receiver on this machine too.
bool castItemReachable(const QString &url, const QString &receiverHost);
// Whether a live URL's redirect may lead to `target`: http or https only, and, unless the
// first URL was itself on loopback, never to this machine or its own network's loopback,
// link-local or multicast addresses ("localhost" included), so a provider cannot make us
// probe them.
bool castRedirectAllowed(const QUrl &target, bool fromLoopback);
// The URL a live stream's redirects end at, at most four hops, each stopped at its head within
// 6 s; the URL as passed when a hop fails, the last allowed one when a target is refused.
QCoro::Task<QString> resolveCastRedirects(QString url, HttpClientOptions options, Clock &clock);

struct CastServiceParts
{
    DnsSdBrowserFactory browsers;
    CastSessionStarter sessions;
    std::unique_ptr<CastRelay> relay;
    PreferencesStore *prefs = nullptr;
    Clock *clock = nullptr;
    // For following a live URL's redirects (tests add their CA).
    HttpClientOptions redirectClient;
};

// Sends what the user watches to a Cast receiver. The state is the receiver being cast to
// (`connectedDevice`): set when a load succeeds and by every castMedia, cleared by disconnect;
// it outlives a session the receiver ended by itself until the next disconnect.
class CastService : public Notifier<std::optional<CastTarget>>
{
public:
    explicit CastService(CastServiceParts parts);
    ~CastService() override;

    // Browses for 4 s; the receivers in the order first resolved.
    QCoro::Task<QList<CastTarget>> discover();
    // Completes once casting has started; fails with CastLoadException when the receiver
    // refused the item and CastSessionError (or another error) when no session came up. Every
    // failure has called disconnect first.
    QCoro::Task<void> connectAndLoad(CastTarget device, bool live, std::chrono::microseconds startAt,
                                     std::optional<QString> subtitle, std::optional<QString> title, QString url);
    // Another item into the connected session: false when not connected or refused.
    QCoro::Task<bool> castMedia(bool live, std::chrono::microseconds startAt, std::optional<QString> subtitle, QString title,
                                QString url);
    // Never fails.
    QCoro::Task<void> disconnect();

    bool isConnected() const;
    const std::optional<CastTarget> &connectedDevice() const { return state(); }
    CastRelay &relay();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zv
