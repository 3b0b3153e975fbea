/*
 * Checks the DNS packet reader and writer at their limits, then the service table built on their
 * records. Good and broken packets come from the shared packet helpers; one compressed answer is
 * laid out by hand here, with its byte offsets worked out. The packet tests go from bytes to
 * message and back, while the table tests skip the bytes and hand ready-made messages to take,
 * looking at what each update reports as resolved.
 */
#include "data/sources/mdns_packet.h"

#include "data/sources/mdns_service_table.h"
#include "data/sources/mdns_test_packets.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::Bytes;

// What a receiver sends: the answer's names compressed against the question's, the SRV
// target named once and pointed at by its address record.
QByteArray compressedCastAnswer()
{
    // The pointers are absolute offsets, so changing a name's length or the order moves the
    // targets after it. The header fills 0 to 11; _googlecast takes 12 bytes from 12, _tcp 5 from
    // 24, and local starts at 29. The end byte at 35 and four bytes of type and class bring the
    // first answer to 40.
    Bytes b;
    b.header(1, 1, 0, 3);
    b.dotted("_googlecast._tcp.local").u16(mdns_type::PTR).u16(1); // 12: the question
    b.pointer(12).recordHead(mdns_type::PTR, 9);                    // 40: PTR answer, name at 12
    b.label("Cast-1").pointer(12);                                   // 52: its target
    // The data length of 15 is three 16-bit fields (6), the label cast-1 with its length byte (7)
    // and a pointer (2). The data starts at 73, which puts the target name at 79.
    b.pointer(52).recordHead(mdns_type::SRV, 15).u16(0).u16(0).u16(8009); // SRV at 61
    b.label("cast-1").pointer(29);                                   // 79: cast-1 + "local" at 29
    // 19 bytes: 14 characters and 3 characters, each string with its own length byte.
    b.pointer(52).recordHead(mdns_type::TXT, 19).label("fn=Living Room").label("md=");
    b.pointer(79).recordHead(mdns_type::A, 4).u32(0xC000020A);
    return b.take();
}

TEST(MdnsPacket, ACompressedAnswerReadsAsItsFullNames)
{
    const auto message = parseMdnsMessage(compressedCastAnswer());
    ASSERT_TRUE(message);
    ASSERT_EQ(message->answers.size(), 1);
    ASSERT_EQ(message->additionals.size(), 3);
    EXPECT_EQ(message->answers[0].target, test::castInstance(QStringLiteral("Cast-1")));
    const MdnsRecord &srv = message->additionals[0];
    EXPECT_EQ(srv.name, test::castInstance(QStringLiteral("Cast-1")));
    EXPECT_EQ(srv.port, 8009);
    EXPECT_EQ(srv.target, mdnsNameFromDotted(u"cast-1.local"));
    EXPECT_EQ(message->additionals[1].texts, (QList<QByteArray>{"fn=Living Room", "md="}));
    EXPECT_EQ(message->additionals[2].name, mdnsNameFromDotted(u"cast-1.local"));
    EXPECT_EQ(message->additionals[2].address, QByteArray::fromHex("c000020a"));

    // Written out flat and read again, it says the same.
    EXPECT_EQ(parseMdnsMessage(writeMdnsMessage(*message)), message);
}

TEST(MdnsPacket, HostilePacketsAreRefusedWhole)
{
    for (const test::HostilePacket &packet : test::hostilePackets())
        EXPECT_FALSE(parseMdnsMessage(packet.bytes)) << packet.what;
}

TEST(MdnsPacket, TheLimitsThemselvesAreAccepted)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"a 255-byte name", test::answerForLabels({63, 63, 63, 61})},
        {"9,000 bytes", test::paddedAnswer(9000)},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(parseMdnsMessage(c.bytes)) << c.what;
}

