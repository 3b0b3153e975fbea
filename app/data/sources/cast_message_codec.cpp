/*
 * Converts the one protobuf message of a Cast channel to and from bytes by hand, and cuts a byte
 * stream into such messages. Encoding appends field after field to one array; decoding walks a
 * bounded pointer pair that only moves forward, and a step that fails there ends as nullopt. A
 * stream is fed in pieces of any size, and next() is then called until it returns none. After the
 * first failure both feed() and next() do nothing more.
 */
#include "data/sources/cast_message_codec.h"

#include <QtEndian>

namespace zv {

namespace {

enum WireType : quint32 { Varint = 0, Fixed64 = 1, LengthDelimited = 2, StartGroup = 3, EndGroup = 4, Fixed32 = 5 };

enum Field : quint32 {
    ProtocolVersion = 1,
    SourceId = 2,
    DestinationId = 3,
    Namespace = 4,
    PayloadTypeField = 5,
    PayloadUtf8 = 6,
    PayloadBinary = 7,
};

// Equals 536870911, protobuf's highest field number. Within this limit a field number fits the
// quint32 that tag() hands out.
constexpr quint64 kMaxFieldNumber = (1u << 29) - 1;
// Nested groups are only ever skipped; a bound keeps hostile nesting off the stack.
constexpr int kMaxGroupDepth = 32;

// Writes seven bits per byte, lowest group first, with the top bit set on each byte but the last.
// 300 gives 0xAC (low bits 0x2C plus 0x80), then 2. Zero still yields one byte.
void putVarint(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

void putTag(QByteArray &out, quint32 field, WireType type)
{
    // The low three bits hold the wire type: field 2 as LengthDelimited is 2 << 3 | 2 = 0x12.
    putVarint(out, (quint64(field) << 3) | type);
}

// Enums travel as int32, and a negative int32 as its 64-bit sign extension.
void putEnum(QByteArray &out, quint32 field, int value)
{
    putTag(out, field, Varint);
    // -1 therefore takes ten bytes, and the decoder's cut to 32 bits turns it back into -1.
    putVarint(out, quint64(qint64(value)));
}

void putBytes(QByteArray &out, quint32 field, QByteArrayView bytes)
{
    putTag(out, field, LengthDelimited);
    // The length counts bytes, not characters, so text has to be UTF-8 before it gets here. An
    // empty value is still written, as a tag and a zero length.
    putVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

// Borrows the bytes and never copies them, so they must outlive the reader and the views it hands
// out. A method that returns false may already have moved the position; the reader is of no use
// after that.
class WireReader
{
public:
    explicit WireReader(QByteArrayView bytes)
        : m_at(reinterpret_cast<const uchar *>(bytes.data()))
        , m_end(m_at + bytes.size())
    {}

    bool atEnd() const { return m_at == m_end; }

    bool varint(quint64 &value)
    {
        value = 0;
        // Ten groups of seven bits are enough for 64 bits; the last one is shifted by 63.
        for (int i = 0; i < 10; ++i) {
            if (m_at == m_end)
                return false;
            const uchar byte = *m_at++;
            // The tenth byte holds the 64th bit alone; anything more overflows.
            if (i == 9 && byte > 1)
                return false;
            // Widened before the shift, because the masked byte is an int and shifts of up to 63
            // bits would overflow it.
            value |= quint64(byte & 0x7f) << (7 * i);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    bool tag(quint32 &field, quint32 &type)
    {
        quint64 raw = 0;
        if (!varint(raw))
            return false;
        field = quint32(raw >> 3);
        type = quint32(raw & 7);
        return (raw >> 3) != 0 && (raw >> 3) <= kMaxFieldNumber;
    }

    bool lengthDelimited(QByteArrayView &bytes)
    {
        quint64 length = 0;
        // Compared with the bytes left instead of being added to the pointer, which a huge length
        // would carry past the end. The check also makes the narrowing to qsizetype lossless.
        if (!varint(length) || length > quint64(m_end - m_at))
            return false;
        bytes = QByteArrayView(reinterpret_cast<const char *>(m_at), qsizetype(length));
        m_at += length;
        return true;
    }

    // Steps over one value whose tag has already been read. The field number matters only for a
    // group, which must be closed by an end tag of the same number.
    bool skip(quint32 field, quint32 type, int depth = 0)
    {
        quint64 ignored = 0;
        QByteArrayView ignoredBytes;
        switch (type) {
        case Varint:
            return varint(ignored);
        case Fixed64:
            return advance(8);
        case Fixed32:
            return advance(4);
        case LengthDelimited:
            return lengthDelimited(ignoredBytes);
        case StartGroup:
            // The outermost group has depth 0, so 32 levels are accepted and the 33rd fails.
            if (depth >= kMaxGroupDepth)
                return false;
            for (;;) {
                quint32 innerField = 0, innerType = 0;
                if (!tag(innerField, innerType))
                    return false;
                // Tested before skip() is called, since skip() takes an end tag for an error.
                if (innerType == EndGroup)
                    return innerField == field;
                if (!skip(innerField, innerType, depth + 1))
                    return false;
            }
        default:
            // An end without its start, or wire types 6 and 7, which do not exist.
            return false;
        }
    }

private:
    bool advance(qsizetype count)
    {
        if (m_end - m_at < count)
            return false;
        m_at += count;
        return true;
    }

    const uchar *m_at;
    const uchar *m_end;
};

} // namespace

QByteArray encodeCastMessage(const CastMessage &message)
{
    QByteArray out;
    putEnum(out, ProtocolVersion, message.protocolVersion);
    putBytes(out, SourceId, message.sourceId.toUtf8());
    putBytes(out, DestinationId, message.destinationId.toUtf8());
    putBytes(out, Namespace, message.nameSpace.toUtf8());
    putEnum(out, PayloadTypeField, int(message.payloadType));
    // Any other value, even an unknown number kept by the decoder, takes the text branch. The
    // payload that is not chosen is not written.
    if (message.payloadType == CastMessage::PayloadType::binary)
        putBytes(out, PayloadBinary, message.payloadBinary);
    else
        putBytes(out, PayloadUtf8, message.payloadUtf8.toUtf8());
    return out;
}

QByteArray encodeCastFrame(const CastMessage &message)
{
    const QByteArray body = encodeCastMessage(message);
    QByteArray frame(4, Qt::Uninitialized);
    // Fills all four uninitialized bytes. The length covers the body without this header: 300
    // bytes give 00 00 01 2C.
    qToBigEndian(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

// Fields may come in any order; a repeated one overwrites the earlier value and a missing one
// keeps its default. Empty input thus gives a default message, not an error.
std::optional<CastMessage> decodeCastMessage(QByteArrayView bytes)
{
    CastMessage message;
    WireReader reader(bytes);
    while (!reader.atEnd()) {
        quint32 field = 0, type = 0;
        if (!reader.tag(field, type))
            return std::nullopt;
        const bool isVarint = type == Varint;
        const bool isBytes = type == LengthDelimited;
        quint64 number = 0;
        QByteArrayView value;
        // A known field in another wire type than its own is skipped, as protobuf does.
        if (isVarint && (field == ProtocolVersion || field == PayloadTypeField)) {
            if (!reader.varint(number))
                return std::nullopt;
            // An enum is an int32: the low 32 bits.
            const int asInt = int(qint32(quint32(number)));
            if (field == ProtocolVersion)
                message.protocolVersion = asInt;
            else
                message.payloadType = CastMessage::PayloadType(asInt);
        } else if (isBytes && field >= SourceId && field <= PayloadBinary && field != PayloadTypeField) {
            if (!reader.lengthDelimited(value))
                return std::nullopt;
            switch (field) {
            case SourceId: message.sourceId = QString::fromUtf8(value); break;
            case DestinationId: message.destinationId = QString::fromUtf8(value); break;
            case Namespace: message.nameSpace = QString::fromUtf8(value); break;
            case PayloadUtf8: message.payloadUtf8 = QString::fromUtf8(value); break;
            // Only PayloadBinary is left for this case, given the range test above. The copy frees
            // the message from the caller's buffer.
            default: message.payloadBinary = value.toByteArray(); break;
            }
        } else if (!reader.skip(field, type)) {
            return std::nullopt;
        }
    }
    return message;
}

void CastFrameReader::feed(QByteArrayView bytes)
{
    if (broken())
        return;
    // Drop what was read once it is most of the buffer, so a long session keeps no history.
    if (m_offset > 0 && m_offset >= m_pending.size() / 2) {
        // With 1000 bytes held and 500 read, the 500 unread ones move to the front. Waiting for
        // half keeps the moving in proportion to what is dropped, where a removal per frame would
        // shift the rest each time.
        m_pending.remove(0, m_offset);
        m_offset = 0;
    }
    m_pending.append(bytes);
}

std::optional<CastMessage> CastFrameReader::next()
{
    if (broken() || m_pending.size() - m_offset < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_pending.constData() + m_offset);
    // Judged on the length alone: a hostile peer need not send the bytes it announces.
    if (length > quint32(kCastMaxMessageBytes)) {
        // The text doubles as the broken flag, so each failure must set a non-empty one.
        m_failure = QStringLiteral("a frame of %1 bytes, over %2").arg(length).arg(kCastMaxMessageBytes);
        return std::nullopt;
    }
    // Nothing is consumed while the body is incomplete, so the next call reads the same length
    // again.
    if (m_pending.size() - m_offset - 4 < qsizetype(length))
        return std::nullopt;
    std::optional<CastMessage> message =
        decodeCastMessage(QByteArrayView(m_pending.constData() + m_offset + 4, qsizetype(length)));
    if (!message) {
        m_failure = QStringLiteral("a malformed message of %1 bytes").arg(length);
        return std::nullopt;
    }
    // Moves on only after a successful decode. The bytes stay in the buffer until feed() drops
    // them, so several frames can be taken without shifting it.
    m_offset += 4 + qsizetype(length);
    return message;
}

} // namespace zv
