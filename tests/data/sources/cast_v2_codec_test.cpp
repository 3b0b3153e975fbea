#include "data/sources/cast_message_codec.h"

#include "core/async/clock.h"
#include "data/sources/cast_v2_client.h"
#include "support/fake_cast_receiver.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace zv {
namespace {

const QString kProtoc = QStringLiteral("/usr/bin/protoc");

QString protoDir()
{
    return QDir(qEnvironmentVariable("ZV_SOURCE_DIR")).filePath(QStringLiteral("tests/data/sources"));
}

struct ProtocRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProtocRun protoc(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(kProtoc, QStringList{QStringLiteral("--proto_path=") + protoDir()} + arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30'000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The value of a text-format line `name: "…"`, C escapes undone (protoc writes bytes beyond
// ASCII as octal escapes).
QByteArray quotedValue(const QByteArray &text, const QByteArray &name)
{
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith(name + ": \"") || !trimmed.endsWith('"'))
            continue;
        const QByteArray quoted = trimmed.mid(name.size() + 3, trimmed.size() - name.size() - 4);
        QByteArray out;
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            if (quoted[i] != '\\' || i + 1 == quoted.size()) {
                out.append(quoted[i]);
                continue;
            }
            const char next = quoted[++i];
            if (next >= '0' && next <= '7') {
                int value = 0, digits = 0;
                while (digits < 3 && i < quoted.size() && quoted[i] >= '0' && quoted[i] <= '7')
                    value = value * 8 + (quoted[i++] - '0'), ++digits;
                --i;
                out.append(char(value));
            } else if (next == 'n') {
                out.append('\n');
            } else if (next == 't') {
                out.append('\t');
            } else if (next == 'r') {
                out.append('\r');
            } else {
                out.append(next);
            }
        }
        return out;
    }
    return {};
}

bool hasLine(const QByteArray &text, const QByteArray &wanted)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.trimmed() == wanted)
            return true;
    return false;
}

#define SKIP_WITHOUT_PROTOC()                                                                              \
    if (!QFile::exists(kProtoc))                                                                           \
    GTEST_SKIP() << "protoc is not installed at /usr/bin/protoc (Debian package protobuf-compiler)"

TEST(CastV2CodecTest, OurLoadFrameAsSentReadsInProtoc)
{
    SKIP_WITHOUT_PROTOC();
    FakeClock clock;
    test::FakeCastReceiver fake;
    std::unique_ptr<CastSession> session = test::runTask(startCastV2SessionWith(fake.target(), CastV2Options{&clock}));
    session->send(kCastReceiverNs, QJsonObject{{QStringLiteral("type"), QStringLiteral("LAUNCH")}, {QStringLiteral("appId"), QStringLiteral("CC1AD845")}});
    ASSERT_TRUE(test::waitUntil([&] { return session->state() == CastSessionState::connected; }));
    // Characters beyond ASCII: the lengths are of UTF-8 bytes, not of characters.
    const QJsonObject load{
        {QStringLiteral("type"), QStringLiteral("LOAD")},
        {QStringLiteral("requestId"), 1},
        {QStringLiteral("autoplay"), true},
        {QStringLiteral("currentTime"), 0},
        {QStringLiteral("media"), QJsonObject{{QStringLiteral("contentId"), QStringLiteral("http://127.0.0.1:8080/live/u/p/7.m3u8")},
                                              {QStringLiteral("contentType"), QStringLiteral("application/x-mpegurl")},
                                              {QStringLiteral("streamType"), QStringLiteral("LIVE")},
                                              {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("metadataType"), 0},
                                                                                       {QStringLiteral("title"), QStringLiteral("Ünïcødé · 東京")}}}}},
    };
    session->send(kCastMediaNs, load);
    ASSERT_TRUE(test::waitUntil([&] { return !fake.received(QStringLiteral("LOAD")).isEmpty(); }));

    // The frames as they came off the wire, cut by their own lengths; the LOAD is the last.
    const QByteArray bytes = fake.receivedBytes(1);
    QByteArray last;
    for (qsizetype at = 0; at < bytes.size();) {
        ASSERT_GE(bytes.size() - at, 4);
        const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + at);
        ASSERT_LE(at + 4 + length, bytes.size());
        last = bytes.mid(at + 4, length);
        at += 4 + length;
    }

    const ProtocRun raw = protoc({QStringLiteral("--decode_raw")}, last);
    ASSERT_EQ(raw.exitCode, 0) << raw.err.toStdString();
    EXPECT_TRUE(hasLine(raw.out, "1: 0")) << raw.out.toStdString();
    EXPECT_TRUE(hasLine(raw.out, "2: \"sender-0\"")) << raw.out.toStdString();
    EXPECT_TRUE(hasLine(raw.out, "3: \"fake-1\"")) << raw.out.toStdString();
    EXPECT_TRUE(hasLine(raw.out, "4: \"urn:x-cast:com.google.cast.media\"")) << raw.out.toStdString();
    EXPECT_TRUE(hasLine(raw.out, "5: 0")) << raw.out.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(quotedValue(raw.out, "6")).object(), load);

    // Read by the message's own description, the required fields are all there, in their types.
    const ProtocRun named = protoc({QStringLiteral("--decode=zv.test.CastMessage"), QStringLiteral("cast_channel.proto")}, last);
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_TRUE(hasLine(named.out, "protocol_version: CASTV2_1_0")) << named.out.toStdString();
    EXPECT_TRUE(hasLine(named.out, "payload_type: STRING")) << named.out.toStdString();
    EXPECT_EQ(quotedValue(named.out, "namespace"), kCastMediaNs.toUtf8());
    EXPECT_EQ(QJsonDocument::fromJson(quotedValue(named.out, "payload_utf8")).object(), load);
}

