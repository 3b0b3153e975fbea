#include "data/sources/mdns_browser.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/crash/scrub_secrets.h"
#include "data/sources/mdns_packet.h"
#include "data/sources/mdns_service_table.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QUdpSocket>

#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(zvMdns, "zv.cast.mdns")

namespace zv {

namespace {

using namespace std::chrono_literals;

// While browsing, what is still unanswered is asked again this long after the start and then
// after the first asking again: one lost datagram costs a second, not the receiver.
constexpr std::chrono::milliseconds kAskAgain[] = {1000ms, 2000ms};
// Questions go out in datagrams of about this size at most, well inside any link's MTU.
constexpr qsizetype kQueryBytes = 1200;

void logLine(const QString &line)
{
    qCDebug(zvMdns).noquote() << scrubSecrets(QStringLiteral("ZVCAST mdns ") + line);
}

bool suitsMdns(const QNetworkInterface &iface)
{
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp))
        return false;
    if (!flags.testFlag(QNetworkInterface::CanMulticast) && !flags.testFlag(QNetworkInterface::IsLoopBack))
        return false;
    for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return true;
    }
    return false;
}

// One-shot mDNS (RFC 6762 5.1): the questions go out once per socket and are asked again a
// few times while answers are missing; nothing is announced and nothing answered. UI thread.
class MdnsBrowser final : public DnsSdBrowser
{
public:
    MdnsBrowser(const QString &serviceType, const MdnsBrowserOptions &options)
        : m_options(options)
        , m_table(serviceType)
        , m_askAgain(options.clock ? *options.clock : systemClock())
    {
    }

    ~MdnsBrowser() override
    {
        m_askAgain.cancel();
        m_sockets.clear();
    }

    void initialise() override
    {
        if (!m_sockets.empty())
            return;
        if (m_options.destination.isMulticast()) {
            for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
                if (suitsMdns(iface))
                    openOn(iface);
            }
        } else {
            openDirect();
        }
        if (m_sockets.empty())
            throw DnsSdError("no socket for mDNS could be opened");
    }

    void startBrowsing() override
    {
        initialise();
        m_browsing = true;
        m_askedThisRound.clear();
        ask({m_table.browseQuestion()});
        armAskAgain(0);
    }

    // The sockets stay open until the browser goes; what still arrives is read and dropped.
    void stopBrowsing() override
    {
        m_browsing = false;
        m_askAgain.cancel();
    }

    void resolve(const DnsSdService &service) override
    {
        if (!m_browsing)
            return;
        if (const std::optional<DnsSdService> known = m_table.want(service.instanceName)) {
            // Told in the next turn, as if answered, so a caller resolving from its found
            // handler is not re-entered.
            QMetaObject::invokeMethod(
                this,
                [this, resolved = *known] {
                    if (m_browsing)
                        Q_EMIT serviceResolved(resolved);
                },
                Qt::QueuedConnection);
        }
        // A TXT may still be missing from a receiver already resolved.
        askMissing();
    }

