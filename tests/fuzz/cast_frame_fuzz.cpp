// Cast v2 frames as a receiver's socket hands them over, through the frame reader and the
// message decoder. The first byte sets the size of the pieces the rest arrives in.
#include "fuzz_support.h"

#include "data/sources/cast_message_codec.h"

#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

using namespace zv;

struct Reading
{
    QList<CastMessage> messages;
    bool broken = false;
};

Reading readInPieces(QByteArrayView bytes, qsizetype piece)
{
    Reading out;
    CastFrameReader reader;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
        while (std::optional<CastMessage> message = reader.next())
            out.messages.append(*message);
    }
    out.broken = reader.broken();
    zv::fuzz::require(out.broken == !reader.failure().isEmpty(), "a broken reader says why");
    zv::fuzz::require(!reader.next().has_value() || !out.broken, "a broken reader yields nothing");
    return out;
}

// Encoding writes the payload the type names and no other; what it wrote reads back the same.
void requireRoundTrip(const CastMessage &message)
{
    CastMessage kept = message;
    if (kept.payloadType == CastMessage::PayloadType::binary)
        kept.payloadUtf8.clear();
    else
        kept.payloadBinary.clear();
    const std::optional<CastMessage> again = decodeCastMessage(encodeCastMessage(kept));
    zv::fuzz::require(again.has_value(), "an encoded message decodes");
    zv::fuzz::require(*again == kept, "an encoded message reads back the same");
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 64) + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const Reading whole = readInPieces(bytes, std::max<qsizetype>(bytes.size(), 1));
    const Reading pieces = readInPieces(bytes, piece);
    zv::fuzz::require(whole.broken == pieces.broken, "pieces break the reader as the whole does");
    zv::fuzz::require(whole.messages == pieces.messages, "pieces read as the whole does");
    for (const CastMessage &message : whole.messages)
        requireRoundTrip(message);

    // The same bytes as one message, without a frame.
    if (const std::optional<CastMessage> message = decodeCastMessage(bytes))
        requireRoundTrip(*message);
    return 0;
}