TEST(CastV2CodecTest, FramesMadeByProtocDecode)
{
    SKIP_WITHOUT_PROTOC();
    const QByteArray head = "protocol_version: CASTV2_1_0\n"
                            "source_id: \"receiver-0\"\n"
                            "destination_id: \"sender-0\"\n"
                            "namespace: \"urn:x-cast:com.google.cast.receiver\"\n";
    const QByteArray status = "payload_type: STRING\n"
                              "payload_utf8: \"{\\\"type\\\":\\\"RECEIVER_STATUS\\\",\\\"name\\\":\\\"K\\303\\274che\\\"}\"\n";
    CastMessage expected;
    expected.sourceId = QStringLiteral("receiver-0");
    expected.destinationId = QStringLiteral("sender-0");
    expected.nameSpace = kCastReceiverNs;
    expected.payloadUtf8 = QStringLiteral("{\"type\":\"RECEIVER_STATUS\",\"name\":\"Küche\"}");
    CastMessage binary = expected;
    binary.payloadType = CastMessage::PayloadType::binary;
    binary.payloadUtf8.clear();
    binary.payloadBinary = QByteArray("\x00\x01\xff", 3);

    const struct
    {
        const char *what;
        const char *type;
        QByteArray text;
        CastMessage expected;
    } cases[] = {
        {"a text payload", "zv.test.CastMessage", head + status, expected},
        {"a binary payload", "zv.test.CastMessage", head + "payload_type: BINARY\npayload_binary: \"\\000\\001\\377\"\n", binary},
        {"fields of every wire type we do not know", "zv.test.CastMessageWithExtras",
         "extra_fixed32: 7\nextra_fixed64: 9\nextra_varints: -1\nextra_varints: 300\n"
         "extra_message { protocol_version: CASTV2_1_0 source_id: \"x\" destination_id: \"y\" namespace: \"z\" payload_type: BINARY }\n"
         "Extra { inner: -5 Deeper { text: \"deep\" } }\nfar_field: 18446744073709551615\n"
             + head + status,
         expected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProtocRun encoded = protoc({QStringLiteral("--encode=") + QString::fromLatin1(c.type), QStringLiteral("cast_channel.proto")}, c.text);
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
        EXPECT_EQ(decodeCastMessage(encoded.out), c.expected);

        // Two frames, fed a byte at a time as a slow socket would.
        const QByteArray frame = castFrame(encoded.out);
        CastFrameReader reader;
        QList<CastMessage> read;
        for (const char byte : frame + frame) {
            reader.feed(QByteArrayView(&byte, 1));
            while (std::optional<CastMessage> message = reader.next())
                read.append(*message);
        }
        EXPECT_FALSE(reader.broken());
        EXPECT_EQ(read, (QList<CastMessage>{c.expected, c.expected}));
    }
}

TEST(CastV2CodecTest, TheReaderRefusesLongFramesAndMalformedMessages)
{
    CastMessage large;
    large.nameSpace = kCastMediaNs;
    large.payloadUtf8 = QString(kCastMaxMessageBytes, u'x');
    while (encodeCastMessage(large).size() > kCastMaxMessageBytes)
        large.payloadUtf8.chop(1);
    ASSERT_EQ(encodeCastMessage(large).size(), kCastMaxMessageBytes);

    const struct
    {
        const char *what;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"65,536 bytes", encodeCastFrame(large), true},
        {"an empty message", castFrame({}), true},
        {"an unknown group that closes", castFrame(QByteArray::fromHex("630801640a0178")), true},
        // Refused on the length alone, before any of its bytes.
        {"a length of 65,537", QByteArray::fromHex("00010001"), false},
        {"a length of 4 GiB", QByteArray::fromHex("ffffffff"), false},
        {"a truncated varint", castFrame(QByteArray::fromHex("0880")), false},
        {"a varint of eleven bytes", castFrame(QByteArray::fromHex("08ffffffffffffffffffff01")), false},
        {"a varint past 64 bits", castFrame(QByteArray::fromHex("08ffffffffffffffffff02")), false},
        {"a string past the end", castFrame(QByteArray::fromHex("120561")), false},
        {"a fixed64 cut short", castFrame(QByteArray::fromHex("41010203")), false},
        {"wire type 6", castFrame(QByteArray::fromHex("0e")), false},
        {"wire type 7", castFrame(QByteArray::fromHex("0f")), false},
        {"field number 0", castFrame(QByteArray::fromHex("0001")), false},
        {"an end of group without its start", castFrame(QByteArray::fromHex("0c")), false},
        {"a group that never closes", castFrame(QByteArray::fromHex("630801")), false},
        {"a group closed under another number", castFrame(QByteArray::fromHex("6374")), false},
        {"groups nested forty deep", castFrame(QByteArray(40, '\x63') + QByteArray(40, '\x64')), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CastFrameReader reader;
        reader.feed(c.bytes);
        EXPECT_EQ(reader.next().has_value(), c.read);
        EXPECT_EQ(reader.broken(), !c.read);
        // A stream that lost its framing stays lost.
        reader.feed(encodeCastFrame(CastMessage{}));
        EXPECT_EQ(reader.next().has_value(), c.read);
    }
}

} // namespace
} // namespace zv
