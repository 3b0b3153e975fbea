// One datagram as a browse receives it: read by the mDNS parser, written back and read again,
// and taken in by the browse's table of receivers.
#include "fuzz_support.h"

#include "data/sources/mdns_packet.h"
#include "data/sources/mdns_service_table.h"

#include <QHostAddress>

// Parses the input as one datagram, checks the limits on what came out, then writes the message
// and parses it again to compare. The message then goes twice into one MdnsServiceTable, and each
// time the services it reports and the queries it would send next are checked. Input that the
// parser refuses ends the run early, once the size rule has been checked.
ZV_FUZZ_INIT()

namespace {

using namespace zv;

void requireName(const MdnsName &name)
{
    // Starts at 1 for the zero byte that closes a name; each label then adds a length byte and its
    // text, so the labels "a" and "bc" give 1 + 2 + 3 = 6. An empty name passes with 1.
    qsizetype wire = 1;
    for (const QByteArray &label : name) {
        zv::fuzz::require(!label.isEmpty() && label.size() <= 63, "labels hold 1 to 63 bytes");
        wire += 1 + label.size();
    }
    zv::fuzz::require(wire <= kMdnsMaxNameBytes, "a name is at most 255 bytes on the wire");
}

void requireRecords(const QList<MdnsRecord> &records)
{
    for (const MdnsRecord &r : records) {
        requireName(r.name);
        requireName(r.target);
        if (r.type == mdns_type::A)
            zv::fuzz::require(r.address.size() == 4, "an A record holds 4 bytes");
        if (r.type == mdns_type::AAAA)
            zv::fuzz::require(r.address.size() == 16, "an AAAA record holds 16 bytes");
        for (const QByteArray &text : r.texts)
            zv::fuzz::require(text.size() <= 255, "a TXT string is at most 255 bytes");
    }
}

void requireTold(const QList<DnsSdService> &services, bool resolved)
{
    for (const DnsSdService &s : services) {
        zv::fuzz::require(!s.instanceName.isEmpty(), "a receiver has an instance name");
        zv::fuzz::require(s.serviceType == QLatin1String("_googlecast._tcp"), "a receiver is of the type browsed");
        // A service that is only found needs no address yet, so just its name and type are
        // checked.
        if (!resolved)
            continue;
        zv::fuzz::require(!s.hostAddresses.isEmpty(), "a resolved receiver has an address");
        for (const QString &literal : s.hostAddresses)
            zv::fuzz::require(!QHostAddress(literal).isNull(), "addresses are literals");
    }
}

void takeIn(MdnsServiceTable &table, const MdnsMessage &message)
{
    const MdnsServiceTable::Update update = table.take(message, QStringLiteral("lo"));
    requireTold(update.found, false);
    requireTold(update.resolved, true);
    for (const DnsSdService &s : update.found) {
        // The table may already know a found instance well enough to give it at once; such an
        // answer has to meet the resolved rules too.
        if (const auto known = table.want(s.instanceName))
            requireTold({*known}, true);
    }
    MdnsMessage query;
    query.questions = table.missingQuestions();
    query.questions.append(table.browseQuestion());
    zv::fuzz::require(!writeMdnsMessage(query).isEmpty(), "every question asked can be written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<MdnsMessage> message = parseMdnsMessage(bytes);
    if (size > size_t(kMdnsMaxMessageBytes))
        zv::fuzz::require(!message, "over 9,000 bytes is refused");
    if (!message)
        return 0;
    for (const MdnsQuestion &q : message->questions)
        requireName(q.name);
    requireRecords(message->answers);
    requireRecords(message->authorities);
    requireRecords(message->additionals);

    const QByteArray written = writeMdnsMessage(*message);
    zv::fuzz::require(!written.isEmpty(), "what was read can be written");
    // The parser refuses anything over kMdnsMaxMessageBytes, so a longer rewrite could not be read
    // back and is left out of the comparison.
    if (written.size() <= kMdnsMaxMessageBytes)
        zv::fuzz::require(parseMdnsMessage(written) == message, "what was written reads back the same");

    // Twice, the second time as a response whatever its flags, so the table sees changes.
    MdnsServiceTable table(QStringLiteral("_googlecast._tcp"));
    takeIn(table, *message);
    MdnsMessage asResponse = *message;
    asResponse.flags = 0x8400;
    takeIn(table, asResponse);
    return 0;
}
