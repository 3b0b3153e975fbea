/*
 * Builds mDNS input at two levels. The record helpers fill MdnsRecord values that response wraps
 * into a message, for tests that start from parsed data or feed the writer. The Bytes class
 * appends raw bytes without checking them, for packets with compression, wrong lengths or wrong
 * counts, and the packet builders below it use it to make answers at a limit and the list of
 * refused ones.
 */
#pragma once

// Answers as a receiver's responder sends them, and broken ones, for the mDNS tests.

#include "data/sources/mdns_packet.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace zv::test {

inline const QString kCastType = QStringLiteral("_googlecast._tcp");

// The instance goes in front as one label after the dotted part is split, so a space or a dot in
// it stays inside that label.
inline MdnsName castInstance(const QString &instance)
{
    MdnsName name = mdnsNameFromDotted(kCastType + QStringLiteral(".local"));
    name.prepend(instance.toUtf8());
    return name;
}

// Many instances share this name, so the flush bit is not set here, unlike in the SRV and TXT
// helpers, whose names belong to one instance.
inline MdnsRecord ptrRecord(const QString &instance)
{
    MdnsRecord r;
    r.name = mdnsNameFromDotted(kCastType + QStringLiteral(".local"));
    r.type = mdns_type::PTR;
    r.ttl = 120;
    r.target = castInstance(instance);
    return r;
}

inline MdnsRecord srvRecord(const QString &instance, const QString &host, quint16 port)
{
    MdnsRecord r;
    r.name = castInstance(instance);
    r.type = mdns_type::SRV;
    r.cacheFlush = true;
    r.ttl = 120;
    r.port = port;
    r.target = mdnsNameFromDotted(host);
    return r;
}

// Strings are taken over unchecked, even empty or oversized ones; tests use this to see what the
// reader and the writer make of them.
inline MdnsRecord txtRecord(const QString &instance, const QStringList &pairs)
{
    MdnsRecord r;
    r.name = castInstance(instance);
    r.type = mdns_type::TXT;
    r.cacheFlush = true;
    r.ttl = 4500;
    for (const QString &pair : pairs)
        r.texts.append(pair.toUtf8());
    return r;
}

// An A or AAAA record by the literal's kind.
inline MdnsRecord addressRecord(const QString &host, const QString &literal, bool cacheFlush = true)
{
    const QHostAddress address(literal);
    MdnsRecord r;
    r.name = mdnsNameFromDotted(host);
    r.cacheFlush = cacheFlush;
    r.ttl = 120;
    // Whatever is not IPv4 takes the AAAA branch, so the literal has to be a valid address of one
    // of the two kinds.
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        r.type = mdns_type::A;
        const quint32 v4 = address.toIPv4Address();
        const char bytes[] = {char(v4 >> 24), char(v4 >> 16), char(v4 >> 8), char(v4)};
        r.address = QByteArray(bytes, 4);
    } else {
        r.type = mdns_type::AAAA;
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        r.address = QByteArray(reinterpret_cast<const char *>(v6.c), 16);
    }
    return r;
}

inline MdnsMessage response(QList<MdnsRecord> answers, QList<MdnsRecord> additionals = {})
{
    MdnsMessage m;
    // The response bit (0x8000) together with the authoritative-answer bit (0x0400).
    m.flags = 0x8400;
    m.answers = std::move(answers);
    m.additionals = std::move(additionals);
    return m;
}

