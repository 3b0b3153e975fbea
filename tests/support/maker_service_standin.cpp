/*
 * Answers the service's /api/ calls from memory, so that tests can script replies, cause faults
 * and read back what was asked. A request goes through respond(), which checks path, method, fault
 * and device key in that order, then takes a queued answer, a scripted one or the built-in one
 * from defaultAnswer(). The built-in answers share state: links decide which devices form an
 * account, and the account decides whose playlists, presence and recordings a caller reaches.
 * respond() holds the one mutex throughout, so the private helpers rely on it being held, while
 * public methods that touch the state take it themselves.
 */
#include "support/maker_service_standin.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace zv::test {

namespace {

using ordered_json = nlohmann::ordered_json;

const QStringList kGetPaths{QStringLiteral("/api/top10.php"), QStringLiteral("/api/sources.php"),
                            QStringLiteral("/api/hub.php"), QStringLiteral("/api/shorts.php"),
                            QStringLiteral("/api/sync.php")};
// Calls that carry the device pair, in the body or (epg.php) in the query.
const QStringList kPairedPaths{QStringLiteral("/api/heartbeat.php"),     QStringLiteral("/api/playlist-status.php"),
                               QStringLiteral("/api/report-play.php"),   QStringLiteral("/api/epg.php"),
                               QStringLiteral("/api/device-rename.php"), QStringLiteral("/api/delete-device.php"),
                               QStringLiteral("/api/recording-orders.php"), QStringLiteral("/api/sync.php"),
                               QStringLiteral("/api/playlists.php"),      QStringLiteral("/api/device-playlists.php"),
                               QStringLiteral("/api/playlist-secret.php"), QStringLiteral("/api/device-link.php"),
                               QStringLiteral("/api/line-busy.php"),      QStringLiteral("/api/stop-recording.php"),
                               QStringLiteral("/api/switch-request.php"), QStringLiteral("/api/friends.php"),
                               QStringLiteral("/api/device-sync.php"),    QStringLiteral("/api/device-remove.php"),
                               QStringLiteral("/api/history.php"),        QStringLiteral("/api/devices.php")};
// A path in none of the lists gets a 404 before faults or scripted answers are looked at, so a new
// endpoint must be entered here first. The list must stay below the two it is built from, since
// globals of one source file are initialised in order of definition.
const QStringList kKnownPaths = QStringList{QStringLiteral("/api/register.php"), QStringLiteral("/api/logo.php"),
                                            QStringLiteral("/api/genres.php"), QStringLiteral("/api/crash.php")}
                                + kGetPaths + kPairedPaths;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Used where key order matters: ordered_json writes keys as they were inserted, while QJsonObject
// sorts them. Invalid UTF-8 is replaced in the output instead of making dump() throw.
QByteArray dumped(const ordered_json &value)
{
    const std::string text = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

StandInReply jsonReply(const QByteArray &body, int status = 200)
{
    return StandInReply::text(body, "application/json; charset=utf-8", status);
}

QJsonObject hubCategoryEntry(const char *slug, const char *title, const char *group, const char *icon, const char *tint,
                             int videos)
{
    QJsonObject entry{{QStringLiteral("slug"), QString::fromLatin1(slug)},
                      {QStringLiteral("title"), QString::fromUtf8(title)},
                      {QStringLiteral("blurb"), QStringLiteral("Free videos from official channels")},
                      {QStringLiteral("icon"), QString::fromLatin1(icon)},
                      {QStringLiteral("tint"), QString::fromLatin1(tint)},
                      {QStringLiteral("videos"), videos}};
    // A null group leaves the key out instead of sending a null; in small() only comedy,
    // free_movies and kids carry one.
    if (group)
        entry.insert(QStringLiteral("group"), QString::fromUtf8(group));
    return entry;
}

} // namespace

// Makes the same items on each run. Numbering starts at 1, so prefix "su" gives "su0001" first,
// and the padding keeps text order equal to number order up to 9999. Durations spread over 45 to
// 5444 seconds: item 1 gets 45 + 397 = 442, item 14 gets 45 + 5558 % 5400 = 203.
QJsonArray HubFixture::generatedItems(int count, const QString &prefix)
{
    QJsonArray items;
    for (int i = 1; i <= count; ++i) {
        items.append(QJsonObject{{QStringLiteral("id"), prefix + QString::number(i).rightJustified(4, QLatin1Char('0'))},
                                 {QStringLiteral("title"), QStringLiteral("Video %1").arg(i)},
                                 {QStringLiteral("duration"), 45 + (i * 397) % 5400}});
    }
    return items;
}

// Files one collection in two places that hubAnswer() joins by id: its entry under the category
// slug, and its items under the id. An id must therefore be unique across categories, or the later
// items replace the earlier ones. The collection's own slug is built from both, such as
// "comedy_101".
void HubFixture::addCollection(const QString &slug, qint64 id, const QString &title, int count, const QString &prefix)
{
    collections[slug].append(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("slug"), slug + QStringLiteral("_") + QString::number(id)},
                                         {QStringLiteral("title"), title},
                                         {QStringLiteral("count"), count}});
    items.insert(id, generatedItems(count, prefix));
}

// The numbers agree by hand: a category's video count is the sum of its collections (comedy 154 =
// 130 + 24, crime 22 = 12 + 10), and the featured entries repeat the id, title and count of
// theirs. Change one and the others must follow.
HubFixture HubFixture::small()
{
    HubFixture hub;
    hub.categories = QJsonArray{
        hubCategoryEntry("live_cams", "Live Cams", nullptr, "videocam", "#e5484d", 6),
        hubCategoryEntry("comedy", "Comedy", "Entertainment", "sentiment_very_satisfied", "#a855f7", 154),
        hubCategoryEntry("documentaries", "Documentaries", nullptr, "menu_book", "#14b8a6", 68),
        hubCategoryEntry("game_shows", "Game Shows", nullptr, "emoji_events", "#f59e0b", 30),
        hubCategoryEntry("crime", "Crime", nullptr, "local_police", "#f43f5e", 22),
        hubCategoryEntry("ufo", "UFO & Unexplained", nullptr, "travel_explore", "#60a5fa", 14),
        hubCategoryEntry("free_movies", "Free Movies", "Entertainment", "movie", "#e11d48", 75),
        hubCategoryEntry("kids", "Kids", "Family & Community", "child_care", "#22c55e", 40),
    };
    hub.addCollection(QStringLiteral("live_cams"), 501, QStringLiteral("Harbour Cams"), 6, QStringLiteral("cam"));
    hub.addCollection(QStringLiteral("comedy"), 101, QStringLiteral("Stand-up Classics"), 130, QStringLiteral("su"));
    hub.addCollection(QStringLiteral("comedy"), 102, QStringLiteral("Sketch Shows"), 24, QStringLiteral("sk"));
    hub.addCollection(QStringLiteral("documentaries"), 301, QStringLiteral("Nature"), 60, QStringLiteral("na"));
    hub.addCollection(QStringLiteral("documentaries"), 302, QStringLiteral("History"), 8, QStringLiteral("hi"));
    hub.addCollection(QStringLiteral("game_shows"), 401, QStringLiteral("Classic Game Shows"), 30, QStringLiteral("gs"));
    hub.addCollection(QStringLiteral("crime"), 601, QStringLiteral("Case Files"), 12, QStringLiteral("cf"));
    hub.addCollection(QStringLiteral("crime"), 602, QStringLiteral("Cold Cases"), 10, QStringLiteral("cc"));
    hub.addCollection(QStringLiteral("ufo"), 701, QStringLiteral("Sightings"), 14, QStringLiteral("uf"));
    hub.addCollection(QStringLiteral("free_movies"), 201, QStringLiteral("Public Domain Cinema"), 75, QStringLiteral("pd"));
    hub.addCollection(QStringLiteral("kids"), 801, QStringLiteral("Cartoons"), 25, QStringLiteral("ct"));
    hub.addCollection(QStringLiteral("kids"), 802, QStringLiteral("Science for Kids"), 15, QStringLiteral("sc"));
    hub.featured = QJsonArray{
        QJsonObject{{QStringLiteral("id"), 101}, {QStringLiteral("category"), QStringLiteral("comedy")},
                    {QStringLiteral("title"), QStringLiteral("Stand-up Classics")}, {QStringLiteral("count"), 130}},
        QJsonObject{{QStringLiteral("id"), 201}, {QStringLiteral("category"), QStringLiteral("free_movies")},
                    {QStringLiteral("title"), QStringLiteral("Public Domain Cinema")}, {QStringLiteral("count"), 75}},
        QJsonObject{{QStringLiteral("id"), 301}, {QStringLiteral("category"), QStringLiteral("documentaries")},
                    {QStringLiteral("title"), QStringLiteral("Nature")}, {QStringLiteral("count"), 60}},
    };
    return hub;
}

