// An XMLTV guide as it arrives: in pieces, plain or gzip (sniffed as the import does), with
// the document's own encoding declaration.
#include "fuzz_support.h"

#include "data/sources/gzip_inflater.h"
#include "data/sources/xmltv_parser.h"

#include <algorithm>
#include <optional>

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the piece size, so splits land inside tags, entities and characters.
    const qsizetype piece = 1 + data[0] % 97;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // A week's window as the import asks for it, around the fixtures' dates.
    zv::XmltvParser parser(1'704'067'200 - 86'400, 1'704'067'200 + 691'200);
    const zv::XmltvParser::RowSink sink = [](zv::EpgRow &&row) {
        zv::fuzz::require(!row.channelId.isEmpty(), "a row has a channel");
        zv::fuzz::require(row.end >= row.start, "a row never ends before it starts");
        return true;
    };
    std::optional<zv::GzipInflater> gzip;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B)
        gzip.emplace();
    qint64 inflated = 0;
    try {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            const QByteArrayView chunk = bytes.sliced(at, std::min(piece, bytes.size() - at));
            if (gzip) {
                gzip->push(chunk, [&](QByteArrayView out) {
                    // The import's own cap on inflated bytes, scaled down for the fuzzer.
                    inflated += out.size();
                    if (inflated > 8 * 1024 * 1024)
                        return false;
                    return parser.feed(out, sink);
                });
            } else {
                parser.feed(chunk, sink);
            }
        }
        if (gzip)
            gzip->finish();
        parser.finish(sink);
    } catch (const zv::XmltvError &) {
    } catch (const zv::GzipError &) {
    }
    return 0;
}
