// Stream addresses and request headers from playlists and panels, before they reach the player.
#include "fuzz_support.h"

#include "core/text/stream_request_guard.h"

// Splits the input into an address and header lines and runs StreamRequestGuard over both. The
// address is checked only if the guard allows it. The headers go through validHeaders, and what
// that keeps goes on to headersForOtherHost, with the output of each stage held against its rule.
ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zv;
    // Line one is the address; the others are "Name: value" headers.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // split gives at least one element even for empty input, so first() has something to refer to.
    const QString &url = lines.first();
    if (StreamRequestGuard::isAllowedUrl(url)) {
        for (const QChar c : url)
            fuzz::require(c.unicode() >= 0x20 && c.unicode() != 0x7F, "an allowed address has no control characters");
        fuzz::require(url.contains(QLatin1String("://")), "an allowed address has a scheme");
    }
    QMap<QString, QString> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(QLatin1Char(':'));
        // The first colon divides, so "X: a:b" gives the name "X" and the value " a:b" with its
        // space. Without a colon, left(-1) returns the whole line as the name, with a null value.
        // A repeated name keeps its last value.
        headers.insert(lines.at(i).left(colon), colon < 0 ? QString() : lines.at(i).mid(colon + 1));
    }
    const QMap<QString, QString> valid = StreamRequestGuard::validHeaders(headers);
    for (auto it = valid.cbegin(); it != valid.cend(); ++it) {
        fuzz::require(StreamRequestGuard::isValidName(it.key()), "a kept name is a token");
        fuzz::require(StreamRequestGuard::isValidValue(it.value()), "a kept value is clean");
        fuzz::require(!it.value().contains(QLatin1Char('\r')) && !it.value().contains(QLatin1Char('\n')),
                      "a kept value has no line break");
    }
    const QMap<QString, QString> away = StreamRequestGuard::headersForOtherHost(valid);
    for (auto it = away.cbegin(); it != away.cend(); ++it) {
        const QString name = it.key().toLower();
        fuzz::require(name == QLatin1String("user-agent") || name == QLatin1String("referer"),
                      "only user-agent and referer go to another host");
    }
    return 0;
}