// The first match wins when a name is repeated. A missing name gives a null string, which
// isEmpty() does not tell from a name sent with no value.
QString ServiceCall::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

// A body that is no JSON object reads as an empty one, so fields looked up in it simply count as
// absent.
QJsonObject ServiceCall::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Parses the body a second time with ordered_json, because the QJsonObject from json() no longer
// knows the order in which fields were sent. Exceptions are turned off in parse(): a malformed
// body comes back as a discarded value, fails is_object() and yields an empty list.
QStringList ServiceCall::fieldOrder() const
{
    QStringList names;
    const ordered_json parsed = ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!parsed.is_object())
        return names;
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        names.append(QString::fromStdString(it.key()));
    return names;
}

// One prefix route takes every method and path below /api/, so that respond() itself decides on
// 404 and 405 and those calls reach the log too.
MakerServiceStandIn::MakerServiceStandIn(StandInServer::Transport transport) : m_server(transport)
{
    m_server.route("*", QStringLiteral("/api/"), [this](const StandInRequest &request) { return respond(request); },
                   StandInServer::PathMatch::Prefix);
}

QUrl MakerServiceStandIn::base() const
{
    return m_server.url(QStringLiteral("/"));
}

// Brings the short names tests use to the form respond() looks up: "device-link" and
// "device-link.php" both become "/api/device-link.php", and a name with a leading slash stays as
// it is. Every map keyed by path must be filled through here.
QString MakerServiceStandIn::pathOf(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QStringLiteral("/api/") + (name.endsWith(QLatin1String(".php")) ? name : name + QStringLiteral(".php"));
}

void MakerServiceStandIn::setAnswer(const QString &path, const QJsonObject &answer)
{
    setAnswerText(path, compact(answer));
}

// The text is not parsed here, so it may be deliberately malformed JSON. It stands for every later
// call to the path and replaces a rule set earlier, as both live in the same entry.
void MakerServiceStandIn::setAnswerText(const QString &path, const QByteArray &json)
{
    QMutexLocker locker(&m_mutex);
    m_answers.insert(pathOf(path), Answer{json, {}});
}

// The rule runs inside respond() while the mutex is held, so it should work from the ServiceCall
// it is given and not call this object's locking methods. That call has no status or answer yet;
// they are filled in when it is logged.
void MakerServiceStandIn::setRule(const QString &path, Rule rule)
{
    QMutexLocker locker(&m_mutex);
    m_answers.insert(pathOf(path), Answer{std::nullopt, std::move(rule)});
}

// Queued answers are used once each, first in first out, ahead of a scripted answer. With two
// queued, the third call gets the scripted or built-in answer again. Calls that a fault or a
// refused key ends early use none up.
void MakerServiceStandIn::queueAnswer(const QString &path, const QJsonObject &answer)
{
    QMutexLocker locker(&m_mutex);
    m_queued[pathOf(path)].append(compact(answer));
}

// Brings back the built-in answer by dropping the scripted and the queued ones. A fault on the
// path stays until clearFault() or until its count runs out.
void MakerServiceStandIn::clearAnswer(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_answers.remove(pathOf(path));
    m_queued.remove(pathOf(path));
}

// An empty device id arms the command for whichever device sends a heartbeat next. Several
// commands can go out on one answer; if two have the same key, the one armed later wins.
void MakerServiceStandIn::armHeartbeatCommand(const QString &key, const QJsonValue &value, const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    m_commands.append({deviceId, {key, value}});
}

// A path holds one fault at a time: a new one replaces the old together with what was left of its
// skip and times counts.
void MakerServiceStandIn::setFault(const QString &path, ServiceFault fault)
{
    QMutexLocker locker(&m_mutex);
    m_faults.insert(pathOf(path), fault);
}

void MakerServiceStandIn::clearFault(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_faults.remove(pathOf(path));
}

// An empty path gives the whole log. Calls that were refused, faulted or sent with the wrong
// method are in it as well, each with the status it got, so a count of calls is a count of
// attempts.
QList<ServiceCall> MakerServiceStandIn::calls(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    if (path.isEmpty())
        return m_calls;
    const QString wanted = pathOf(path);
    QList<ServiceCall> out;
    for (const ServiceCall &call : m_calls) {
        if (call.path == wanted)
            out.append(call);
    }
    return out;
}

int MakerServiceStandIn::callCount(const QString &path) const
{
    return int(calls(path).size());
}

void MakerServiceStandIn::clearCalls()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}

// Lists keys in the order they were given out and keeps those since replaced or deleted, so a test
// can search for any key that ever existed here.
QStringList MakerServiceStandIn::issuedKeys() const
{
    QMutexLocker locker(&m_mutex);
    return m_issued;
}

QString MakerServiceStandIn::keyOf(const QString &deviceId) const
{
    QMutexLocker locker(&m_mutex);
    return m_keys.value(deviceId);
}

// Replaces the key the device had: calls that still send the former one are answered 401 from then
// on.
void MakerServiceStandIn::issueKey(const QString &deviceId, const QString &key)
{
    QMutexLocker locker(&m_mutex);
    m_keys.insert(deviceId, key);
    m_issued.append(key);
}

void MakerServiceStandIn::setGuideAnchor(qint64 epochSeconds)
{
    QMutexLocker locker(&m_mutex);
    m_guideAnchor = epochSeconds;
}

void MakerServiceStandIn::setGuideProgrammeMinutes(int minutes)
{
    QMutexLocker locker(&m_mutex);
    // At least one minute, because the guide divides its time window by this length.
    m_guideMinutes = qMax(1, minutes);
}

void MakerServiceStandIn::setHub(HubFixture hub)
{
    QMutexLocker locker(&m_mutex);
    m_hub = std::move(hub);
}

// Picks the answer by which query name is present, whatever its value, in the order categories,
// category, collection; with none of them it gives the featured list. Reads the hub without
// locking, as respond() already holds the mutex.
QByteArray MakerServiceStandIn::hubAnswer(const ServiceCall &call) const
{
    const auto has = [&call](const char *name) {
        return std::any_of(call.query.begin(), call.query.end(),
                           [name](const auto &item) { return item.first == QLatin1String(name); });
    };
    if (has("categories"))
        return compact({{QStringLiteral("categories"), m_hub.categories}});
    if (has("category")) {
        const QString slug = call.queryValue(QStringLiteral("category"));
        // An unknown slug gives an empty list of categories, while a known one gives exactly one
        // entry with its collections.
        if (!m_hub.collections.contains(slug))
            return R"({"categories":[]})";
        QJsonArray collections;
        // The loop variable is a copy, so adding the items leaves the fixture as it was. Only the
        // first items travel with a collection, but its count stays the full number, which tells
        // the caller that more can be fetched. With itemsWithCollection at 24, collection 101
        // comes with 24 items and a count of 130.
        for (QJsonObject collection : m_hub.collections.value(slug)) {
            const QJsonArray all = m_hub.items.value(collection.value(QLatin1String("id")).toInteger());
            QJsonArray first;
            for (qsizetype i = 0; i < all.size() && i < m_hub.itemsWithCollection; ++i)
                first.append(all.at(i));
            collection.insert(QStringLiteral("items"), first);
            collections.append(collection);
        }
        return compact({{QStringLiteral("categories"),
                         QJsonArray{QJsonObject{{QStringLiteral("slug"), slug}, {QStringLiteral("collections"), collections}}}}});
    }
    if (has("collection")) {
        const QJsonArray all = m_hub.items.value(call.queryValue(QStringLiteral("collection")).toLongLong());
        // A missing, unreadable or negative offset counts as 0. Without a readable limit the page
        // runs to the end. For 130 items, offset 120 and limit 24 give the last 10, and an offset
        // of 130 gives an empty page, which marks the end.
        const qsizetype offset = qMax<qsizetype>(0, call.queryValue(QStringLiteral("offset")).toLongLong());
        bool limited = false;
        const qsizetype limit = call.queryValue(QStringLiteral("limit")).toLongLong(&limited);
        QJsonArray page;
        for (qsizetype i = offset; i < all.size() && (!limited || i < offset + limit); ++i)
            page.append(all.at(i));
        return compact({{QStringLiteral("items"), page}});
    }
    return compact({{QStringLiteral("featured"), m_hub.featured}});
}

QString MakerServiceStandIn::newKey()
{
    // Long and random, so a key found anywhere it should not be is ours beyond doubt.
    QString key = QStringLiteral("zvk_");
    // Each round adds 16 hex digits. The padding matters because the number's leading zeros are
    // not printed; with it every key has 68 characters.
    for (int i = 0; i < 4; ++i)
        key += QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    return key;
}