private:
    void openOn(const QNetworkInterface &iface)
    {
        auto socket = std::make_unique<QUdpSocket>();
        // Shared with any other responder or browser on the port; else an ephemeral port,
        // whose questions responders answer by unicast to it.
        const bool onGroupPort = socket->bind(QHostAddress::AnyIPv4, m_options.port,
                                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        if (!onGroupPort && !socket->bind(QHostAddress::AnyIPv4, 0)) {
            logLine(QStringLiteral("no socket on %1: %2").arg(iface.name(), socket->errorString()));
            return;
        }
        socket->setMulticastInterface(iface);
        socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
        socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        if (onGroupPort && !socket->joinMulticastGroup(m_options.destination, iface))
            logLine(QStringLiteral("group not joined on %1: %2").arg(iface.name(), socket->errorString()));
        keep(std::move(socket), iface.name());
    }

    void openDirect()
    {
        auto socket = std::make_unique<QUdpSocket>();
        const bool v6 = m_options.destination.protocol() == QAbstractSocket::IPv6Protocol;
        if (!socket->bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0)) {
            logLine(QStringLiteral("no socket: %1").arg(socket->errorString()));
            return;
        }
        keep(std::move(socket), QString());
    }

    void keep(std::unique_ptr<QUdpSocket> socket, const QString &scope)
    {
        QUdpSocket *raw = socket.get();
        QObject::connect(raw, &QUdpSocket::readyRead, this, [this, raw, scope] { read(*raw, scope); });
        m_sockets.push_back(std::move(socket));
    }

    void armAskAgain(std::size_t round)
    {
        if (round >= std::size(kAskAgain))
            return;
        m_askAgain.start(kAskAgain[round], [this, round] {
            m_askedThisRound.clear();
            QList<MdnsQuestion> questions{m_table.browseQuestion()};
            questions += m_table.missingQuestions();
            ask(questions);
            armAskAgain(round + 1);
        });
    }

    // What is still missing and was not asked since the last asking again.
    void askMissing()
    {
        QList<MdnsQuestion> fresh;
        for (const MdnsQuestion &q : m_table.missingQuestions()) {
            if (!m_askedThisRound.contains(q))
                fresh.append(q);
        }
        if (!fresh.isEmpty())
            ask(fresh);
    }

    void ask(const QList<MdnsQuestion> &questions)
    {
        MdnsMessage query;
        const auto send = [this, &query] {
            const QByteArray bytes = writeMdnsMessage(query);
            query.questions.clear();
            if (bytes.isEmpty())
                return;
            for (const auto &socket : m_sockets)
                socket->writeDatagram(bytes, m_options.destination, m_options.port);
        };
        for (const MdnsQuestion &q : questions) {
            m_askedThisRound.append(q);
            query.questions.append(q);
            if (writeMdnsMessage(query).size() > kQueryBytes) {
                query.questions.removeLast();
                send();
                query.questions.append(q);
            }
        }
        if (!query.questions.isEmpty())
            send();
    }

    void read(QUdpSocket &socket, const QString &socketScope)
    {
        while (socket.hasPendingDatagrams()) {
            // One byte past the cap, so an oversized datagram reaches the parser oversized.
            const QNetworkDatagram datagram = socket.receiveDatagram(kMdnsMaxMessageBytes + 1);
            if (!m_browsing || !fromResponder(datagram))
                continue;
            const std::optional<MdnsMessage> message = parseMdnsMessage(datagram.data());
            if (!message)
                continue;
            QString scope = QNetworkInterface::interfaceNameFromIndex(int(datagram.interfaceIndex()));
            if (scope.isEmpty())
                scope = socketScope;
            const MdnsServiceTable::Update update = m_table.take(*message, scope);
            const QPointer<MdnsBrowser> alive(this);
            for (const DnsSdService &service : update.found) {
                Q_EMIT serviceFound(service);
                if (!alive || !m_browsing)
                    return;
            }
            for (const DnsSdService &service : update.resolved) {
                Q_EMIT serviceResolved(service);
                if (!alive || !m_browsing)
                    return;
            }
            askMissing();
        }
    }

    // mDNS answers come from its port; a responder asked directly answers from its own address.
    bool fromResponder(const QNetworkDatagram &datagram) const
    {
        if (datagram.senderPort() != int(m_options.port))
            return false;
        return m_options.destination.isMulticast()
            || datagram.senderAddress().isEqual(m_options.destination, QHostAddress::TolerantConversion);
    }

    MdnsBrowserOptions m_options;
    MdnsServiceTable m_table;
    ClockTimer m_askAgain;
    std::vector<std::unique_ptr<QUdpSocket>> m_sockets;
    QList<MdnsQuestion> m_askedThisRound;
    bool m_browsing = false;
};

} // namespace

std::unique_ptr<DnsSdBrowser> makeMdnsBrowser(const QString &serviceType)
{
    return makeMdnsBrowserWith(serviceType, MdnsBrowserOptions{});
}

std::unique_ptr<DnsSdBrowser> makeMdnsBrowserWith(const QString &serviceType, const MdnsBrowserOptions &options)
{
    return std::make_unique<MdnsBrowser>(serviceType, options);
}

} // namespace zv
