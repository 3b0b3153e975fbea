/*
 * Turns mDNS datagrams into structs and back. Parsing moves one bounds-checked cursor through the
 * packet, and the first read that fails makes the whole message fail, so callers get a complete
 * message or none. Writing appends to a growing buffer and notes a broken limit in a flag, which
 * decides at the end whether the bytes are handed out or an empty array is. Neither direction
 * keeps state between messages.
 */
#include "data/sources/mdns_packet.h"

#include <QString>

namespace zv {

namespace {

constexpr qsizetype kHeaderBytes = 12;
// The smallest question: the root name, type and class.
constexpr qsizetype kMinQuestionBytes = 5;
// The smallest record: the root name, type, class, TTL and data length.
constexpr qsizetype kMinRecordBytes = 11;
// The wire packs a flag into the class field, so it is split off on reading and put back on
// writing: 0x8001 reads as class 1 with the flag set.
constexpr quint16 kTopBit = 0x8000;

// Bytes from 0x80 up pass unchanged, so the UTF-8 of an instance label is compared exactly.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameLabel(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// A cursor over bytes it does not own; the view must stay valid while the reader is used. After a
// failed read the position may lie partway through a field, so the reader is not to be used
// further.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    qsizetype pos() const { return m_pos; }
    qsizetype left() const { return m_bytes.size() - m_pos; }

    bool u8(quint8 &out)
    {
        if (left() < 1)
            return false;
        out = quint8(m_bytes[m_pos++]);
        return true;
    }
    bool u16(quint16 &out)
    {
        if (left() < 2)
            return false;
        // Big-endian. The casts to quint8 keep a byte of 0x80 or more from being sign-extended:
        // 0x14 0xE9 gives 5353.
        out = quint16((quint8(m_bytes[m_pos]) << 8) | quint8(m_bytes[m_pos + 1]));
        m_pos += 2;
        return true;
    }
    bool u32(quint32 &out)
    {
        quint16 high = 0, low = 0;
        if (!u16(high) || !u16(low))
            return false;
        out = (quint32(high) << 16) | low;
        return true;
    }
    bool bytes(qsizetype count, QByteArray &out)
    {
        if (count < 0 || left() < count)
            return false;
        // A deep copy, so parsed records outlive the datagram's buffer.
        out = m_bytes.sliced(m_pos, count).toByteArray();
        m_pos += count;
        return true;
    }

    // The name at the reader's place, which must end (its in-place part) before `end`.
    // A pointer may only lead to a place before where the current part of the name began:
    // every jump lands earlier than the last, so a chain of them always ends.
    bool name(qsizetype end, MdnsName &out)
    {
        // `cursor` follows the pointers while m_pos moves just once, to the end of the in-place
        // part, where the next field starts.
        out.clear();
        qsizetype cursor = m_pos;
        qsizetype partStart = m_pos;
        qsizetype limit = end;
        bool jumped = false;
        // Counts the expanded name, wherever its parts lie, beginning with the root byte:
        // _googlecast, _tcp and local make 1 + 12 + 5 + 6 = 24.
        qsizetype wireBytes = 1;
        for (;;) {
            if (cursor >= limit)
                return false;
            const quint8 length = quint8(m_bytes[cursor]);
            if (length == 0) {
                if (!jumped)
                    m_pos = cursor + 1;
                return true;
            }
            // Two set top bits mark a pointer whose other 14 bits are an offset from the packet's
            // start: 0xC0 0x0C leads to 12, the first byte after the header.
            if ((length & 0xC0) == 0xC0) {
                if (cursor + 1 >= limit)
                    return false;
                const qsizetype target = ((length & 0x3F) << 8) | quint8(m_bytes[cursor + 1]);
                if (target < kHeaderBytes || target >= partStart)
                    return false;
                // The first pointer ends the in-place part; later ones are met elsewhere in the
                // packet and must not move the position.
                if (!jumped)
                    m_pos = cursor + 2;
                jumped = true;
                cursor = partStart = target;
                // What a pointer leads to was written before, anywhere in the packet.
                limit = m_bytes.size();
                continue;
            }
            // One top bit alone is a reserved label kind. Past this test a length is at most 63.
            if ((length & 0xC0) != 0)
                return false;
            if (cursor + 1 + length > limit)
                return false;
            wireBytes += 1 + length;
            if (wireBytes > kMdnsMaxNameBytes)
                return false;
            out.append(m_bytes.sliced(cursor + 1, length).toByteArray());
            cursor += 1 + length;
        }
    }