// Takes the device pair from the query for epg.php and sync.php and from the JSON body for the
// rest. The id is handed back even when the check fails, so the caller must go by the return
// value.
bool MakerServiceStandIn::authorised(const QString &path, const ServiceCall &call, QString *deviceId) const
{
    QString id;
    QString key;
    if (path == QLatin1String("/api/epg.php") || path == QLatin1String("/api/sync.php")) {
        id = call.queryValue(QStringLiteral("device_id"));
        key = call.queryValue(QStringLiteral("device_key"));
    } else {
        const QJsonObject body = call.json();
        id = body.value(QLatin1String("device_id")).toString();
        key = body.value(QLatin1String("device_key")).toString();
    }
    *deviceId = id;
    // The tests for empty are needed: an unregistered id has a null key in the map, and that would
    // compare equal to an empty key in the request.
    return !id.isEmpty() && !key.isEmpty() && m_keys.value(id) == key;
}

// Handles one request from log entry to reply with the mutex held, so requests are worked through
// one at a time and a test never sees half of a change. Delays are only written into the reply,
// not waited out here.
StandInReply MakerServiceStandIn::respond(const StandInRequest &request)
{
    ServiceCall call;
    call.receivedMicros = request.receivedMicros;
    call.method = request.method;
    call.path = request.path;
    call.query = request.query;
    call.headers = request.headers;
    call.body = request.body;

    QMutexLocker locker(&m_mutex);
    // Every return goes through this, which is what puts refused and faulted calls in the log
    // along with what they were answered.
    const auto logged = [&](StandInReply reply) {
        call.status = reply.status;
        call.answer = reply.body;
        m_calls.append(call);
        return reply;
    };
    const QString path = request.path;
    if (!kKnownPaths.contains(path))
        return logged(StandInReply::withStatus(404));
    const QByteArray method = kGetPaths.contains(path) ? QByteArrayLiteral("GET") : QByteArrayLiteral("POST");
    if (request.method != method)
        return logged(StandInReply::withStatus(405));

    int delayMs = 0;
    // A fault without an action or device id fits every call to its path. The device id is the one
    // the request claims: faults are looked at before the key is checked, so a device with no
    // valid key can be given one too.
    const auto faultApplies = [&](const ServiceFault &fault) {
        if (!fault.action.isEmpty() && call.json().value(QLatin1String("action")).toString() != fault.action)
            return false;
        if (fault.deviceId.isEmpty())
            return true;
        const QString caller = path == QLatin1String("/api/epg.php") || path == QLatin1String("/api/sync.php")
                                   ? call.queryValue(QStringLiteral("device_id"))
                                   : call.json().value(QLatin1String("device_id")).toString();
        return caller == fault.deviceId;
    };
    auto fault = m_faults.find(path);
    // A call that fits uses up one skip and is then served normally; pointing the iterator at the
    // end keeps the next block from applying the fault to it. With skip 2 and times 1, the first
    // two calls pass, the third is faulted and the fourth passes again. Calls that do not fit move
    // neither count.
    if (fault != m_faults.end() && faultApplies(*fault) && fault->skip > 0) {
        --fault->skip;
        fault = m_faults.end();
    }
    if (fault != m_faults.end() && faultApplies(*fault)) {
        // Copied before the count is lowered, because erasing the spent fault leaves the iterator
        // unusable. A times of 0 never runs out and lasts until clearFault().
        const ServiceFault applied = *fault;
        if (fault->times > 0 && --fault->times == 0)
            m_faults.erase(fault);
        delayMs = applied.delayMs;
        StandInReply faulted;
        // When several are set, a dropped connection comes before a status, and a status before
        // the HTML body.
        if (applied.drop) {
            faulted.fault = StandInReply::Fault::CloseWithoutAnswer;
            return logged(faulted);
        }
        if (applied.status != 0)
            faulted = StandInReply::withStatus(applied.status);
        else if (applied.notJson)
            faulted = StandInReply::text("<html><body>Service temporarily unavailable</body></html>", "text/html");
        // A fault with only a delay does not end here: the call goes on to its normal answer,
        // which then carries the delay.
        if (applied.status != 0 || applied.notJson) {
            faulted.headDelayMs = delayMs;
            return logged(faulted);
        }
    }

    QString deviceId;
    // Only paired paths are checked. On the others the device id stays empty, so their answers
    // must read an id from the request body if they need one.
    if (kPairedPaths.contains(path) && !authorised(path, call, &deviceId)) {
        StandInReply refused = jsonReply(R"({"ok":false,"error":"unauthorized"})", 401);
        refused.headDelayMs = delayMs;
        return logged(refused);
    }

    // Stored before an answer is picked, so presence is kept up to date even while a test scripts
    // or queues the heartbeat's answers. A heartbeat that was refused or faulted away above
    // changes nothing.
    if (path == QLatin1String("/api/heartbeat.php"))
        keepHeartbeat(deviceId, call.json());

    QByteArray body;
    int status = 200;
    // Queued first, then scripted, then built-in. The first two always go out with status 200 and
    // leave out what defaultAnswer() would have done: a scripted "claim" makes no link and a
    // scripted "push" stores no playlist.
    if (auto queued = m_queued.find(path); queued != m_queued.end() && !queued->isEmpty()) {
        body = queued->takeFirst();
    } else if (auto scripted = m_answers.constFind(path); scripted != m_answers.constEnd()) {
        body = scripted->text ? *scripted->text : compact(scripted->rule(call));
    } else {
        body = defaultAnswer(path, call, deviceId, &status);
    }

    if (path == QLatin1String("/api/heartbeat.php")) {
        // Armed commands ride on this device's next answer, whatever it was scripted to be.
        QJsonObject answer = QJsonDocument::fromJson(body).object();
        bool added = false;
        // The index moves on only when nothing was removed, since removing an entry shifts the
        // next one into its place. A command armed for another device stays for that device's own
        // heartbeat.
        for (qsizetype i = 0; i < m_commands.size();) {
            const auto &[forDevice, command] = m_commands.at(i);
            if (forDevice.isEmpty() || forDevice == deviceId) {
                answer.insert(command.first, command.second);
                m_commands.removeAt(i);
                added = true;
            } else {
                ++i;
            }
        }
        // Without a command the body goes out byte for byte, even if it is malformed. With one it
        // is written anew as an object, so a body that was no object ends up holding just the
        // commands.
        if (added)
            body = compact(answer);
    }
    // Goes by the answer finally chosen: a scripted refusal leaves the device registered, while an
    // "ok" of true makes its key invalid for the next call.
    if (path == QLatin1String("/api/delete-device.php")
        && QJsonDocument::fromJson(body).object().value(QLatin1String("ok")) == QJsonValue(true))
        m_keys.remove(deviceId);

    StandInReply reply = jsonReply(body, status);
    reply.headDelayMs = delayMs;
    return logged(reply);
}

