/*
 * Runs the mDNS browser over real UDP sockets on loopback, against a responder whose script picks
 * the packets that go back for each question. Browse starts the browser, asks it to resolve each
 * service it finds and keeps the reports in the order they came. Packets and signals arrive
 * through the event loop, so a test first waits for a condition and then compares those lists.
 * Where the time of a question matters, a fake clock is handed in through the options.
 */
#include "data/sources/mdns_browser.h"

#include "core/async/clock.h"
#include "data/sources/mdns_packet.h"
#include "data/sources/mdns_test_packets.h"
#include "support/run_task.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using test::addressRecord;
using test::ptrRecord;
using test::response;
using test::srvRecord;
using test::txtRecord;

// A receiver's responder on loopback: answers each question it is sent with what its script
// gives, from its own port to the asker's.
class ScriptedResponder
{
public:
    using Script = std::function<QList<QByteArray>(const MdnsMessage &query)>;

    // Port 0 lets the system pick a free port, which options() then hands to the browser.
    ScriptedResponder()
    {
        EXPECT_TRUE(m_socket.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] {
            // One readyRead can stand for several datagrams, so the socket is read until it is
            // empty.
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = m_socket.receiveDatagram();
                // Stored before the script runs, since a script may itself need askerPort(), and
                // send() answers to this address.
                m_asker = datagram.senderAddress();
                m_askerPort = quint16(datagram.senderPort());
                const auto query = parseMdnsMessage(datagram.data());
                // A failed ASSERT only returns from this lambda: the test is marked failed, and
                // the packet is neither recorded nor answered.
                ASSERT_TRUE(query && !query->isResponse());
                // Recorded before the script is called, so a script sees the current question
                // counted: queries.size() is 1 during the first.
                queries.append(*query);
                if (script) {
                    for (const QByteArray &packet : script(*query))
                        send(packet);
                }
            }
        });
    }

    // The clock is passed as a plain pointer, so a test declares its FakeClock before the Browse
    // that uses it, and the clock outlives the browser.
    MdnsBrowserOptions options(Clock *clock = nullptr) const
    {
        return MdnsBrowserOptions{QHostAddress::LocalHost, m_socket.localPort(), clock};
    }
    // To whoever asked last.
    void send(const QByteArray &packet) { m_socket.writeDatagram(packet, m_asker, m_askerPort); }
    void send(const MdnsMessage &message) { send(writeMdnsMessage(message)); }
    quint16 askerPort() const { return m_askerPort; }

    Script script;
    QList<MdnsMessage> queries;

private:
    QUdpSocket m_socket;
    QHostAddress m_asker;
    // Stays 0 until the first question arrives, so a test that calls send() on its own waits for a
    // first result before doing so.
    quint16 m_askerPort = 0;
};

// One packet may carry several questions; a single one that matches in both type and name is
// enough.
bool asks(const MdnsMessage &query, quint16 type, const MdnsName &name)
{
    for (const MdnsQuestion &q : query.questions) {
        if (q.type == type && sameMdnsName(q.name, name))
            return true;
    }
    return false;
}

// The browser used as the Cast service uses it: every receiver found is resolved.
struct Browse
{
    // The lambdas hold this, so a Browse has to stay where it was built.
    explicit Browse(const MdnsBrowserOptions &options)
        : browser(makeMdnsBrowserWith(test::kCastType, options))
    {
        QObject::connect(browser.get(), &DnsSdBrowser::serviceFound, browser.get(), [this](const DnsSdService &service) {
            found.append(service.instanceName);
            browser->resolve(service);
        });
        QObject::connect(browser.get(), &DnsSdBrowser::serviceResolved, browser.get(),
                         [this](const DnsSdService &service) { resolved.append(service); });
        // Started only after both signals are connected, so no early report is missed.
        browser->initialise();
        browser->startBrowsing();
    }

    // Searches from the newest report back, because a receiver can be resolved more than once as
    // its records come in or change.
    std::optional<DnsSdService> lastResolved(const QString &instance) const
    {
        for (auto it = resolved.crbegin(); it != resolved.crend(); ++it) {
            if (it->instanceName == instance)
                return *it;
        }
        return std::nullopt;
    }

    std::unique_ptr<DnsSdBrowser> browser;
    QStringList found;
    QList<DnsSdService> resolved;
};

DnsSdService castService(const QString &instance, int port, QStringList addresses, QMap<QString, QString> txt)
{
    return DnsSdService{instance, test::kCastType, port, std::move(addresses), std::move(txt)};
}

const QString kKitchen = QStringLiteral("Kitchen-8c1f");
const QString kAttic = QStringLiteral("Attic-v6");
const MdnsName kAtticHost = mdnsNameFromDotted(u"attic-v6.local");

