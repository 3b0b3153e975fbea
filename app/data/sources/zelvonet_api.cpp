#include "data/sources/zelvonet_api.h"

#include "core/crash/maker_service_base.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(zvZelvonet, "zv.service")

namespace zv {

namespace {

HttpClientOptions zelvonetClientOptions()
{
    HttpClientOptions options;
    options.connectTimeout = ZelvonetApi::kTimeout;
    return options;
}

// The request leaves the entries in the order the caller gave, so the service sees the names
// a screen shows first.
QByteArray zelvonetLogoBody(const QList<ChannelLogoQuery> &channels)
{
    using json = nlohmann::ordered_json;
    json entries = json::array();
    for (const ChannelLogoQuery &channel : channels) {
        if (channel.key.isEmpty())
            continue;
        json entry = json::object();
        entry["sid"] = channel.key.toStdString();
        entry["id"] = channel.epgId.value_or(QString()).trimmed().toLower().toStdString();
        entry["name"] = channel.name.toStdString();
        entries.push_back(std::move(entry));
        if (entries.size() >= size_t(ZelvonetApi::kMaxLogoChannels))
            break;
    }
    if (entries.empty())
        return {};
    json body = json::object();
    body["channels"] = std::move(entries);
    const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A "logos" that is not an object (the service's PHP writes an empty one as []) means none.
std::optional<ChannelLogoMap> zelvonetParseLogos(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    ChannelLogoMap logos;
    const QJsonObject found = document.object().value(QLatin1String("logos")).toObject();
    for (auto it = found.begin(); it != found.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QJsonValue address = entry.value(QLatin1String("u"));
        if (!address.isString() || address.toString().isEmpty())
            continue;
        const QJsonValue plate = entry.value(QLatin1String("d"));
        logos.insert(it.key(), ChannelLogo{address.toString(), plate.isDouble() && plate.toDouble() == 1.0});
    }
    return logos;
}

} // namespace

ZelvonetApi::ZelvonetApi(Clock &clock) : m_http(zelvonetClientOptions(), clock) {}

QCoro::Task<std::optional<ChannelLogoMap>> ZelvonetApi::channelLogos(QList<ChannelLogoQuery> channels)
{
    QByteArray body = zelvonetLogoBody(channels);
    if (body.isEmpty())
        co_return ChannelLogoMap{};

    HttpRequest request;
    request.url = makerServiceUrl(QStringLiteral("/api/logo.php"));
    request.method = HttpMethod::Post;
    request.headers.set(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    request.body = std::move(body);
    // Sending and waiting for the answer to begin, then each quiet spell of the body.
    request.headTimeout = kTimeout;
    request.idleTimeout = kTimeout;
    try {
        auto sending = m_http.send(std::move(request));
        const HttpResponse response = co_await std::move(sending);
        if (response.status < 200 || response.status > 299) {
            qCInfo(zvZelvonet) << "logo.php answered" << response.status;
            co_return std::nullopt;
        }
        std::optional<ChannelLogoMap> logos = zelvonetParseLogos(response.body);
        if (!logos)
            qCInfo(zvZelvonet) << "logo.php answered something that is not a JSON object";
        co_return logos;
    } catch (const std::exception &error) {
        qCInfo(zvZelvonet) << "logo.php failed:" << error.what();
    } catch (...) {
        qCInfo(zvZelvonet) << "logo.php failed";
    }
    co_return std::nullopt;
}

} // namespace zv