// Gives the answer of a service in working order and makes the change the call asks for. The
// status is written only for errors; otherwise it keeps the 200 set by the caller.
QByteArray MakerServiceStandIn::defaultAnswer(const QString &path, const ServiceCall &call, const QString &deviceId, int *status)
{
    const QJsonObject body = call.json();
    if (path == QLatin1String("/api/sync.php") || path == QLatin1String("/api/playlists.php")
        || path == QLatin1String("/api/device-playlists.php") || path == QLatin1String("/api/playlist-secret.php"))
        return playlistsAnswer(path, body, deviceId, status);
    if (path == QLatin1String("/api/device-link.php"))
        return linkAnswer(body, deviceId, status);
    if (path == QLatin1String("/api/line-busy.php") || path == QLatin1String("/api/stop-recording.php")
        || path == QLatin1String("/api/switch-request.php") || path == QLatin1String("/api/recording-orders.php"))
        return lineAnswer(path, body, deviceId);
    if (path == QLatin1String("/api/friends.php"))
        return compact(friendsAnswer(body, deviceId, status));
    if (path == QLatin1String("/api/device-sync.php"))
        return deviceSyncAnswer(body, deviceId, status);
    if (path == QLatin1String("/api/device-remove.php"))
        return deviceRemoveAnswer(body, deviceId, status);
    if (path == QLatin1String("/api/history.php"))
        return historyAnswer(body, deviceId, status);
    if (path == QLatin1String("/api/devices.php"))
        return devicesAnswer(deviceId);
    // Registering again returns the same key, so a repeated call does not lock a device out. A new
    // key is made only for an unknown id or one whose key delete-device.php removed.
    if (path == QLatin1String("/api/register.php")) {
        const QString id = body.value(QLatin1String("device_id")).toString();
        if (id.isEmpty())
            return R"({"ok":false,"error":"device_id missing"})";
        QString key = m_keys.value(id);
        if (key.isEmpty()) {
            key = newKey();
            m_keys.insert(id, key);
            m_issued.append(key);
        }
        return compact({{QStringLiteral("ok"), true}, {QStringLiteral("device_key"), key}});
    }
    if (path == QLatin1String("/api/heartbeat.php") || path == QLatin1String("/api/report-play.php")
        || path == QLatin1String("/api/delete-device.php") || path == QLatin1String("/api/crash.php"))
        return R"({"ok":true})";
    if (path == QLatin1String("/api/playlist-status.php"))
        return R"({"expires":null,"status":"unknown"})";
    if (path == QLatin1String("/api/top10.php"))
        return R"({"titles":[]})";
    if (path == QLatin1String("/api/device-rename.php")) {
        // Kept among the scripted fields, which is how the new name shows up in the device lists
        // and busy-line answers of others.
        m_deviceFields[deviceId].insert(QStringLiteral("name"), body.value(QLatin1String("name")).toString().trimmed());
        return compact({{QStringLiteral("ok"), true},
                        {QStringLiteral("name"), body.value(QLatin1String("name")).toString().trimmed()}});
    }
    if (path == QLatin1String("/api/hub.php"))
        return hubAnswer(call);
    if (path == QLatin1String("/api/shorts.php"))
        return R"({"clips":[]})";
    if (path == QLatin1String("/api/sources.php"))
        return R"({"sources":{"cams":{"on":true,"ttl":1800}},"discover":{"cams":{"on":true}}})";
    if (path == QLatin1String("/api/genres.php")) {
        QJsonObject genres;
        // Ids that are zero, negative or not a number are left out, since toInteger() reads a text
        // as 0: [5, 0, "x"] gives one entry, under "5".
        for (const QJsonValue &id : body.value(QLatin1String("ids")).toArray()) {
            if (id.toInteger() > 0)
                genres.insert(QString::number(id.toInteger()), QStringLiteral("Drama, Comedy"));
        }
        // An empty map goes as a list, as the service's PHP writes it.
        return genres.isEmpty() ? QByteArray(R"({"genres":[]})") : compact({{QStringLiteral("genres"), genres}});
    }
    if (path == QLatin1String("/api/logo.php")) {
        // ordered_json keeps the logos in the order in which the channels were asked for; entries
        // with no sid get none.
        ordered_json logos = ordered_json::object();
        for (const QJsonValue &channel : body.value(QLatin1String("channels")).toArray()) {
            const QString sid = channel.toObject().value(QLatin1String("sid")).toString();
            if (!sid.isEmpty())
                logos[utf8(sid)] = ordered_json{{"u", utf8(QStringLiteral("https://logos.test/%1.png").arg(sid))}, {"d", 0}};
        }
        ordered_json answer = ordered_json::object();
        answer["logos"] = logos.empty() ? ordered_json::array() : std::move(logos);
        return dumped(answer);
    }
    // Times are epoch seconds. With no anchor set the guide starts at the full hour: 1700003000 is
    // rounded down to 1700002800. A fixed anchor gives a test the same times on each run.
    if (path == QLatin1String("/api/epg.php")) {
        // Back-to-back programmes for every channel asked, in the order asked.
        const qint64 anchor = m_guideAnchor > 0 ? m_guideAnchor : QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
        const qint64 length = qint64(m_guideMinutes) * 60;
        // Hours default to 48 and are held between 1 and 336, which is 14 days.
        const int hours = qBound(1, body.value(QLatin1String("hours")).toInt(48), 24 * 14);
        // Whole programmes only: 48 hours of 30 minutes give 96, of 100 minutes 28, so the last
        // may end before the window does. A programme longer than the window still gives one.
        const qint64 count = qMax<qint64>(1, qint64(hours) * 3600 / length);
        ordered_json epg = ordered_json::object();
        for (const QJsonValue &channel : body.value(QLatin1String("channels")).toArray()) {
            const QJsonObject entry = channel.toObject();
            const QString sid = entry.value(QLatin1String("sid")).toString();
            if (sid.isEmpty())
                continue;
            const QString name = entry.value(QLatin1String("name")).toString();
            ordered_json programmes = ordered_json::array();
            for (qint64 i = 0; i < count; ++i) {
                const qint64 start = anchor + i * length;
                programmes.push_back(ordered_json{{"t", utf8(QStringLiteral("%1 programme %2").arg(name).arg(i + 1))},
                                                  {"d", utf8(QStringLiteral("Programme %1 on %2.").arg(i + 1).arg(name))},
                                                  {"s", start},
                                                  {"e", start + length}});
            }
            epg[utf8(sid)] = std::move(programmes);
        }
        ordered_json answer = ordered_json::object();
        answer["epg"] = epg.empty() ? ordered_json::array() : std::move(epg);
        return dumped(answer);
    }
    return R"({"ok":true})";
}

// --- Account library and device linking ------------------------------------------------------

