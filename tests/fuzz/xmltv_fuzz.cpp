// An XMLTV guide as it arrives: in pieces, plain or gzip (sniffed as the import does), with
// the document's own encoding declaration. Where the pieces fall must not change what is read.
#include "fuzz_support.h"

#include "data/sources/gzip_inflater.h"
#include "data/sources/xmltv_parser.h"

#include <algorithm>
#include <optional>

ZV_FUZZ_INIT()

namespace {

struct Reading
{
    QList<zv::EpgRow> rows;
    bool failed = false;
};

Reading read(QByteArrayView bytes, qsizetype piece)
{
    Reading out;
    // A week's window as the import asks for it, around the fixtures' dates.
    zv::XmltvParser parser(1'704'067'200 - 86'400, 1'704'067'200 + 691'200);
    const zv::XmltvParser::RowSink sink = [&out](zv::EpgRow &&row) {
        zv::fuzz::require(!row.channelId.isEmpty(), "a row has a channel");
        zv::fuzz::require(row.end >= row.start, "a row never ends before it starts");
        out.rows.append(std::move(row));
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
                gzip->push(chunk, [&](QByteArrayView plain) {
                    // The import caps inflated bytes too; a small cap keeps the fuzzer quick.
                    inflated += plain.size();
                    if (inflated > 4 * 1024 * 1024)
                        throw zv::GzipError("too big");
                    return parser.feed(plain, sink);
                });
            } else {
                parser.feed(chunk, sink);
            }
        }
        if (gzip)
            gzip->finish();
        parser.finish(sink);
    } catch (const zv::XmltvError &) {
        out.failed = true;
    } catch (const zv::GzipError &) {
        out.failed = true;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the piece size, so splits land inside tags, entities and characters.
    const qsizetype piece = 1 + data[0] % 97;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Reading pieces = read(bytes, piece);
    const Reading whole = read(bytes, std::max<qsizetype>(1, bytes.size()));
    zv::fuzz::require(pieces.failed == whole.failed, "pieces fail where the whole document fails");
    // The import keeps what it read before a fault too, so those rows must agree as well.
    zv::fuzz::require(pieces.rows == whole.rows, "pieces give the rows of the whole document");
    return 0;
}
