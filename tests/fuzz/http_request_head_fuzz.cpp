// The first bytes a local client sends a loopback responder, read as a request head.
#include "fuzz_support.h"

#include "core/http/http_request_head.h"

// Parses the input several times and compares the outcomes: whole, cut to the consumed head, cut
// shorter, and under a tighter limit. A complete head has its parts checked and must read the same
// from its own bytes alone. For any other outcome the result must be empty, and half the input
// must not turn into a head. Each parse takes only bytes and a limit, and a broken rule aborts the
// process.
ZV_FUZZ_INIT()

namespace {

// The consumed count and the outcome are no part of a head, so callers compare those separately.
bool sameHead(const zv::HttpRequestHead &a, const zv::HttpRequestHead &b)
{
    return a.method == b.method && a.target == b.target && a.path == b.path && a.version == b.version
        && a.headers.fields() == b.headers.fields();
}

bool cleanValue(const QByteArray &value)
{
    for (const char c : value) {
        // Plain char may be signed, and a byte from 0x80 up would then be negative and count as a
        // control byte. Through the cast such bytes pass, as does a tab inside the value.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    // The empty test must come first, since an empty array has no front or back to read.
    return value.isEmpty() || (!space(value.front()) && !space(value.back()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Outcome = zv::HttpHeadParse::Outcome;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const zv::HttpHeadParse whole = zv::parseHttpRequestHead(bytes);

    if (whole.outcome == Outcome::Complete) {
        zv::fuzz::require(whole.consumed > 0 && whole.consumed <= bytes.size(), "a head lies inside the input");
        zv::fuzz::require(whole.consumed <= zv::kHttpHeadLimit, "a head keeps to the limit");
        zv::fuzz::require(zv::isHttpToken(whole.head.method), "the method is a token");
        zv::fuzz::require(whole.head.target.startsWith('/'), "the target is a path");
        zv::fuzz::require(whole.head.version == "HTTP/1.1" || whole.head.version == "HTTP/1.0", "an HTTP/1.x version");
        int hosts = 0;
        for (const auto &[name, value] : whole.head.headers.fields()) {
            zv::fuzz::require(zv::isHttpToken(name), "header names are tokens");
            zv::fuzz::require(cleanValue(value), "header values hold no control bytes");
            hosts += zv::HttpHeaders::sameName(name, "Host") ? 1 : 0;
        }
        zv::fuzz::require(hosts <= 1, "one Host at most");
        // The head alone reads the same, and any shorter start of it is not yet a head.
        const zv::HttpHeadParse alone = zv::parseHttpRequestHead(bytes.first(whole.consumed));
        zv::fuzz::require(alone.outcome == Outcome::Complete && alone.consumed == whole.consumed
                              && sameHead(alone.head, whole.head),
                          "the head alone reads the same");
        // The consumed count was checked to be above 0, so this length cannot go negative. For a
        // head of 40 bytes, the first 39 must read as incomplete, not as malformed.
        const zv::HttpHeadParse cut = zv::parseHttpRequestHead(bytes.first(whole.consumed - 1));
        zv::fuzz::require(cut.outcome == Outcome::Incomplete, "one byte short is not a head yet");
    } else {
        zv::fuzz::require(whole.consumed == 0, "only a head consumes");
        zv::fuzz::require(whole.head.method.isEmpty() && whole.head.headers.isEmpty(), "no head but a whole one");
        if (whole.outcome == Outcome::Malformed)
            zv::fuzz::require(!whole.why.isEmpty(), "a refusal says why");
        // Bytes that were not a head do not become one when cut short.
        const zv::HttpHeadParse half = zv::parseHttpRequestHead(bytes.first(bytes.size() / 2));
        zv::fuzz::require(half.outcome != Outcome::Complete, "a start of a non-head is no head");
        if (whole.outcome == Outcome::Malformed)
            zv::fuzz::require(half.outcome != Outcome::TooLarge, "a refusal comes within the limit");
    }

    // A tighter limit only ever refuses more.
    const zv::HttpHeadParse tight = zv::parseHttpRequestHead(bytes, 64);
    // A head that fits in 64 bytes must end at the same byte under either limit.
    if (tight.outcome == Outcome::Complete)
        zv::fuzz::require(whole.outcome == Outcome::Complete && tight.consumed == whole.consumed, "tight agrees");
    // A fault that lies past the 64th byte may be reported as too large instead, so both refusals
    // are accepted.
    if (whole.outcome == Outcome::Malformed)
        zv::fuzz::require(tight.outcome == Outcome::Malformed || tight.outcome == Outcome::TooLarge, "tight refuses too");
    return 0;
}