    bool question(MdnsQuestion &out)
    {
        quint16 qclass = 0;
        if (!name(m_bytes.size(), out.name) || !u16(out.type) || !u16(qclass))
            return false;
        out.unicastResponse = (qclass & kTopBit) != 0;
        out.qclass = qclass & ~kTopBit;
        return true;
    }

    bool record(MdnsRecord &out)
    {
        quint16 rclass = 0, length = 0;
        if (!name(m_bytes.size(), out.name) || !u16(out.type) || !u16(rclass) || !u32(out.ttl) || !u16(length))
            return false;
        out.cacheFlush = (rclass & kTopBit) != 0;
        out.rclass = rclass & ~kTopBit;
        // Must come before `end` is used as a limit, since name() indexes the packet up to that
        // limit without a further check of its size.
        if (left() < length)
            return false;
        const qsizetype end = m_pos + length;
        bool ok = false;
        switch (out.type) {
        case mdns_type::A:
            ok = length == 4 && bytes(4, out.address);
            break;
        case mdns_type::AAAA:
            ok = length == 16 && bytes(16, out.address);
            break;
        case mdns_type::PTR:
            ok = name(end, out.target);
            break;
        case mdns_type::SRV:
            // The three integers are bounded by the packet alone, so with a length under 6 they
            // would run into the next record; comparing the position with `end` refuses that.
            ok = u16(out.priority) && u16(out.weight) && u16(out.port) && m_pos <= end && name(end, out.target);
            break;
        case mdns_type::TXT:
            ok = true;
            // Empty data gives no strings, while a lone zero length byte gives one empty string.
            while (ok && m_pos < end) {
                quint8 textLength = 0;
                QByteArray text;
                ok = u8(textLength) && m_pos + textLength <= end && bytes(textLength, text);
                if (ok)
                    out.texts.append(text);
            }
            break;
        default:
            ok = bytes(length, out.rdata);
            break;
        }
        // Typed data fills its length exactly.
        return ok && m_pos == end;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// Breaking a limit does not stop the writing, it clears m_ok for good. What is appended after that
// does not matter, as take() then returns nothing.
class Writer
{
public:
    bool ok() const { return m_ok; }
    // Moves the buffer out, so it is the last call on a writer.
    QByteArray take() { return m_ok ? std::move(m_out) : QByteArray(); }

    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v)
    {
        m_out.append(char(v >> 8));
        m_out.append(char(v & 0xFF));
    }
    void u32(quint32 v)
    {
        u16(quint16(v >> 16));
        u16(quint16(v & 0xFFFF));
    }
    void count(qsizetype n)
    {
        if (n > 0xFFFF)
            m_ok = false;
        u16(quint16(n));
    }
    void name(const MdnsName &labels)
    {
        qsizetype wireBytes = 1;
        for (const QByteArray &label : labels) {
            // An empty label would write the zero byte that ends a name, and a length of 64 or
            // more would set the bits that mark pointers and reserved kinds.
            if (label.isEmpty() || label.size() > 63) {
                m_ok = false;
                return;
            }
            wireBytes += 1 + label.size();
            u8(quint8(label.size()));
            m_out.append(label);
        }
        if (wireBytes > kMdnsMaxNameBytes)
            m_ok = false;
        u8(0);
    }
    void question(const MdnsQuestion &q)
    {
        name(q.name);
        u16(q.type);
        u16(quint16(q.qclass | (q.unicastResponse ? kTopBit : 0)));
    }
    void record(const MdnsRecord &r)
    {
        name(r.name);
        u16(r.type);
        u16(quint16(r.rclass | (r.cacheFlush ? kTopBit : 0)));
        u32(r.ttl);
        // The data's length is known only after it is written, so two zero bytes hold its place
        // and are patched below. For an A record the buffer grows by 2 + 4 bytes from here, giving
        // 4.
        const qsizetype lengthAt = m_out.size();
        u16(0);
        switch (r.type) {
        case mdns_type::A:
        case mdns_type::AAAA:
            if (r.address.size() != (r.type == mdns_type::A ? 4 : 16))
                m_ok = false;
            m_out.append(r.address);
            break;
        case mdns_type::PTR:
            name(r.target);
            break;
        case mdns_type::SRV:
            u16(r.priority);
            u16(r.weight);
            u16(r.port);
            name(r.target);
            break;
        case mdns_type::TXT:
            for (const QByteArray &text : r.texts) {
                if (text.size() > 255)
                    m_ok = false;
                u8(quint8(text.size()));
                m_out.append(text);
            }
            break;
        default:
            m_out.append(r.rdata);
            break;
        }
        const qsizetype length = m_out.size() - lengthAt - 2;
        if (length > 0xFFFF)
            m_ok = false;
        m_out[lengthAt] = char(length >> 8);
        m_out[lengthAt + 1] = char(length & 0xFF);
    }

private:
    QByteArray m_out;
    bool m_ok = true;
};

} // namespace

bool sameMdnsName(const MdnsName &a, const MdnsName &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameLabel(a[i], b[i]))
            return false;
    }
    return true;
}