namespace {

// The only fields a push or an update can store; others in the request are dropped. Their order
// here is the order in which sync.php writes them.
const char *const kPlaylistFields[] = {"name", "type", "server_url", "username", "password", "m3u_url", "epg_url"};

// Puts the smaller id first, so that a link is one entry whichever side names it: ("b", "a") and
// ("a", "b") both give ("a", "b"). Adding, finding and removing links must all go through here.
std::pair<QString, QString> linkKey(const QString &a, const QString &b)
{
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

} // namespace

QList<AccountPlaylist> MakerServiceStandIn::accountPlaylists() const
{
    QMutexLocker locker(&m_mutex);
    return m_playlists;
}

// An empty PIN lifts the protection, and an unknown id changes nothing. The PIN is asked for by
// playlist-secret.php and by update and delete, but not by sync.php.
void MakerServiceStandIn::setPlaylistPin(qint64 id, const QString &pin)
{
    QMutexLocker locker(&m_mutex);
    for (AccountPlaylist &p : m_playlists) {
        if (p.id == id)
            p.pin = pin;
    }
}

// Makes the pair on first request and then keeps it, as "code_get" does, so the device need not
// have called the service before. It changes only when that device asks for "code_new".
std::pair<QString, QString> MakerServiceStandIn::linkCodeOf(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    if (!m_linkCodes.contains(deviceId))
        m_linkCodes.insert(deviceId, newLinkCode());
    return m_linkCodes.value(deviceId);
}

// Links two devices directly, without the code, the wrong-claim count or the link limit that a
// "claim" is held to. Linking the same two again changes nothing.
void MakerServiceStandIn::link(const QString &a, const QString &b)
{
    QMutexLocker locker(&m_mutex);
    m_links.insert(linkKey(a, b));
}

// Looked at only when a claim comes in; links already made stay, even above the new limit.
void MakerServiceStandIn::setMaxLinks(int maxLinks)
{
    QMutexLocker locker(&m_mutex);
    m_maxLinks = maxLinks;
}

// Adds to the fields held so far: those not named keep their value. deviceView() lays them over
// what the device's heartbeat said.
void MakerServiceStandIn::setDeviceFields(const QString &deviceId, const QJsonObject &fields)
{
    QMutexLocker locker(&m_mutex);
    QJsonObject &held = m_deviceFields[deviceId];
    for (auto it = fields.begin(); it != fields.end(); ++it)
        held.insert(it.key(), it.value());
}

std::pair<QString, QString> MakerServiceStandIn::newLinkCode()
{
    // I, O, 0 and 1 are not among the 32 characters, as they are easily mistaken for one another.
    // The PIN is padded to six digits, so 4821 becomes "004821".
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code;
    for (int i = 0; i < 8; ++i)
        code += alphabet.at(int(QRandomGenerator::global()->bounded(alphabet.size())));
    const QString pin = QString::number(QRandomGenerator::global()->bounded(1000000)).rightJustified(6, QLatin1Char('0'));
    return {code, pin};
}

// Follows links from device to device until no new one turns up. With links a-b and b-c the
// account of a is a, b and c, although a and c share no link; without b-c it is a and b. The
// device itself is always in it. The set has no order, so callers that list devices sort it.
QSet<QString> MakerServiceStandIn::accountOf(const QString &deviceId) const
{
    QSet<QString> account{deviceId};
    QList<QString> open{deviceId};
    while (!open.isEmpty()) {
        const QString next = open.takeLast();
        for (const auto &[a, b] : m_links) {
            const QString other = a == next ? b : (b == next ? a : QString());
            // Skipping devices already found is what ends the walk when links form a ring.
            if (!other.isEmpty() && !account.contains(other)) {
                account.insert(other);
                open.append(other);
            }
        }
    }
    return account;
}

QByteArray MakerServiceStandIn::playlistsAnswer(const QString &path, const QJsonObject &body, const QString &deviceId, int *status)
{
    // Worked out anew for each call, so when a link goes, the playlists of the devices behind it
    // drop out of view at once; they stay stored with their owner.
    const QSet<QString> account = accountOf(deviceId);
    const auto inAccount = [&](const AccountPlaylist &p) { return account.contains(p.owner); };
    // Finds only playlists of the caller's account, so one of a stranger is "not_found" like one
    // that does not exist. The pointer leads into m_playlists and must not be used once the list
    // has changed.
    const auto find = [&](qint64 id) -> AccountPlaylist * {
        for (AccountPlaylist &p : m_playlists) {
            if (p.id == id && inAccount(p))
                return &p;
        }
        return nullptr;
    };

    // Gives two lists: "playlists" with the full fields of those switched on for the caller, and
    // "account_playlists" with every one of the account, but only its name, type and switch.
    if (path == QLatin1String("/api/sync.php")) {
        ordered_json playlists = ordered_json::array();
        ordered_json library = ordered_json::array();
        for (const AccountPlaylist &p : std::as_const(m_playlists)) {
            if (!inAccount(p))
                continue;
            // A playlist is on for every device until device-playlists.php says otherwise, which
            // covers devices linked later too.
            const bool enabled = p.enabledFor.value(deviceId, true);
            if (enabled) {
                ordered_json entry = ordered_json::object();
                entry["id"] = p.id;
                for (const char *field : kPlaylistFields) {
                    const QJsonValue value = p.fields.value(QLatin1String(field));
                    // A field never sent is written as null, so each entry has all seven.
                    entry[field] = value.isString() ? ordered_json(utf8(value.toString())) : ordered_json(nullptr);
                }
                entry["device_local_id"] = utf8(p.localId);
                playlists.push_back(std::move(entry));
            }
            library.push_back(ordered_json{{"id", p.id},
                                           {"name", utf8(p.fields.value(QLatin1String("name")).toString())},
                                           {"type", utf8(p.fields.value(QLatin1String("type")).toString())},
                                           {"enabled", enabled}});
        }
        ordered_json answer = ordered_json::object();
        answer["ok"] = true;
        answer["playlists"] = std::move(playlists);
        answer["account_playlists"] = std::move(library);
        return dumped(answer);
    }

    if (path == QLatin1String("/api/device-playlists.php")) {
        const QString target = body.value(QLatin1String("target_device_id")).toString();
        if (!account.contains(target)) {
            *status = 403;
            return R"({"ok":false,"error":"not_in_account"})";
        }
        // The ids are the complete choice for the target, not an addition: with playlists 1, 2 and
        // 3 in the account, [2] switches 2 on and both others off. A playlist pushed afterwards
        // has no entry for the target and is on.
        QSet<qint64> ids;
        for (const QJsonValue &id : body.value(QLatin1String("playlist_ids")).toArray())
            ids.insert(id.toInteger());
        for (AccountPlaylist &p : m_playlists) {
            if (inAccount(p))
                p.enabledFor.insert(target, ids.contains(p.id));
        }
        return R"({"ok":true})";
    }

    if (path == QLatin1String("/api/playlist-secret.php")) {
        bool parsed = false;
        // The id must come as text on this path; a JSON number reads as an empty string, fails to
        // parse and ends in "not_found". Update and delete take a number instead.
        const qint64 id = body.value(QLatin1String("id")).toString().toLongLong(&parsed);
        const AccountPlaylist *p = parsed ? find(id) : nullptr;
        if (!p) {
            *status = 404;
            return R"({"ok":false,"error":"not_found"})";
        }
        if (p->pin.isEmpty())
            return R"({"ok":true,"pin_protected":false})";
        if (body.value(QLatin1String("pin")).toString() != p->pin) {
            *status = 403;
            return R"({"ok":false,"error":"pin_required"})";
        }
        return R"({"ok":true,"pin_protected":true})";
    }

    // playlists.php
    const QString method = body.value(QLatin1String("method")).toString();
    // Entries are matched by owner and local id, so a repeated push does not double them: the
    // first push of one playlist answers created 1, the second 0. Two devices using the same local
    // id get a playlist each. Entries without a local id are passed over.
    if (method == QLatin1String("push")) {
        int created = 0;
        for (const QJsonValue &value : body.value(QLatin1String("playlists")).toArray()) {
            const QJsonObject entry = value.toObject();
            const QString localId = entry.value(QLatin1String("local_id")).toString();
            if (localId.isEmpty())
                continue;
            QJsonObject fields;
            for (const char *field : kPlaylistFields) {
                if (entry.contains(QLatin1String(field)))
                    fields.insert(QLatin1String(field), entry.value(QLatin1String(field)));
            }
            auto held = std::find_if(m_playlists.begin(), m_playlists.end(),
                                     [&](const AccountPlaylist &p) { return p.owner == deviceId && p.localId == localId; });
            if (held != m_playlists.end()) {
                // The fields are replaced as a whole, so one left out of this push is gone, while
                // the id, PIN and switches stay. An update, by contrast, changes only the fields
                // it names.
                held->fields = fields;
                continue;
            }
            m_playlists.append(AccountPlaylist{m_nextPlaylistId++, deviceId, localId, fields, {}, {}});
            ++created;
        }
        return compact({{QStringLiteral("ok"), true}, {QStringLiteral("created"), created}});
    }
    // From here on every method needs an existing playlist and its PIN before the method name is
    // read, so an unknown method gets 400 only when both are right.
    AccountPlaylist *p = find(body.value(QLatin1String("id")).toInteger());
    if (!p) {
        *status = 404;
        return R"({"ok":false,"error":"not_found"})";
    }
    if (!p->pin.isEmpty() && body.value(QLatin1String("pin")).toString() != p->pin) {
        *status = 403;
        return R"({"ok":false,"error":"pin_required"})";
    }
    if (method == QLatin1String("update")) {
        for (const char *field : kPlaylistFields) {
            if (body.contains(QLatin1String(field)))
                p->fields.insert(QLatin1String(field), body.value(QLatin1String(field)));
        }
        return R"({"ok":true})";
    }
    if (method == QLatin1String("delete")) {
        // The id is copied out because p points into the list that is being changed.
        const qint64 id = p->id;
        m_playlists.erase(std::remove_if(m_playlists.begin(), m_playlists.end(), [id](const AccountPlaylist &q) { return q.id == id; }),
                          m_playlists.end());
        return R"({"ok":true})";
    }
    *status = 400;
    return R"({"ok":false,"error":"unknown_method"})";
}

QByteArray MakerServiceStandIn::linkAnswer(const QJsonObject &body, const QString &deviceId, int *status)
{
    const QString action = body.value(QLatin1String("action")).toString();
    if (action == QLatin1String("code_get") || action == QLatin1String("code_new")) {
        // "code_get" makes a pair only when there is none, while "code_new" always replaces it,
        // after which the former pair can no longer be claimed.
        if (action == QLatin1String("code_new") || !m_linkCodes.contains(deviceId))
            m_linkCodes.insert(deviceId, newLinkCode());
        const auto &[code, pin] = m_linkCodes.value(deviceId);
        return compact({{QStringLiteral("ok"), true}, {QStringLiteral("code"), code}, {QStringLiteral("pin"), pin}});
    }
    if (action == QLatin1String("claim")) {
        // From the sixth claim on, a device with five wrong ones is turned away before its code is
        // compared, even if that code is right. A good claim does not set the count back.
        if (m_wrongClaims.value(deviceId) >= 5) {
            *status = 429;
            return R"({"ok":false,"error":"invalid_code"})";
        }
        const QString code = body.value(QLatin1String("code")).toString();
        const QString pin = body.value(QLatin1String("pin")).toString();
        QString owner;
        for (auto it = m_linkCodes.begin(); it != m_linkCodes.end(); ++it) {
            if (it.value().first == code && it.value().second == pin)
                owner = it.key();
        }
        *status = 404;
        // The status already stands at 404 for the three refusals that follow and goes back to 200
        // only once the link can be made. Just the unknown pair counts as a wrong claim.
        if (owner.isEmpty()) {
            m_wrongClaims[deviceId] += 1;
            return R"({"ok":false,"error":"invalid_code"})";
        }
        if (owner == deviceId)
            return R"({"ok":false,"error":"same_device"})";
        // Only direct links count towards the limit, not devices reached through others, and both
        // sides must have room. An existing link is not told apart: with a limit of 1, claiming
        // the device one is already linked with is refused.
        const auto directLinks = [this](const QString &id) {
            return std::count_if(m_links.begin(), m_links.end(), [&id](const auto &l) { return l.first == id || l.second == id; });
        };
        if (directLinks(deviceId) >= m_maxLinks || directLinks(owner) >= m_maxLinks)
            return R"({"ok":false,"error":"too_many_links"})";
        *status = 200;
        m_links.insert(linkKey(deviceId, owner));
        QJsonObject device{{QStringLiteral("device_id"), owner}};
        if (const QJsonValue name = m_deviceFields.value(owner).value(QLatin1String("name")); name.isString())
            device.insert(QStringLiteral("name"), name);
        return compact({{QStringLiteral("ok"), true}, {QStringLiteral("device"), device}});
    }
    if (action == QLatin1String("list")) {
        QJsonArray devices;
        // Lists the whole account in id order, so that the answer does not depend on the set's
        // order. "direct" is false for a device reached only through another. Id and flag are put
        // in last, so scripted fields cannot replace them.
        QStringList others = accountOf(deviceId).values();
        others.sort();
        for (const QString &other : std::as_const(others)) {
            if (other == deviceId)
                continue;
            QJsonObject entry = deviceView(other);
            entry.insert(QStringLiteral("device_id"), other);
            entry.insert(QStringLiteral("direct"), m_links.contains(linkKey(deviceId, other)));
            devices.append(entry);
        }
        return compact({{QStringLiteral("ok"), true}, {QStringLiteral("devices"), devices}});
    }
    if (action == QLatin1String("unlink")) {
        // Only a direct link can be removed. For a device reached through another, "ok" is false
        // with status 200. Removing a link can split off everything behind it.
        const bool removed = m_links.remove(linkKey(deviceId, body.value(QLatin1String("other_device")).toString()));
        return compact({{QStringLiteral("ok"), removed}});
    }
    *status = 400;
    return R"({"ok":false,"error":"unknown_action"})";
}

// --- Presence and provider lines --------------------------------------------------------------

qint64 MakerServiceStandIn::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_timeOffsetMs;
}

