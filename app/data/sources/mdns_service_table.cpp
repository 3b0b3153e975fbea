/*
 * Gathers the records of one browse into a list of service instances and reports what became
 * known. Each response is worked through in passes, pointer records first, then SRV and TXT, then
 * addresses, so the order of records inside a packet does not matter. Instances and host addresses
 * are kept apart and joined by host name when a service is built, which lets several instances
 * share a host. Instances somebody wants are reported again when their joined result differs from
 * the last one told.
 */
#include "data/sources/mdns_service_table.h"

#include <QHostAddress>
#include <QSet>

#include <utility>

namespace zv {

namespace {

// The length byte before each label keeps the boundaries: labels "a" and "b" give a different key
// from the single label "a.b". Lower-casing makes names that differ only in ASCII case share a
// key.
QByteArray keyOf(const MdnsName &name)
{
    QByteArray key;
    for (const QByteArray &label : name) {
        key.append(char(label.size()));
        key.append(label.toLower());
    }
    return key;
}

// One label in front of the service's name: an instance of it.
bool isInstanceOf(const MdnsName &name, const MdnsName &service)
{
    return name.size() == service.size() + 1 && sameMdnsName(name.sliced(1), service);
}

// TXT strings as "key=value" attributes: keys without case, the first of a key wins, a key
// without "=" has an empty value and a string without a key says nothing.
QMap<QString, QString> attributesOf(const QList<QByteArray> &texts)
{
    QMap<QString, QString> out;
    for (const QByteArray &text : texts) {
        const qsizetype equals = text.indexOf('=');
        // A string that starts with "=" has an empty key and is skipped below.
        const QByteArray key = (equals < 0 ? text : text.left(equals)).toLower();
        if (key.isEmpty())
            continue;
        const QString name = QString::fromUtf8(key);
        if (!out.contains(name))
            out.insert(name, equals < 0 ? QString() : QString::fromUtf8(text.mid(equals + 1)));
    }
    return out;
}

// Reads the address bytes without checking their number, relying on the parser to have let through
// just 4 for A and 16 for AAAA. Anything but A is taken as IPv6, so the caller filters the types
// first.
QString literalOf(const MdnsRecord &record, const QString &scope)
{
    QHostAddress address;
    if (record.type == mdns_type::A) {
        const auto *b = reinterpret_cast<const uchar *>(record.address.constData());
        address.setAddress(quint32((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]));
    } else {
        address.setAddress(reinterpret_cast<const quint8 *>(record.address.constData()));
        if (address.isLinkLocal() && !scope.isEmpty())
            address.setScopeId(scope);
    }
    return address.toString();
}

} // namespace

MdnsServiceTable::MdnsServiceTable(const QString &serviceType)
    : m_serviceType(serviceType)
    , m_serviceName(mdnsNameFromDotted(serviceType))
{
    m_serviceName.append(QByteArrayLiteral("local"));
}

// Returns null when the name is unknown and may not be created, or when the table is full. The
// pointer lasts until the next instance is appended, which may move the list's storage.
MdnsServiceTable::Instance *MdnsServiceTable::instanceFor(const MdnsName &fullName, bool create)
{
    const QByteArray key = keyOf(fullName);
    const auto at = m_index.constFind(key);
    if (at != m_index.constEnd())
        return &m_instances[*at];
    if (!create || m_instances.size() >= kMaxInstances)
        return nullptr;
    // The size before appending is the new instance's position. Instances are not removed, so
    // stored positions stay right.
    m_index.insert(key, m_instances.size());
    Instance instance;
    instance.fullName = fullName;
    m_instances.append(std::move(instance));
    return &m_instances.last();
}

QList<MdnsServiceTable::Address> MdnsServiceTable::addressesOf(const MdnsName &host) const
{
    return m_hostAddresses.value(keyOf(host));
}

// Works for unresolved instances too: without an SRV the port is 0 and there are no addresses.
DnsSdService MdnsServiceTable::serviceOf(const Instance &instance) const
{
    DnsSdService service;
    service.instanceName = QString::fromUtf8(instance.fullName.first());
    service.serviceType = m_serviceType;
    service.port = instance.port;
    if (instance.hasSrv) {
        for (const Address &address : addressesOf(instance.host))
            service.hostAddresses.append(address.literal);
    }
    service.txt = instance.txt;
    return service;
}

std::optional<DnsSdService> MdnsServiceTable::resolvedService(const Instance &instance) const
{
    if (!instance.hasSrv || addressesOf(instance.host).isEmpty())
        return std::nullopt;
    return serviceOf(instance);
}

MdnsServiceTable::Update MdnsServiceTable::take(const MdnsMessage &response, const QString &scope)
{
    Update update;
    if (!response.isPlainResponse())
        return update;
    // Points into `response`, which outlives these pointers as they are used only within this
    // call.
    QList<const MdnsRecord *> records;
    for (const auto *section : {&response.answers, &response.additionals}) {
        for (const MdnsRecord &record : *section) {
            // A goodbye (TTL 0) is no news for a browse of a few seconds.
            if (record.rclass == kMdnsClassIn && record.ttl > 0)
                records.append(&record);
        }
    }

    // Positions rather than pointers, because the SRV and TXT pass below can still grow the list.
    QList<qsizetype> announced;
    for (const MdnsRecord *record : records) {
        if (record->type == mdns_type::PTR && sameMdnsName(record->name, m_serviceName)
            && isInstanceOf(record->target, m_serviceName)) {
            Instance *instance = instanceFor(record->target, true);
            // The instance may already exist through want() or an earlier SRV or TXT, so being new
            // to the table is not the test for being found.
            if (instance && !instance->announced) {
                instance->announced = true;
                announced.append(instance - m_instances.data());
            }
        }
    }
    for (const MdnsRecord *record : records) {
        if ((record->type != mdns_type::SRV && record->type != mdns_type::TXT) || !isInstanceOf(record->name, m_serviceName))
            continue;
        // Created even without an announcement, so details that arrive before the PTR are kept for
        // it.
        Instance *instance = instanceFor(record->name, true);
        if (!instance)
            continue;
        if (record->type == mdns_type::SRV) {
            instance->hasSrv = true;
            instance->port = record->port;
            instance->host = record->target;
        } else {
            instance->hasTxt = true;
            instance->txt = attributesOf(record->texts);
        }
    }
    // Addresses only of the hosts an SRV names, so the table stays as small as the instances.
    QSet<QByteArray> hosts;
    // Runs after the SRV pass, so a host named for the first time in this packet gets its
    // addresses from the same packet.
    for (const Instance &instance : std::as_const(m_instances)) {
        if (instance.hasSrv)
            hosts.insert(keyOf(instance.host));
    }
    QSet<std::pair<QByteArray, quint16>> flushed;
    for (const MdnsRecord *record : records) {
        if (record->type != mdns_type::A && record->type != mdns_type::AAAA)
            continue;
        const QByteArray host = keyOf(record->name);
        if (!hosts.contains(host))
            continue;
        // Creates the host's entry when there is none, hence the test against `hosts` first.
        QList<Address> &addresses = m_hostAddresses[host];
        // A set sent with the cache-flush bit replaces what was known of that type.
        if (record->cacheFlush && !flushed.contains({host, record->type})) {
            // One flush per host and type in a packet: of two A records with the bit, the first
            // clears the old set and the second joins the first.
            flushed.insert({host, record->type});
            addresses.removeIf([type = record->type](const Address &a) { return a.type == type; });
        }
        const Address address{record->type, literalOf(*record, scope)};
        if (!addresses.contains(address) && addresses.size() < kMaxAddressesPerHost)
            addresses.append(address);
    }

    // Built last, so a found service already carries the port, addresses and attributes sent along
    // in this packet.
    for (qsizetype at : std::as_const(announced))
        update.found.append(serviceOf(m_instances[at]));
    for (Instance &instance : m_instances) {
        if (!instance.wanted)
            continue;
        std::optional<DnsSdService> now = resolvedService(instance);
        // Comparing whole services keeps repeated answers quiet, while a changed port, address
        // list or attribute is told again.
        if (now && now != instance.lastTold) {
            instance.lastTold = now;
            update.resolved.append(*now);
        }
    }
    return update;
}

// The name becomes one label, dots and all, and need not have been announced yet. In a full table
// an unknown name is not recorded, so nothing will be reported for it later.
std::optional<DnsSdService> MdnsServiceTable::want(const QString &instanceName)
{
    MdnsName fullName = m_serviceName;
    fullName.prepend(instanceName.toUtf8());
    Instance *instance = instanceFor(fullName, true);
    if (!instance)
        return std::nullopt;
    instance->wanted = true;
    // Remembered as told, so take() does not report the same state again.
    instance->lastTold = resolvedService(*instance);
    return instance->lastTold;
}

MdnsQuestion MdnsServiceTable::browseQuestion() const
{
    return MdnsQuestion{.name = m_serviceName, .type = mdns_type::PTR};
}

QList<MdnsQuestion> MdnsServiceTable::missingQuestions() const
{
    QList<MdnsQuestion> out;
    for (const Instance &instance : m_instances) {
        if (!instance.wanted)
            continue;
        if (!instance.hasSrv)
            out.append(MdnsQuestion{.name = instance.fullName, .type = mdns_type::SRV});
        // Missing TXT keeps being asked for but does not hold up resolving, which needs only the
        // SRV and an address.
        if (!instance.hasTxt)
            out.append(MdnsQuestion{.name = instance.fullName, .type = mdns_type::TXT});
        // One address of either kind is enough to end both address questions.
        if (instance.hasSrv && addressesOf(instance.host).isEmpty()) {
            out.append(MdnsQuestion{.name = instance.host, .type = mdns_type::A});
            out.append(MdnsQuestion{.name = instance.host, .type = mdns_type::AAAA});
        }
    }
    return out;
}

} // namespace zv