TEST(MdnsBrowser, ReceiversResolveWithTheirTxtAndOnlyAddress)
{
    ScriptedResponder responder;
    // The kitchen receiver answers the browse with everything; the attic one only with its
    // PTR, its SRV and TXT when asked, and only an IPv6 address.
    responder.script = [](const MdnsMessage &query) -> QList<QByteArray> {
        QList<QByteArray> out;
        // The attic receiver gets only its PTR here, so the browser must work through the rest
        // itself: the SRV names the host, and only then is there a name to ask an address for.
        if (asks(query, mdns_type::PTR, mdnsNameFromDotted(u"_googlecast._tcp.local"))) {
            out.append(writeMdnsMessage(response(
                {ptrRecord(kKitchen), ptrRecord(kAttic)},
                {srvRecord(kKitchen, QStringLiteral("kitchen.local"), 8009),
                 txtRecord(kKitchen, {QStringLiteral("fn="), QStringLiteral("md=Chromecast Ultra")}),
                 addressRecord(QStringLiteral("kitchen.local"), QStringLiteral("192.0.2.10"))})));
        }
        // These are separate ifs, so a packet that asks for both SRV and TXT gets two replies.
        if (asks(query, mdns_type::SRV, test::castInstance(kAttic)))
            out.append(writeMdnsMessage(response({srvRecord(kAttic, QStringLiteral("attic-v6.local"), 8010)})));
        if (asks(query, mdns_type::TXT, test::castInstance(kAttic)))
            out.append(writeMdnsMessage(response({txtRecord(kAttic, {QStringLiteral("fn=Attic")})})));
        if (asks(query, mdns_type::AAAA, kAtticHost))
            out.append(writeMdnsMessage(response({addressRecord(QStringLiteral("attic-v6.local"), QStringLiteral("2001:db8::7"))})));
        return out;
    };

    Browse browse(responder.options());
    ASSERT_TRUE(test::waitUntil([&] { return browse.lastResolved(kKitchen) && browse.lastResolved(kAttic); }));

    EXPECT_EQ(browse.found, (QStringList{kKitchen, kAttic}));
    // "fn=" keeps its key with an empty value and is not dropped from the map.
    EXPECT_EQ(browse.lastResolved(kKitchen),
              castService(kKitchen, 8009, {QStringLiteral("192.0.2.10")},
                          {{QStringLiteral("fn"), QString()}, {QStringLiteral("md"), QStringLiteral("Chromecast Ultra")}}));
    // Resolved as soon as the address came, the TXT is there too (asked with the SRV).
    EXPECT_EQ(browse.lastResolved(kAttic),
              castService(kAttic, 8010, {QStringLiteral("2001:db8::7")}, {{QStringLiteral("fn"), QStringLiteral("Attic")}}));
}

TEST(MdnsBrowser, AnAnswerThatChangesAReceiverIsToldAgainAndARepeatIsNot)
{
    ScriptedResponder responder;
    const MdnsMessage first = response({ptrRecord(kKitchen)},
                                       {srvRecord(kKitchen, QStringLiteral("kitchen.local"), 8009),
                                        txtRecord(kKitchen, {QStringLiteral("fn=Kitchen")}),
                                        addressRecord(QStringLiteral("kitchen.local"), QStringLiteral("192.0.2.10"))});
    // Only a packet with a single PTR question is answered, so the first resolve has to come from
    // this one answer alone.
    responder.script = [&](const MdnsMessage &query) -> QList<QByteArray> {
        return query.questions.size() == 1 && query.questions[0].type == mdns_type::PTR ? QList{writeMdnsMessage(first)} : QList<QByteArray>{};
    };
    Browse browse(responder.options());
    // Waiting here also makes sure the responder knows the asker's port before it sends unasked.
    ASSERT_TRUE(test::waitUntil([&] { return !browse.resolved.isEmpty(); }));

    // The receiver moved to another address and port and was renamed; the same answer came
    // once more before that.
    responder.send(first);
    responder.send(response({srvRecord(kKitchen, QStringLiteral("kitchen.local"), 8443),
                             txtRecord(kKitchen, {QStringLiteral("fn=Kitchen TV")}),
                             addressRecord(QStringLiteral("kitchen.local"), QStringLiteral("192.0.2.11"))}));
    ASSERT_TRUE(test::waitUntil([&] { return browse.resolved.size() >= 2; }));

    EXPECT_EQ(browse.resolved.size(), 2);
    // Had the repeat been told, it would sit at this index with port 8009 and the test would fail.
    // The new address replaces the old one; the two are not listed together.
    EXPECT_EQ(browse.resolved[1], castService(kKitchen, 8443, {QStringLiteral("192.0.2.11")}, {{QStringLiteral("fn"), QStringLiteral("Kitchen TV")}}));
    EXPECT_EQ(browse.found, QStringList{kKitchen});
}

