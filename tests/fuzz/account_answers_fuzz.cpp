// The maker's account sync answer and device-link answers through their readers, held against
// the rules as written: only objects of a list become entries, library entries always have an
// id, the texts a sync entry keeps are trimmed and never empty, only false makes a link
// indirect, and a link code needs both its code and its PIN.
#include "fuzz_support.h"

#include "data/models/linked_device.h"
#include "data/models/zelvonet_playlist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace {

using namespace zv;

using zv::fuzz::objectsIn;

// The expected counts are taken from the raw answer, not from the reader being tested.
void checkSync(const QJsonObject &answer)
{
    const ZelvonetSyncResponse response = ZelvonetSyncResponse::fromJson(answer);
    // The count is exact: a list of {}, 3 and {} must give two playlists, and even those empty
    // objects must then pass the name and type checks below.
    zv::fuzz::require(response.playlists.size() == objectsIn(answer.value(QLatin1String("playlists"))),
                      "one playlist per object of the list, none without a list");
    for (const ZelvonetPlaylist &p : response.playlists) {
        zv::fuzz::require(!p.name.isEmpty() && p.name.trimmed() == p.name, "a name is trimmed and never empty");
        zv::fuzz::require(!p.type.isEmpty() && p.type == p.type.toLower() && p.type.trimmed() == p.type, "a type is trimmed lower case");
        for (const auto &text : {p.serverUrl, p.username, p.password, p.m3uUrl, p.epgUrl, p.deviceLocalId})
            zv::fuzz::requireTrimmedOrNone(text, "kept texts are trimmed and never empty");
    }
    // Only an upper bound, since an object that yields no id cannot become an entry.
    zv::fuzz::require(response.accountPlaylists.size() <= objectsIn(answer.value(QLatin1String("account_playlists"))),
                      "at most one library entry per object");
    for (const ZelvonetLibraryEntry &entry : response.accountPlaylists)
        zv::fuzz::require(!entry.id.isEmpty(), "a library entry has an id");
}

// Walks the raw list and the parsed devices side by side, so each device is compared with the
// object it came from.
void checkLinks(const QJsonObject &answer)
{
    const QList<LinkedDevice> devices = LinkedDevice::listFrom(answer);
    const QJsonValue list = answer.value(QLatin1String("devices"));
    // Comes before the loop because devices.at(at++) relies on there being one device per object.
    zv::fuzz::require(devices.size() == objectsIn(list), "one device per object of the list, none without a list");
    qsizetype at = 0;
    for (const QJsonValue &element : list.toArray()) {
        // Skips without advancing at: for 5 followed by an object, that object is still compared
        // with device 0.
        if (!element.isObject())
            continue;
        const QJsonObject sent = element.toObject();
        const LinkedDevice &device = devices.at(at++);
        // A missing key reads as undefined, which differs from false, so missing, null, 0 and the
        // text "false" all count as direct.
        zv::fuzz::require(device.direct == (sent.value(QLatin1String("direct")) != QJsonValue(false)), "only false is indirect");
        const QJsonValue name = sent.value(QLatin1String("name"));
        if (name.isUndefined() || name.isNull())
            zv::fuzz::require(device.name == QLatin1String("Device"), "a nameless device is Device");
        const QJsonValue live = sent.value(QLatin1String("live"));
        // The default is the reverse of direct: missing, null, 2 or the text "1" all mean not
        // live.
        zv::fuzz::require(device.live == (live == QJsonValue(true) || live == QJsonValue(1)), "only true or 1 is live");
    }
    // No code is an accepted result for any answer; the parts are checked only when one is
    // returned.
    const std::optional<LinkCode> code = LinkCode::fromAnswer(answer);
    if (code)
        zv::fuzz::require(!code->code.isEmpty() && !code->pin.isEmpty(), "a link code has both parts");
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> answer =
        zv::fuzz::jsonObjectFrom(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Input that gives no JSON object ends here, before either reader runs.
    if (!answer)
        return 0;
    // Both checks get the same object, so one input can carry playlists, devices and a link code
    // together.
    checkSync(*answer);
    checkLinks(*answer);
    return 0;
}
