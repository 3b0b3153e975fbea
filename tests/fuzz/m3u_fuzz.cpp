// M3U playlist text, decoded as a downloaded body is.
#include "fuzz_support.h"

#include "core/http/http_response.h"
#include "core/http/utf8_check.h"
#include "core/text/stream_request_guard.h"
#include "data/m3u/m3u_parser.h"

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = zv::decodeHttpText(body, {});
    // Inputs are far below the entry bound, so parse always gives entries.
    const QList<zv::ParsedChannel> channels = zv::M3uParser::parse(text).value();
    zv::fuzz::require(zv::M3uParser::count(text) == channels.size(), "count agrees with parse");
    for (const zv::ParsedChannel &c : channels) {
        for (auto it = c.headers.cbegin(); it != c.headers.cend(); ++it)
            zv::fuzz::require(zv::StreamRequestGuard::isValidValue(it.value()), "header values are clean");
    }
    // A UTF-8 body is read as bytes, and must give what the decoded text gives.
    zv::fuzz::require(zv::M3uParser::parseBody(body, {}).value() == channels, "the body reads as its text");
    if (zv::isStrictUtf8(body)) {
        zv::fuzz::require(zv::M3uParser::parseUtf8(body).value() == channels, "the bytes read as their text");
        zv::fuzz::require(zv::M3uParser::countUtf8(body) == channels.size(), "counting the bytes agrees");
    }
    return 0;
}
