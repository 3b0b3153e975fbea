#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zv {

// The largest message a frame may carry; receivers refuse anything longer, and so do we.
inline constexpr qsizetype kCastMaxMessageBytes = 65536;

// One Cast channel message: the protobuf message every Cast v2 frame carries, decoded by hand
// because one flat message does not warrant protoc and libprotobuf at build time.
struct CastMessage
{
    enum class PayloadType { string = 0, binary = 1 };

    // CASTV2_1_0 is the only version there is.
    int protocolVersion = 0;
    QString sourceId;
    QString destinationId;
    QString nameSpace;
    PayloadType payloadType = PayloadType::string;
    QString payloadUtf8;
    QByteArray payloadBinary;

    bool operator==(const CastMessage &) const = default;
};

// The message in protobuf wire form: fields 1 to 5 always, then the payload its type names.
QByteArray encodeCastMessage(const CastMessage &message);
// The message behind a 4-byte big-endian length.
QByteArray encodeCastFrame(const CastMessage &message);

// Reads one message in wire form; unknown fields are skipped by their wire type. None when the
// bytes are not a well-formed message (a truncated varint or field, a bad wire type or field
// number, groups that do not close).
std::optional<CastMessage> decodeCastMessage(QByteArrayView bytes);

// Cuts socket bytes into messages. Once a frame is too long or malformed the reader is broken
// for good: a stream that lost its framing cannot be trusted again.
class CastFrameReader
{
public:
    void feed(QByteArrayView bytes);
    // The next whole message, or none while one is incomplete or the reader is broken.
    std::optional<CastMessage> next();

    bool broken() const { return !m_failure.isEmpty(); }
    // Why the reader broke, for the log; empty while it reads on.
    QString failure() const { return m_failure; }

private:
    QByteArray m_pending;
    qsizetype m_offset = 0;
    QString m_failure;
};

} // namespace zv