TEST(MdnsPacket, WhatDnsCannotCarryIsNotWritten)
{
    // Each message breaks one limit: a label of 64 bytes where 63 fit, and a text of 256 where its
    // length byte holds at most 255.
    MdnsMessage longLabel = test::response({test::ptrRecord(QString(64, u'x'))});
    MdnsMessage longText = test::response({test::txtRecord(QStringLiteral("Cast-1"), {QString(256, u'x')})});
    MdnsMessage longName = test::response({test::addressRecord(QString(), QStringLiteral("192.0.2.1"))});
    // Each label is legal by itself at 63 bytes, but four of them make 4 x 64 + 1 = 257 bytes,
    // over the 255 a name may have.
    longName.answers[0].name = MdnsName(4, QByteArray(63, 'x'));
    for (const MdnsMessage &m : {longLabel, longText, longName})
        EXPECT_TRUE(writeMdnsMessage(m).isEmpty());
}

TEST(MdnsServiceTable, TxtAttributesAreReadAsDnsSdWritesThem)
{
    MdnsServiceTable table(test::kCastType);
    table.want(QStringLiteral("Cast-1"));
    const auto update = table.take(test::response(
        {test::ptrRecord(QStringLiteral("Cast-1")), test::srvRecord(QStringLiteral("Cast-1"), QStringLiteral("cast-1.local"), 8009),
         test::txtRecord(QStringLiteral("Cast-1"),
                         {QStringLiteral("FN=Den"), QStringLiteral("fn=second"), QStringLiteral("md="), QStringLiteral("bare"),
                          QStringLiteral("=nokey"), QString(), QStringLiteral("ca=a=b")}),
         test::addressRecord(QStringLiteral("cast-1.local"), QStringLiteral("192.0.2.1"))}));
    ASSERT_EQ(update.resolved.size(), 1);
    // Seven strings leave four entries: keys are lowered, the first fn wins over the second, and a
    // key without a value counts the same as an empty one. The string without a key and the empty
    // string are dropped, and ca is split at its first equals sign only.
    const QMap<QString, QString> expected{{QStringLiteral("fn"), QStringLiteral("Den")},
                                          {QStringLiteral("md"), QString()},
                                          {QStringLiteral("bare"), QString()},
                                          {QStringLiteral("ca"), QStringLiteral("a=b")}};
    EXPECT_EQ(update.resolved[0].txt, expected);
}

TEST(MdnsServiceTable, AddressesFollowTheCacheFlushBitAndLinkLocalOnesKeepTheirInterface)
{
    MdnsServiceTable table(test::kCastType);
    table.want(QStringLiteral("Cast-1"));
    const QString host = QStringLiteral("cast-1.local");
    table.take(test::response({test::srvRecord(QStringLiteral("Cast-1"), host, 8009),
                               test::addressRecord(host, QStringLiteral("192.0.2.1"))}));
    // Without the bit an address adds to those known; with it, the set of its type replaces them.
    auto update = table.take(test::response({test::addressRecord(host, QStringLiteral("192.0.2.2"), false)}));
    // The second response carries an address record alone, yet the service is reported again, with
    // the SRV data taken earlier.
    ASSERT_EQ(update.resolved.size(), 1);
    EXPECT_EQ(update.resolved[0].hostAddresses, (QStringList{QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2")}));
    update = table.take(test::response({test::addressRecord(host, QStringLiteral("192.0.2.3")),
                                        test::addressRecord(host, QStringLiteral("fe80::1"))}),
                        QStringLiteral("eth7"));
    ASSERT_EQ(update.resolved.size(), 1);
    // The new IPv4 address has the flush bit by default and drops .1 and .2. The IPv6 one is of
    // another type, so it leaves .3 in place. Only the fe80 address gets the interface name after
    // a percent sign.
    EXPECT_EQ(update.resolved[0].hostAddresses, (QStringList{QStringLiteral("192.0.2.3"), QStringLiteral("fe80::1%eth7")}));
}

} // namespace
} // namespace zv
