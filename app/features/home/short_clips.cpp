#include "features/home/short_clips.h"

#include "core/async/cancel_token.h"
#include "core/async/timeout.h"
#include "core/crash/maker_service_base.h"
#include "core/http/http_client.h"
#include "core/http/public_service_hosts.h"
#include "core/reactive/async_value.h"
#include "core/reactive/ref.h"
#include "core/text/ecma_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <exception>
#include <optional>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcShortsFeed, "zv.home.shorts", QtWarningMsg)

constexpr qint64 kShortsMaxBodyBytes = 2 * 1024 * 1024;

// The feed's texts follow the maker's rules as written, so white space is ECMAScript's.
const ecma::Pattern &shortsHashtagWord()
{
    static const ecma::Pattern pattern(u"(\\s|^)#[^\\s#]+", u"#");
    return pattern;
}

const ecma::Pattern &shortsSpaceRun()
{
    static const ecma::Pattern pattern(u"\\s+");
    return pattern;
}

QCoro::Task<QList<ShortClip>> fetchTrendingShorts(Clock &clock, CancelSource cancel)
{
    HttpClient http(HttpClientOptions{}, clock);
    HttpRequest request;
    request.url = makerServiceUrl(QStringLiteral("/api/shorts.php"));
    request.headers.set("User-Agent", "ZelvoViewPro/1.0");
    // A feed is a few kilobytes; a runaway answer is a failure, not memory spent.
    request.maxBodyBytes = kShortsMaxBodyBytes;
    // The limit spans connecting too, so it runs on our clock rather than the request's own;
    // cancelling drops a late answer and frees its connection.
    request.cancel = cancel.token();
    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    try {
        response.emplace(co_await withTimeout(http.send(std::move(request)), kShortsTimeout, clock));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        cancel.cancel();
        qCDebug(lcShortsFeed) << "shorts feed failed:" << describeError(failure);
        co_return {};
    }
    if (response->status != 200) {
        qCDebug(lcShortsFeed) << "shorts feed answered" << response->status;
        co_return {};
    }
    QList<ShortClip> clips = parseShortClips(response->body);
    if (clips.isEmpty() && !QJsonDocument::fromJson(response->body).object().value(QLatin1StringView("clips")).isArray())
        qCDebug(lcShortsFeed) << "shorts feed answer unreadable," << response->body.size() << "bytes";
    co_return clips;
}

} // namespace

std::optional<ShortClip> ShortClip::tryParse(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1StringView("id"));
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    ShortClip clip;
    clip.id = id.toString();
    // toString() of anything but a text is empty, so a mistyped field counts as missing.
    clip.title = ecma::trim(object.value(QLatin1StringView("title")).toString());
    if (clip.title.isEmpty())
        clip.title = QStringLiteral("Short");
    clip.channel = ecma::trim(object.value(QLatin1StringView("channel")).toString());
    return clip;
}

QString ShortClip::displayTitle() const
{
    return ecma::trim(shortsSpaceRun().replaceAll(shortsHashtagWord().replaceAll(title, u" "), u" "));
}

QString ShortClip::label() const
{
    const QString shown = displayTitle();
    if (!shown.isEmpty())
        return shown;
    return channel.isEmpty() ? title : channel;
}

QUrl ShortClip::thumb() const
{
    QUrl url = PublicServiceHosts::youtubeThumbnailOrigin();
    QString base = url.path(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Set in encoded form, so a "/" or "?" of the id stays inside its one segment.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id));
    url.setPath(base + QStringLiteral("/vi/") + segment + QStringLiteral("/oardefault.jpg"), QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QList<ShortClip> parseShortClips(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue clips = document.object().value(QLatin1StringView("clips"));
    QList<ShortClip> out;
    if (!clips.isArray())
        return out;
    for (const QJsonValue &entry : clips.toArray()) {
        if (std::optional<ShortClip> clip = ShortClip::tryParse(entry))
            out.append(std::move(*clip));
    }
    return out;
}

const Provider<Clock *> shortsClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("shortsClockProvider");

// Never a failure value: the belt treats empty and failed alike, and nothing asks again.
const AsyncProvider<QList<ShortClip>> trendingShortsProvider =
    AsyncProvider<QList<ShortClip>>([](Ref ref) -> QCoro::Task<QList<ShortClip>> {
        Clock *clock = ref.read(shortsClockProvider);
        CancelSource cancel;
        ref.onDispose([cancel]() mutable { cancel.cancel(); });
        return fetchTrendingShorts(*clock, cancel);
    })
        .keepAlive()
        .named("trendingShortsProvider");

} // namespace zv
