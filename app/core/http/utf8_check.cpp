/*
 * Walks the bytes once, skipping ASCII in blocks and checking each longer sequence against its
 * lead byte; the first violation ends the walk, and empty input passes.
 */
#include "core/http/utf8_check.h"

#include <cstdint>
#include <cstring>

namespace zv {

bool isStrictUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Plain ASCII dominates real bodies; skip it eight bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            // The mask tests the top bit of all eight bytes at once, so byte order does not
            // matter.
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
        // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the
        // rejection.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c == 0xE0) {
            // E0 followed by less than A0 would encode a value below U+0800, which fits in two
            // bytes.
            extra = 2, lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            extra = 2;
        } else if (c == 0xED) {
            extra = 2, hi = 0x9F; // U+D800..U+DFFF are surrogates
        } else if (c == 0xF0) {
            extra = 3, lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            extra = 3;
        } else if (c == 0xF4) {
            extra = 3, hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        // This must precede the reads of p[1] and beyond: with extra = 2 and two bytes left, 2 <=
        // 2 rejects.
        if (end - p <= extra)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= extra; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

} // namespace zv