// Empty parts are dropped, so a trailing dot changes nothing. Label lengths are not checked here;
// the writer refuses those over 63.
MdnsName mdnsNameFromDotted(QStringView dotted)
{
    MdnsName out;
    for (QStringView label : dotted.split(u'.', Qt::SkipEmptyParts))
        out.append(label.toUtf8());
    return out;
}

std::optional<MdnsMessage> parseMdnsMessage(QByteArrayView bytes)
{
    if (bytes.size() > kMdnsMaxMessageBytes || bytes.size() < kHeaderBytes)
        return std::nullopt;
    Reader reader(bytes);
    MdnsMessage message;
    quint16 questions = 0, answers = 0, authorities = 0, additionals = 0;
    // These six results can be ignored: the size test above guarantees the 12 header bytes.
    reader.u16(message.id);
    reader.u16(message.flags);
    reader.u16(questions);
    reader.u16(answers);
    reader.u16(authorities);
    reader.u16(additionals);
    // Counts the rest cannot hold are refused before anything is read or kept.
    const qsizetype least = qsizetype(questions) * kMinQuestionBytes
        + (qsizetype(answers) + authorities + additionals) * kMinRecordBytes;
    // A header claiming 65,535 answers would need at least 720,885 bytes and is refused here,
    // whatever follows it.
    if (least > reader.left())
        return std::nullopt;
    for (quint16 i = 0; i < questions; ++i) {
        MdnsQuestion q;
        if (!reader.question(q))
            return std::nullopt;
        message.questions.append(std::move(q));
    }
    const auto readRecords = [&reader](quint16 count, QList<MdnsRecord> &into) {
        for (quint16 i = 0; i < count; ++i) {
            MdnsRecord r;
            if (!reader.record(r))
                return false;
            into.append(std::move(r));
        }
        return true;
    };
    // The sections follow one another without markers, so they must be read in this order, and a
    // failure in one stops the rest.
    if (!readRecords(answers, message.answers) || !readRecords(authorities, message.authorities)
        || !readRecords(additionals, message.additionals))
        return std::nullopt;
    return message;
}

// The header's counts come from the lists themselves, and the sections are written in the order
// the parser reads them.
QByteArray writeMdnsMessage(const MdnsMessage &message)
{
    Writer writer;
    writer.u16(message.id);
    writer.u16(message.flags);
    writer.count(message.questions.size());
    writer.count(message.answers.size());
    writer.count(message.authorities.size());
    writer.count(message.additionals.size());
    for (const MdnsQuestion &q : message.questions)
        writer.question(q);
    for (const auto *section : {&message.answers, &message.authorities, &message.additionals}) {
        for (const MdnsRecord &r : *section)
            writer.record(r);
    }
    return writer.take();
}

} // namespace zv