TEST(MdnsBrowser, AReceiverResolvedWithoutItsTxtIsAskedForIt)
{
    ScriptedResponder responder;
    // A packet that asks for the TXT gets just that; any other gets the PTR, SRV and address,
    // enough to resolve with an empty TXT map.
    responder.script = [](const MdnsMessage &query) -> QList<QByteArray> {
        if (asks(query, mdns_type::TXT, test::castInstance(kKitchen)))
            return {writeMdnsMessage(response({txtRecord(kKitchen, {QStringLiteral("fn=Kitchen")})}))};
        return {writeMdnsMessage(response({ptrRecord(kKitchen)},
                                          {srvRecord(kKitchen, QStringLiteral("kitchen.local"), 8009),
                                           addressRecord(QStringLiteral("kitchen.local"), QStringLiteral("192.0.2.10"))}))};
    };
    // A clock that never moves: the TXT is asked at once, not when asking again.
    FakeClock clock;
    Browse browse(responder.options(&clock));
    ASSERT_TRUE(test::waitUntil([&] { return browse.lastResolved(kKitchen) && !browse.lastResolved(kKitchen)->txt.isEmpty(); }));
    // The receiver is told first without its TXT and again once the TXT arrives, so the address is
    // not held back for it.
    EXPECT_EQ(browse.resolved.first().txt, (QMap<QString, QString>{}));
    EXPECT_EQ(browse.lastResolved(kKitchen),
              castService(kKitchen, 8009, {QStringLiteral("192.0.2.10")}, {{QStringLiteral("fn"), QStringLiteral("Kitchen")}}));
}

TEST(MdnsBrowser, AQuestionLostOnTheWayIsAskedAgainAfterASecond)
{
    FakeClock clock;
    ScriptedResponder responder;
    responder.script = [&](const MdnsMessage &) -> QList<QByteArray> {
        // The size is 1 only during the first question, which goes unanswered as if lost; later
        // ones get the PTR.
        if (responder.queries.size() == 1)
            return {};
        return {writeMdnsMessage(response({ptrRecord(kKitchen)}))};
    };
    Browse browse(responder.options(&clock));
    // The first question must have arrived before the clock moves, so that the one that follows is
    // a repeat.
    ASSERT_TRUE(test::waitUntil([&] { return responder.queries.size() == 1; }));
    EXPECT_TRUE(browse.found.isEmpty());

    clock.advanceMs(1000);
    ASSERT_TRUE(test::waitUntil([&] { return !browse.found.isEmpty(); }));
    EXPECT_EQ(browse.found, QStringList{kKitchen});
    // queries[1] is sure to exist: nothing can be found until a second question has been answered.
    EXPECT_TRUE(asks(responder.queries[1], mdns_type::PTR, mdnsNameFromDotted(u"_googlecast._tcp.local")));
}

TEST(MdnsBrowser, HostilePacketsAndStrangersLeaveNoReceiver)
{
    ScriptedResponder responder;
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    const MdnsMessage kitchen = response({ptrRecord(kKitchen)});
    responder.script = [&](const MdnsMessage &) -> QList<QByteArray> {
        QList<QByteArray> out;
        for (const test::HostilePacket &packet : test::hostilePackets())
            out.append(packet.bytes);
        // Well-formed, but from another port than the one asked, and a question, not an answer.
        stranger.writeDatagram(writeMdnsMessage(response({ptrRecord(QStringLiteral("Stranger"))})), QHostAddress::LocalHost,
                               responder.askerPort());
        MdnsMessage question = response({ptrRecord(QStringLiteral("Question"))});
        // Clearing the flags turns the same records into a question, so only the kind of message
        // can keep this name out.
        question.flags = 0;
        out.append(writeMdnsMessage(question));
        // Sent last, so the browser has to get past the bad packets and still take a good answer.
        out.append(writeMdnsMessage(kitchen));
        return out;
    };
    Browse browse(responder.options());
    // Names are listed in the order they are found, so one wrongly taken from an earlier packet
    // would stand in the list beside the kitchen.
    ASSERT_TRUE(test::waitUntil([&] { return !browse.found.isEmpty(); }));
    // The stranger's datagram went out before the kitchen's answer, on the same loopback.
    EXPECT_EQ(browse.found, QStringList{kKitchen});
}

} // namespace
} // namespace zv