// Moves only the clock behind nowMs(), which decides how old a heartbeat is. The guide's start and
// the times on shares are read from the real clock and do not move.
void MakerServiceStandIn::passTime(std::chrono::milliseconds by)
{
    QMutexLocker locker(&m_mutex);
    m_timeOffsetMs += by.count();
}

void MakerServiceStandIn::keepHeartbeat(const QString &deviceId, const QJsonObject &body)
{
    const auto text = [&body](const char *key) { return body.value(QLatin1String(key)).toString(); };
    // Each heartbeat replaces everything known from the last one, so a field it leaves out is
    // cleared: one without "recording" means that the recording has ended.
    Presence presence;
    presence.atMs = nowMs();
    presence.watching = text("watching");
    presence.lineKey = text("line_key");
    presence.lineScope = text("line_scope");
    presence.recording = text("recording");
    presence.recordingLineKey = text("recording_line_key");
    // Comma-separated, with blanks trimmed: "k1, k2,,k3" gives three keys.
    for (const QString &key : text("recording_line_keys").split(QLatin1Char(','), Qt::SkipEmptyParts))
        presence.recordingLineKeys.append(key.trimmed());
    // A claim lasts while the device watches on the same line; what it watches there may change.
    if (!presence.watching.isEmpty() && !presence.lineKey.isEmpty()) {
        // Read before the insert below overwrites the former heartbeat. Watching on line L1 at
        // 1000 and again at 61000 keeps the claim at 1000; moving to L2 at 90000 starts a new one
        // at 90000. A heartbeat in between without watching also ends the claim.
        const auto before = m_presence.constFind(deviceId);
        const bool same = before != m_presence.constEnd() && !before->watching.isEmpty() && before->lineKey == presence.lineKey;
        presence.watchingSinceMs = same ? before->watchingSinceMs : presence.atMs;
    }
    m_presence.insert(deviceId, presence);
}

// Shows a device as others see it: first what its heartbeat said, with empty texts as null, then
// the scripted fields on top. A device that has neither gives an empty object, with no "live" at
// all.
QJsonObject MakerServiceStandIn::deviceView(const QString &deviceId) const
{
    QJsonObject view;
    if (const auto found = m_presence.constFind(deviceId); found != m_presence.constEnd()) {
        const auto put = [&view](const char *key, const QString &value) {
            view.insert(QLatin1String(key), value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
        };
        put("now_watching", found->watching);
        put("line_key", found->lineKey);
        put("line_scope", found->lineScope);
        put("now_recording", found->recording);
        put("recording_line_key", found->recordingLineKey);
        // A heartbeat exactly kLiveSeconds old still counts as live, one a millisecond older does
        // not.
        view.insert(QStringLiteral("live"), nowMs() - found->atMs <= qint64(kLiveSeconds) * 1000 ? 1 : 0);
    }
    // Scripted fields come last so that they win. With "live" and "now_watching" scripted, a
    // device takes part in the line answers without ever sending a heartbeat.
    const QJsonObject scripted = m_deviceFields.value(deviceId);
    for (auto it = scripted.begin(); it != scripted.end(); ++it)
        view.insert(it.key(), it.value());
    return view;
}

// Accepts true as well as 1, since a test may script either and QJsonValue does not treat them as
// equal. Sorting by id fixes which device lineAnswer() meets first, and so whose name it gives.
QStringList MakerServiceStandIn::liveOthers(const QString &deviceId) const
{
    QStringList others = accountOf(deviceId).values();
    others.sort();
    QStringList live;
    for (const QString &other : std::as_const(others)) {
        const QJsonValue flag = deviceView(other).value(QLatin1String("live"));
        if (other != deviceId && (flag == QJsonValue(true) || flag == QJsonValue(1)))
            live.append(other);
    }
    return live;
}

QByteArray MakerServiceStandIn::lineAnswer(const QString &path, const QJsonObject &body, const QString &deviceId)
{
    // Null and missing both read as an empty text, so the checks below need only one test.
    const auto textOf = [](const QJsonObject &view, const char *key) {
        const QJsonValue value = view.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    // Whether the device watches, or records, on the line.
    const auto watchesOn = [&](const QJsonObject &view, const QString &line) {
        // An empty line never matches, so two devices that name no line do not block each other.
        return !line.isEmpty() && !textOf(view, "now_watching").isEmpty() && textOf(view, "line_key") == line;
    };
    const auto recordsOn = [&](const QString &id, const QJsonObject &view, const QString &line) {
        if (line.isEmpty() || textOf(view, "now_recording").isEmpty())
            return false;
        // The view has one recording line only; further ones are known just from the heartbeat's
        // list.
        return textOf(view, "recording_line_key") == line || m_presence.value(id).recordingLineKeys.contains(line);
    };

    if (path == QLatin1String("/api/recording-orders.php")) {
        if (!m_stopOrders.contains(deviceId))
            return R"({"lines":[],"stop":false})";
        // take() removes the order as it is handed over, so a stop is delivered once and the next
        // call reads "stop" as false.
        return compact({{QStringLiteral("lines"), QJsonArray::fromStringList(m_stopOrders.take(deviceId))},
                        {QStringLiteral("stop"), true}});
    }

    if (path == QLatin1String("/api/line-busy.php")) {
        const QString line = body.value(QLatin1String("line_key")).toString();
        bool busy = false;
        QJsonValue watcher(QJsonValue::Null);
        QJsonValue recording(QJsonValue::Null);
        // The device that came on the line last holds it: one that watches there itself is
        // held off only by a watcher that came after it.
        const bool askerWatches = watchesOn(deviceView(deviceId), line);
        // Example: A watches on the line since 1000, B since 5000. A asks and finds it busy,
        // because B came later; B asks and finds it free. An asker not watching there is held off
        // by either. Someone recording on the line makes it busy whatever the times.
        const qint64 askerSince = m_presence.value(deviceId).watchingSinceMs;
        const auto cameLater = [&](const QString &other) {
            const qint64 since = m_presence.value(other).watchingSinceMs;
            // Scripted watching without a heartbeat of its own counts as the newest.
            return since == 0 || since > askerSince;
        };
        for (const QString &other : liveOthers(deviceId)) {
            const QJsonObject view = deviceView(other);
            const bool watching = watchesOn(view, line) && (!askerWatches || cameLater(other));
            const bool recordingHere = recordsOn(other, view, line);
            busy = busy || watching || recordingHere;
            // The first watcher with a name, in id order, is reported; with nameless watchers
            // only, the line is busy while "watcher" stays null.
            if (watching && watcher.isNull() && view.value(QLatin1String("name")).isString())
                watcher = view.value(QLatin1String("name"));
            if (recordingHere && recording.isNull())
                recording = textOf(view, "now_recording");
        }
        return compact({{QStringLiteral("busy"), busy}, {QStringLiteral("watcher"), watcher}, {QStringLiteral("recording"), recording}});
    }

    // Stops every live device of the account that records, other than the caller. Its recording is
    // cleared here at once, from the heartbeat and the scripted fields alike, so line-busy.php no
    // longer counts it; the order then waits for the device to call recording-orders.php.
    if (path == QLatin1String("/api/stop-recording.php")) {
        int stopped = 0;
        for (const QString &other : liveOthers(deviceId)) {
            if (textOf(deviceView(other), "now_recording").isEmpty())
                continue;
            QStringList lines;
            if (auto presence = m_presence.find(other); presence != m_presence.end()) {
                lines = presence->recordingLineKeys;
                // Collects each line once, the heartbeat's single key ahead of its list and a
                // scripted key last: key A, list [B] and scripted C give [A, B, C].
                if (!presence->recordingLineKey.isEmpty() && !lines.contains(presence->recordingLineKey))
                    lines.prepend(presence->recordingLineKey);
                presence->recording.clear();
                presence->recordingLineKey.clear();
                presence->recordingLineKeys.clear();
            }
            if (auto scripted = m_deviceFields.find(other); scripted != m_deviceFields.end()) {
                const QString key = textOf(*scripted, "recording_line_key");
                if (!key.isEmpty() && !lines.contains(key))
                    lines.append(key);
                scripted->remove(QStringLiteral("now_recording"));
                scripted->remove(QStringLiteral("recording_line_key"));
            }
            // Replaces an order not yet fetched. It is stored even when no line is known, and the
            // device then gets "stop" with an empty list.
            m_stopOrders[other] = lines;
            ++stopped;
        }
        return compact({{QStringLiteral("ok"), true}, {QStringLiteral("stopped"), stopped}});
    }

    // switch-request.php
    const QString ownLine = textOf(deviceView(deviceId), "line_key");
    // Each request gets a new number, whether or not the line turns out to be free.
    QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("request_id"), m_nextSwitchRequest++}};
    for (const QString &other : liveOthers(deviceId)) {
        const QJsonObject view = deviceView(other);
        // A caller whose line is unknown is blocked by any live device that watches or records;
        // otherwise only by one on the same line. The first such device in id order is named and
        // ends the search.
        const bool holds = ownLine.isEmpty()
                               ? !textOf(view, "now_watching").isEmpty() || !textOf(view, "now_recording").isEmpty()
                               : watchesOn(view, ownLine) || recordsOn(other, view, ownLine);
        if (!holds)
            continue;
        answer.insert(QStringLiteral("free"), false);
        const QJsonValue name = view.value(QLatin1String("name"));
        answer.insert(QStringLiteral("target_name"), name.isString() ? name : QJsonValue(QStringLiteral("Device")));
        return compact(answer);
    }
    answer.insert(QStringLiteral("free"), true);
    return compact(answer);
}

