#pragma once

#include "data/sources/dns_sd_browser.h"
#include "data/sources/mdns_packet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What the answers of one browse have said about the instances of one service type: which
// were announced, their SRV, TXT and host addresses, and which of them somebody asked to
// resolve. Pure; the browser feeds it the packets and sends the questions it names.
class MdnsServiceTable
{
public:
    // `serviceType` as "_googlecast._tcp"; the names asked are under ".local".
    explicit MdnsServiceTable(const QString &serviceType);

    struct Update
    {
        // Instances announced for the first time, in the order the packet named them.
        QList<DnsSdService> found;
        // Instances asked for whose port and addresses are now known, or changed since last told.
        QList<DnsSdService> resolved;
    };

    // Takes one response in. `scope` names the interface it came in on, which a link-local
    // IPv6 address needs to be reachable.
    Update take(const MdnsMessage &response, const QString &scope = {});
    // Reports `instanceName` from now on in `resolved` whenever it resolves or changes; answers
    // it at once when it already is resolved.
    std::optional<DnsSdService> want(const QString &instanceName);

    // The browse question.
    MdnsQuestion browseQuestion() const;
    // What the instances asked for still lack: SRV and TXT, then A and AAAA of the SRV's host.
    QList<MdnsQuestion> missingQuestions() const;

    // Instances are kept for no more than this many names; a flood of others is passed over.
    static constexpr qsizetype kMaxInstances = 256;
    // A host keeps its first addresses up to this many; answers without the cache-flush bit add up.
    static constexpr qsizetype kMaxAddressesPerHost = 16;

private:
    struct Address
    {
        quint16 type = 0;
        QString literal;
        bool operator==(const Address &) const = default;
    };
    struct Instance
    {
        MdnsName fullName;
        bool announced = false;
        bool wanted = false;
        bool hasSrv = false;
        quint16 port = 0;
        MdnsName host;
        bool hasTxt = false;
        QMap<QString, QString> txt;
        std::optional<DnsSdService> lastTold;
    };

    Instance *instanceFor(const MdnsName &fullName, bool create);
    QList<Address> addressesOf(const MdnsName &host) const;
    std::optional<DnsSdService> resolvedService(const Instance &instance) const;
    DnsSdService serviceOf(const Instance &instance) const;

    QString m_serviceType;
    MdnsName m_serviceName;
    // By the lower-cased wire form of the name; the list keeps the order first seen.
    QHash<QByteArray, qsizetype> m_index;
    QList<Instance> m_instances;
    QHash<QByteArray, QList<Address>> m_hostAddresses;
};

} // namespace zv
