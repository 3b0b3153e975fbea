#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <optional>

namespace zv {

// A DNS name as its labels, root left out. Labels are the bytes as sent: an instance label may
// hold dots or any UTF-8, so a name is never joined into text and split again.
using MdnsName = QList<QByteArray>;

// DNS compares names without regard to ASCII case.
bool sameMdnsName(const MdnsName &a, const MdnsName &b);
// "_googlecast._tcp.local" split at its dots (our own names hold no escapes).
MdnsName mdnsNameFromDotted(QStringView dotted);

namespace mdns_type {
inline constexpr quint16 A = 1;
inline constexpr quint16 PTR = 12;
inline constexpr quint16 TXT = 16;
inline constexpr quint16 AAAA = 28;
inline constexpr quint16 SRV = 33;
} // namespace mdns_type

inline constexpr quint16 kMdnsClassIn = 1;
// Packets are refused past this size, as mDNS caps them.
inline constexpr qsizetype kMdnsMaxMessageBytes = 9000;
// A name's length on the wire: each label with its length byte, and the root.
inline constexpr qsizetype kMdnsMaxNameBytes = 255;

struct MdnsQuestion
{
    MdnsName name;
    quint16 type = 0;
    quint16 qclass = kMdnsClassIn;
    // The top bit of the class: the asker would take a unicast answer.
    bool unicastResponse = false;
    bool operator==(const MdnsQuestion &) const = default;
};

struct MdnsRecord
{
    MdnsName name;
    quint16 type = 0;
    quint16 rclass = kMdnsClassIn;
    // The top bit of the class: this set replaces what was known for the name and type.
    bool cacheFlush = false;
    quint32 ttl = 0;
    // PTR and SRV: the name pointed at.
    MdnsName target;
    quint16 priority = 0;
    quint16 weight = 0;
    quint16 port = 0;
    // A: 4 bytes, AAAA: 16 bytes.
    QByteArray address;
    // TXT: its character strings.
    QList<QByteArray> texts;
    // Any other type: the data as sent.
    QByteArray rdata;
    bool operator==(const MdnsRecord &) const = default;
};

struct MdnsMessage
{
    quint16 id = 0;
    quint16 flags = 0;
    QList<MdnsQuestion> questions;
    QList<MdnsRecord> answers;
    QList<MdnsRecord> authorities;
    QList<MdnsRecord> additionals;

    bool isResponse() const { return (flags & 0x8000) != 0; }
    // A response without an opcode or error code: the only kind mDNS takes in.
    bool isPlainResponse() const { return isResponse() && ((flags >> 11) & 0xF) == 0 && (flags & 0xF) == 0; }
    bool operator==(const MdnsMessage &) const = default;
};

// Reads one datagram; nothing at all when any part of it is out of bounds or malformed: over
// 9,000 bytes, counts the packet cannot hold, a name over 255 bytes or with a reserved label
// kind, a compression pointer that does not point back before the part of the name it sits in
// (so no loop can form), record data past its length or the packet, or typed data of the wrong
// size. Pure; never throws.
std::optional<MdnsMessage> parseMdnsMessage(QByteArrayView bytes);

// Writes a message without compression; empty when a label, name, text or count is past DNS's
// limits.
QByteArray writeMdnsMessage(const MdnsMessage &message);

} // namespace zv
