// What the embedded video player's page sends and asks: channel messages (any script in the
// page can post on the channel) and the addresses it tries to go to.
#include "fuzz_support.h"

#include "player/web/youtube_navigation.h"
#include "player/web/youtube_player_message.h"

#include <cmath>

ZV_FUZZ_INIT()

namespace {

const QString kPlayerId = QStringLiteral("youtube_ab_cd_ef");
const QString kNonce = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zv;
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // As it came, and inside a message with the right id and nonce, so the entries are read.
    for (const QString &message : {input, QStringLiteral(R"({"playerId":"%1","nonce":"%2",%3)").arg(kPlayerId, kNonce, input)}) {
        const auto entries = decodeYoutubeMessage(message, kPlayerId, kNonce);
        if (!entries)
            continue;
        fuzz::require(message.size() <= kYoutubeMaxMessageLength, "an oversized message was read");
        for (const YoutubeMessageEntry &entry : *entries)
            fuzz::require(entry.kind != YoutubeMessageEntry::Kind::rate || !std::isnan(entry.rate), "a rate that is no number");
    }
    // Another player's id or nonce is never read.
    fuzz::require(!decodeYoutubeMessage(input, QStringLiteral("youtube_other"), kNonce)
                       || input.contains(QStringLiteral("youtube_other")),
                  "a message for another player was read");

    // Each line as an address the page tries to open.
    const YoutubeNavigationOrigins origins{QUrl(QStringLiteral("https://embed.example/")), QUrl(QStringLiteral("https://embed.example")),
                                           QUrl(QStringLiteral("https://script.example/iframe_api"))};
    for (const QString &line : input.split(QLatin1Char('\n'))) {
        const QUrl url(line);
        for (const WebPagePort::Request kind : {WebPagePort::Request::navigation, WebPagePort::Request::newWindow}) {
            const YoutubeNavigationDecision decision = decideYoutubeNavigation(url, kind, origins);
            fuzz::require(!(kind == WebPagePort::Request::newWindow && decision.allow), "a new window was allowed");
            if (decision.action == YoutubeNavigationDecision::Action::openExternally) {
                const QString scheme = decision.url.scheme();
                fuzz::require(scheme == QLatin1String("http") || scheme == QLatin1String("https"),
                              "an address other than http or https left for the browser");
            }
            if (decision.allow) {
                const bool own = url.toString() == QLatin1String("about:blank")
                    || (url.scheme() == QLatin1String("https")
                        && (url.host() == QLatin1String("embed.example") || url.host() == QLatin1String("script.example")));
                fuzz::require(own, "the page was let go elsewhere than its own origins");
            }
        }
    }
    return 0;
}