// --- Friends and shares ------------------------------------------------------------------------

namespace {

using DevicePair = std::pair<QString, QString>;

// A friendship holds both ways, so it is stored once with the smaller id first. Requests and names
// keep their direction and must not go through here.
DevicePair friendshipKey(const QString &a, const QString &b)
{
    return a < b ? DevicePair{a, b} : DevicePair{b, a};
}

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// A text field of a request: none when absent or null.
std::optional<QString> givenText(const QJsonObject &body, QLatin1StringView key)
{
    const QJsonValue value = body.value(key);
    // An empty text is still a given one. setNames() relies on the difference: "" stores an empty
    // name, while an absent field leaves or clears the old one.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Sets the HTTP status and returns the matching body in one step, so that a branch can refuse with
// a single return.
QJsonObject refused(int *status, int code, const char *error)
{
    *status = code;
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QString::fromLatin1(error)}};
}

} // namespace

// Everything friends.php remembers. People are kept by device id, while requests name them by
// friend code, so a code is turned into an id through deviceOf() first.
struct MakerServiceStandIn::FriendsState
{
    struct Share
    {
        qint64 id = 0;
        QString from;
        QString to;
        QJsonObject content; // kind, ref_id, title, logo, extra, note as sent
        qint64 ts = 0;
        bool seen = false;
        // Set the first time the share is seen or opened and kept from then on; until then the
        // sender's list shows null.
        std::optional<qint64> seenTs;
        bool opened = false;
    };

    QHash<QString, QString> codes; // device id -> friend code
    int nextCode = 40001;
    QHash<QString, QString> names; // device id -> profile name
    QSet<DevicePair> friendships;  // smaller id first
    QSet<DevicePair> requests;     // asker, asked
    QHash<DevicePair, QString> aliases;   // (me, other) -> my alias for them
    QHash<DevicePair, QString> nicknames; // (me, other) -> my nickname as they see me
    QList<Share> shares;
    qint64 nextShare = 1;

    // Gives an empty id for an unknown code, which callers must check for before they store
    // anything under it.
    QString deviceOf(const QString &code) const
    {
        for (auto it = codes.begin(); it != codes.end(); ++it) {
            if (it.value() == code)
                return it.key();
        }
        return {};
    }
    bool friends(const QString &a, const QString &b) const { return friendships.contains(friendshipKey(a, b)); }
    // Changes only what `me` has chosen regarding `other`, not the reverse. An absent name is left
    // alone unless clearAbsent is set, as it is for "alias_set", where the request states both
    // names in full.
    void setNames(const QString &me, const QString &other, const std::optional<QString> &alias, const std::optional<QString> &nickname,
                  bool clearAbsent)
    {
        const DevicePair key{me, other};
        if (alias)
            aliases.insert(key, *alias);
        else if (clearAbsent)
            aliases.remove(key);
        if (nickname)
            nicknames.insert(key, *nickname);
        else if (clearAbsent)
            nicknames.remove(key);
    }
};

MakerServiceStandIn::FriendsState &MakerServiceStandIn::friendsState()
{
    if (!m_friends)
        m_friends = std::make_shared<FriendsState>();
    return *m_friends;
}

// For callers that already hold the mutex; friendCodeOf() is the one that locks. Codes count up in
// the order devices are first met, beginning with "zelvo-view-40001", and a device keeps its code.
QString MakerServiceStandIn::friendCodeLocked(const QString &deviceId)
{
    FriendsState &f = friendsState();
    auto found = f.codes.constFind(deviceId);
    if (found != f.codes.constEnd())
        return *found;
    const QString code = QStringLiteral("zelvo-view-") + QString::number(f.nextCode++);
    f.codes.insert(deviceId, code);
    return code;
}

QString MakerServiceStandIn::friendCodeOf(const QString &deviceId)
{
    QMutexLocker locker(&m_mutex);
    return friendCodeLocked(deviceId);
}

// Lets a test act as another person without a key or a request: nothing is logged and faults and
// scripted answers do not apply. The HTTP status is dropped, so a refusal shows only as "ok" false
// with its "error".
QJsonObject MakerServiceStandIn::friendsAs(const QString &deviceId, const QJsonObject &fields)
{
    QMutexLocker locker(&m_mutex);
    int status = 200;
    return friendsAnswer(fields, deviceId, &status);
}