// Raw bytes, for what our writer would never put out.
class Bytes
{
public:
    // Keeps the low 8 bits. Like the other writers it returns the object itself, so a packet reads
    // as one chain in wire order.
    Bytes &u8(int v)
    {
        m_out.append(char(v));
        return *this;
    }
    Bytes &u16(int v) { return u8(v >> 8).u8(v & 0xFF); }
    Bytes &u32(quint32 v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    // The length byte is written as it comes. Up to 63 it makes a name label; TXT strings use the
    // same form with lengths up to 255.
    Bytes &label(const QByteArray &text)
    {
        m_out.append(char(text.size()));
        m_out.append(text);
        return *this;
    }
    // Splits at each dot and ends the name with a zero byte, so nothing can follow it; a name that
    // ends in a pointer is built from label and pointer.
    Bytes &dotted(const char *name)
    {
        for (const QByteArray &part : QByteArray(name).split('.'))
            label(part);
        return u8(0);
    }
    // The two top bits mark a pointer and the other 14 hold the offset, counted from the start of
    // the header. The first name of a packet is therefore at 12.
    Bytes &pointer(int offset) { return u16(0xC000 | offset); }
    // A response header with these counts.
    Bytes &header(int questions, int answers, int authorities = 0, int additionals = 0)
    {
        return u16(0).u16(0x8400).u16(questions).u16(answers).u16(authorities).u16(additionals);
    }
    // Type, class, TTL and data length of a record after its name.
    Bytes &recordHead(int type, int length) { return u16(type).u16(1).u32(120).u16(length); }
    // No length byte goes in front, which lets a packet claim more than it holds.
    Bytes &raw(const QByteArray &bytes)
    {
        m_out.append(bytes);
        return *this;
    }
    QByteArray take() const { return m_out; }
    qsizetype size() const { return m_out.size(); }

private:
    QByteArray m_out;
};

struct HostilePacket
{
    const char *what;
    QByteArray bytes;
};

// A response whose one answer is an A record for a name of these labels.
inline QByteArray answerForLabels(const QList<int> &labelSizes)
{
    // The name takes the sum of the sizes, one byte per label and one end byte; sizes of 63, 63,
    // 63 and 62 give 256.
    Bytes b;
    b.header(0, 1);
    for (int size : labelSizes)
        b.label(QByteArray(size, 'x'));
    return b.u8(0).recordHead(mdns_type::A, 4).u32(0xC0000201).take();
}

// A PTR answer padded with a TXT answer of filler strings to `total` bytes.
inline QByteArray paddedAnswer(qsizetype total)
{
    Bytes b;
    b.header(0, 2).dotted("_googlecast._tcp.local").recordHead(mdns_type::PTR, 9).label("Cast-1").pointer(12);
    b.pointer(12);
    // The 10 is the record head still to be written. Header, first answer and this name take 57
    // bytes, so a total of 9000 leaves 8933 for data. The total must exceed 67.
    const qsizetype dataLength = total - b.size() - 10;
    b.recordHead(mdns_type::TXT, int(dataLength));
    qsizetype left = dataLength;
    while (left > 0) {
        // A string holds at most 255 bytes and costs one more for its length. 8933 bytes become 34
        // full strings (8704) and one of 228, which uses up the last 229.
        const qsizetype text = std::min<qsizetype>(left - 1, 255);
        b.label(QByteArray(text, 'p'));
        left -= text + 1;
    }
    return b.take();
}

// Every one of them must be refused whole.
inline QList<HostilePacket> hostilePackets()
{
    // Names start at 12, and an A answer with a pointer for a name takes 16 bytes, so the second
    // answer is at 28. Where possible a packet has a single fault: the forward pointer leads to a
    // well-formed name, so only its direction is wrong. In the own-name case ab is at 12 and cd at
    // 15, so the pointer to 15 repeats cd without end. The long TXT string would still lie inside
    // the packet, because another answer follows; it leaves only its record.
    return {
        {"a name that points at itself", Bytes().header(0, 1).pointer(12).recordHead(mdns_type::A, 4).u32(1).take()},
        {"two pointers that point at each other",
         Bytes().header(0, 2).pointer(28).recordHead(mdns_type::A, 4).u32(1).pointer(12).recordHead(mdns_type::A, 4).u32(1).take()},
        {"a pointer forward to a good name",
         Bytes().header(0, 2).pointer(28).recordHead(mdns_type::A, 4).u32(1).dotted("cast.local").recordHead(mdns_type::A, 4).u32(1).take()},
        {"a pointer into the header", Bytes().header(0, 1).pointer(2).recordHead(mdns_type::A, 4).u32(1).take()},
        {"a pointer back into the middle of its own name",
         Bytes().header(0, 1).label("ab").label("cd").pointer(15).recordHead(mdns_type::A, 4).u32(1).take()},
        {"a 256-byte name", answerForLabels({63, 63, 63, 62})},
        {"a reserved label kind", Bytes().header(0, 1).u8(0x41).u8('x').u8(0).recordHead(mdns_type::A, 4).u32(1).take()},
        {"a label past the end", Bytes().header(0, 1).u8(20).raw("short").take()},
        {"more answers counted than sent", Bytes().header(0, 3).dotted("cast.local").recordHead(mdns_type::A, 4).u32(1).take()},
        {"counts no packet could hold", Bytes().header(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF).take()},
        {"record data past the end", Bytes().header(0, 1).dotted("cast.local").recordHead(mdns_type::A, 4).u16(1).take()},
        {"record data longer than the packet", Bytes().header(0, 1).dotted("cast.local").recordHead(mdns_type::TXT, 0xFFFF).label("fn=x").take()},
        {"an address of the wrong size", Bytes().header(0, 1).dotted("cast.local").recordHead(mdns_type::A, 5).u32(1).u8(0).take()},
        {"a TXT string past its record",
         Bytes().header(0, 2).dotted("cast.local").recordHead(mdns_type::TXT, 3).u8(9).raw("fn").dotted("cast.local").recordHead(mdns_type::A, 4).u32(1).take()},
        {"an SRV shorter than its fields", Bytes().header(0, 1).dotted("cast.local").recordHead(mdns_type::SRV, 4).u16(0).u16(0).take()},
        {"a PTR whose target runs past its data",
         Bytes().header(0, 1).dotted("_googlecast._tcp.local").recordHead(mdns_type::PTR, 3).label("Cast-1").pointer(12).take()},
        {"9,001 bytes", paddedAnswer(9001)},
        {"a header cut short", Bytes().u16(0).u16(0x8400).u16(0).take()},
    };
}

} // namespace zv::test
