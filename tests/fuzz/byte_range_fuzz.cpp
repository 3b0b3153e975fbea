// A "range" header a receiver sends for a cast relay segment. The first two bytes set the
// segment's length (1 to 65,536); the rest is the header.
#include "fuzz_support.h"

#include "data/sources/ts_segmenter.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qint64 length = (qint64(data[0]) << 8 | data[1]) + 1;
    const QByteArrayView header(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const std::optional<zv::ByteSlice> slice = zv::byteSliceFor(header, length);
    if (!header.startsWith("bytes=") || !header.contains('-'))
        zv::fuzz::require(!slice, "only a bytes range with a dash slices");
    if (!slice)
        return 0;
    zv::fuzz::require(0 <= slice->first && slice->first <= slice->last && slice->last < length, "the slice lies inside");
    // A suffix of N bytes ends at the last byte and holds min(N, length) of them.
    const QByteArrayView rest = header.sliced(6);
    if (rest.startsWith('-')) {
        bool number = rest.size() > 1;
        qint64 n = 0;
        for (const char c : rest.sliced(1)) {
            number = number && c >= '0' && c <= '9' && n < 1'000'000'000'000LL;
            n = number ? n * 10 + (c - '0') : 0;
        }
        if (number) {
            zv::fuzz::require(slice->last == length - 1, "a suffix ends at the last byte");
            zv::fuzz::require(slice->last - slice->first + 1 == std::min(n, length), "a suffix holds the last N bytes");
        }
    }
    return 0;
}