QJsonObject MakerServiceStandIn::friendsAnswer(const QJsonObject &body, const QString &me, int *status)
{
    FriendsState &f = friendsState();
    // Any friends call gives the caller a code, so from its first call on others can find the
    // device by it.
    const QString myCode = friendCodeLocked(me);
    const QString method = body.value(QLatin1String("method")).toString();
    const QJsonObject ok{{QStringLiteral("ok"), true}};
    const auto profile = [&] {
        return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("name"), f.names.value(me)}, {QStringLiteral("code"), myCode}};
    };
    // "mine" is what the caller calls the other, "nick" what the caller wants to be called by
    // them; both are stored under (me, other). A name never set is null, which differs from one
    // set to an empty text.
    const auto entryFor = [&](const QString &other) {
        const DevicePair key{me, other};
        return QJsonObject{{QStringLiteral("name"), f.names.value(other)},
                           {QStringLiteral("code"), friendCodeLocked(other)},
                           {QStringLiteral("mine"), textOrNull(f.aliases.contains(key) ? std::optional(f.aliases.value(key)) : std::nullopt)},
                           {QStringLiteral("nick"),
                            textOrNull(f.nicknames.contains(key) ? std::optional(f.nicknames.value(key)) : std::nullopt)}};
    };
    const auto listLimit = [&] {
        const int asked = body.value(QLatin1String("limit")).toInt(60);
        // A limit can only make the page smaller: 20 gives 20, while 0, -5, 100 or none give 60.
        return asked > 0 && asked < 60 ? asked : 60;
    };

    if (method == QLatin1String("profile_get"))
        return profile();
    if (method == QLatin1String("profile_set")) {
        const QString name = body.value(QLatin1String("name")).toString().trimmed();
        if (name.isEmpty())
            return refused(status, 400, "name_empty");
        f.names.insert(me, name);
        return profile();
    }
    if (method == QLatin1String("list")) {
        QJsonArray friends, incoming, outgoing;
        QStringList others = f.codes.keys();
        // Sorting by code puts people in the order they were first met, as the codes count up with
        // the same number of digits.
        std::sort(others.begin(), others.end(), [&](const QString &a, const QString &b) { return f.codes.value(a) < f.codes.value(b); });
        for (const QString &other : std::as_const(others)) {
            if (other == me)
                continue;
            if (f.friends(me, other))
                friends.append(entryFor(other));
            if (f.requests.contains({other, me}))
                incoming.append(entryFor(other));
            if (f.requests.contains({me, other}))
                outgoing.append(entryFor(other));
        }
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("friends"), friends},
                {QStringLiteral("incoming"), incoming},
                {QStringLiteral("outgoing"), outgoing}};
    }
    if (method == QLatin1String("share_inbox") || method == QLatin1String("share_sent")) {
        const bool received = method == QLatin1String("share_inbox");
        QJsonArray shares;
        int unseen = 0;
        // Walks backwards for the newest first. Unseen shares are counted before the limit is
        // applied, and the loop goes on past it, so 70 unseen shares with a limit of 60 give 60
        // entries and "unseen" 70.
        for (auto it = f.shares.crbegin(); it != f.shares.crend(); ++it) {
            if ((received ? it->to : it->from) != me)
                continue;
            unseen += it->seen ? 0 : 1;
            if (shares.size() >= listLimit())
                continue;
            QJsonObject entry = it->content;
            if (!received)
                entry.remove(QStringLiteral("note"));
            entry.insert(QStringLiteral("id"), it->id);
            entry.insert(QStringLiteral("ts"), it->ts);
            if (received) {
                entry.insert(QStringLiteral("seen"), it->seen);
                entry.insert(QStringLiteral("from_name"), f.names.value(it->from));
                entry.insert(QStringLiteral("from_code"), friendCodeLocked(it->from));
            } else {
                // As the service's database gives it: 1 or 0.
                entry.insert(QStringLiteral("seen"), it->seen ? 1 : 0);
                entry.insert(QStringLiteral("seen_ts"), it->seenTs ? QJsonValue(*it->seenTs) : QJsonValue(QJsonValue::Null));
                entry.insert(QStringLiteral("to_name"), f.names.value(it->to));
            }
            shares.append(entry);
        }
        return {{QStringLiteral("ok"), true}, {QStringLiteral("shares"), shares}, {QStringLiteral("unseen"), unseen}};
    }
    if (method == QLatin1String("share_send")) {
        QSet<QString> reached;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QJsonObject content;
        for (const char *key : {"kind", "ref_id", "title", "logo", "extra", "note"}) {
            const QString name = QString::fromLatin1(key);
            if (body.contains(name))
                content.insert(name, body.value(name));
        }
        for (const QJsonValue &code : body.value(QLatin1String("to")).toArray()) {
            const QString other = f.deviceOf(code.toString());
            // Unknown codes, the sender's own, people who are not friends and repeats are passed
            // over without an error. Sending to a friend twice and a stranger once answers "sent"
            // 1.
            if (other.isEmpty() || other == me || !f.friends(me, other) || reached.contains(other))
                continue;
            reached.insert(other);
            f.shares.append(FriendsState::Share{f.nextShare++, me, other, content, now, false, std::nullopt, false});
        }
        return {{QStringLiteral("ok"), true}, {QStringLiteral("sent"), int(reached.size())}};
    }
    if (method == QLatin1String("share_seen")) {
        const QJsonArray ids = body.value(QLatin1String("ids")).toArray();
        for (FriendsState::Share &share : f.shares) {
            // Only the receiver can mark a share, and only the first time, so the time the sender
            // sees does not move. Ids that fit nothing are ignored.
            if (share.to == me && !share.seen && ids.contains(QJsonValue(share.id))) {
                share.seen = true;
                share.seenTs = QDateTime::currentSecsSinceEpoch();
            }
        }
        return ok;
    }
    if (method == QLatin1String("share_delete") || method == QLatin1String("share_opened")) {
        const qint64 id = body.value(QLatin1String("id")).toInteger();
        const bool deleting = method == QLatin1String("share_delete");
        for (qsizetype i = 0; i < f.shares.size(); ++i) {
            FriendsState::Share &share = f.shares[i];
            // Either side may delete a share, but only the receiver can open it. Both lists read
            // the same record, so deleting takes it out of both. A share of other people is
            // "not_found".
            if (share.id != id || !(share.to == me || (deleting && share.from == me)))
                continue;
            if (deleting) {
                f.shares.removeAt(i);
            } else {
                share.opened = true;
                // Opening counts as seeing. The time is set before the flag, because the flag
                // tells whether the share had been seen already.
                if (!share.seen)
                    share.seenTs = QDateTime::currentSecsSinceEpoch();
                share.seen = true;
            }
            return ok;
        }
        return refused(status, 404, "not_found");
    }

    // The methods from here on name a person by code. `other` is empty for a missing or unknown
    // code, and each branch deals with that itself.
    const QString other = f.deviceOf(body.value(QLatin1String("code")).toString());
    const std::optional<QString> alias = givenText(body, QLatin1StringView("alias"));
    const std::optional<QString> nickname = givenText(body, QLatin1StringView("nickname"));
    if (method == QLatin1String("lookup")) {
        QString state = QStringLiteral("none");
        if (other == me)
            state = QStringLiteral("self");
        else if (f.friends(me, other))
            state = QStringLiteral("friends");
        else if (f.requests.contains({me, other}))
            state = QStringLiteral("outgoing");
        else if (f.requests.contains({other, me}))
            state = QStringLiteral("incoming");
        return {{QStringLiteral("ok"), true},
                {QStringLiteral("found"), !other.isEmpty() && other != me},
                {QStringLiteral("name"), f.names.value(other)},
                {QStringLiteral("status"), state}};
    }
    if (method == QLatin1String("request")) {
        if (other.isEmpty())
            return refused(status, 404, "not_found");
        if (other == me)
            return refused(status, 400, "self");
        // Names are kept from the moment of asking, before the other side has agreed; those not
        // given keep an earlier value.
        f.setNames(me, other, alias, nickname, false);
        QString state = QStringLiteral("pending");
        if (f.friends(me, other)) {
            // Two requests that cross become a friendship: A asks B and gets "pending", then B
            // asks A, the waiting request is used up and B gets "friends". Asking the same person
            // again leaves just one request.
            state = QStringLiteral("friends");
        } else if (f.requests.remove({other, me})) {
            f.friendships.insert(friendshipKey(me, other));
            state = QStringLiteral("friends");
        } else {
            f.requests.insert({me, other});
        }
        return {{QStringLiteral("ok"), true}, {QStringLiteral("status"), state}};
    }
    if (method == QLatin1String("respond")) {
        // The request is taken away by the test itself, so declining ends it too and a second
        // response gets "no_request". Only a JSON true accepts; anything else declines and stores
        // no names.
        if (other.isEmpty() || !f.requests.remove({other, me}))
            return refused(status, 404, "no_request");
        if (body.value(QLatin1String("accept")) == QJsonValue(true)) {
            f.friendships.insert(friendshipKey(me, other));
            f.setNames(me, other, alias, nickname, false);
        }
        return ok;
    }
    if (method == QLatin1String("remove")) {
        // Ends a friendship, withdraws a request sent or drops one received. remove() stands on
        // the left of each || so that all of them run even after one has succeeded. Names and
        // shares between the two are kept.
        bool removed = f.friendships.remove(friendshipKey(me, other));
        removed = f.requests.remove({me, other}) || removed;
        removed = f.requests.remove({other, me}) || removed;
        return {{QStringLiteral("ok"), removed && !other.isEmpty()}};
    }
    if (method == QLatin1String("alias_set")) {
        // A waiting request in either direction is enough, so names can be changed before the
        // friendship exists. Sending just an alias clears the nickname.
        if (other.isEmpty() || !(f.friends(me, other) || f.requests.contains({me, other}) || f.requests.contains({other, me})))
            return refused(status, 404, "not_found");
        f.setNames(me, other, alias, nickname, true);
        return ok;
    }
    return refused(status, 400, "unknown_method");
}

} // namespace zv::test
