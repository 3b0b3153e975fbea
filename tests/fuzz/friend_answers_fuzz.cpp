// The friends answers through their readers: friend lists, a lookup, a profile, received and sent
// shares with the programme a channel share carries, and the inbox, held against the readers'
// rules and the inbox's stored form.
#include "fuzz_support.h"

#include "data/models/friend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

using namespace zv;

using zv::fuzz::objectsIn;
using zv::fuzz::requireTrimmedOrNone;

// Turns the input into one JSON object and gives that same object to every reader here, so a
// single input can carry keys for several answers at once. The friends check takes the three
// lists, the lookup and the profile. The shares check reads the object as a single share, as an
// inbox and as sent shares, and passes each received share on to the item check, which ends with
// its programme. A failed check aborts the process, and the checks keep no state between inputs.
void checkFriends(const QJsonObject &answer)
{
    const FriendList list = FriendList::fromJson(answer);
    // Elements that are not objects must be skipped rather than turned into blank friends: a list
    // of a text, an object and a number gives exactly 1. A missing key or a value that is no array
    // counts as 0.
    zv::fuzz::require(list.friends.size() == objectsIn(answer.value(QLatin1String("friends"))), "one friend per object");
    zv::fuzz::require(list.incoming.size() == objectsIn(answer.value(QLatin1String("incoming"))), "one request in per object");
    zv::fuzz::require(list.outgoing.size() == objectsIn(answer.value(QLatin1String("outgoing"))), "one request out per object");
    for (const QList<Friend> *people : {&list.friends, &list.incoming, &list.outgoing}) {
        for (const Friend &person : *people) {
            const QString shown = person.displayName();
            zv::fuzz::require(!shown.isEmpty() && shown.trimmed() == shown, "a display name is trimmed and never empty");
            requireTrimmedOrNone(person.myAlias(), "an alias is trimmed and never empty");
            requireTrimmedOrNone(person.myNickname(), "a nickname is trimmed and never empty");
            zv::fuzz::require(!person.mine || !person.mine->isEmpty(), "an empty alias is none");
        }
    }
    const FriendLookup lookup = FriendLookup::fromJson(answer);
    zv::fuzz::require(!lookup.status.isEmpty(), "a lookup always has a status");
    // The comparison is by type as well as value, so 1, the text "true" and a missing key must all
    // leave the lookup not found.
    zv::fuzz::require(lookup.found == (answer.value(QLatin1String("found")) == QJsonValue(true)), "only true is found");
    FriendProfile::fromJson(answer);
}

// What was on a shared channel: a trimmed title and a positive span, whose time left and
// progress stay within it wherever the clock stands.
void checkProgramme(const std::optional<SharedProgramme> &programme)
{
    if (!programme)
        return;
    zv::fuzz::require(!programme->title.isEmpty() && programme->title.trimmed() == programme->title, "a programme title is trimmed and never empty");
    zv::fuzz::require(programme->start > 0 && programme->end > programme->start, "a programme runs forward from a positive time");
    const qint64 length = programme->end - programme->start;
    // Probes both edges and just outside them: a programme from 100 to 200 is asked at 0, 99, 100,
    // 150, 200 and 201. The check above has to come first, since it makes the length positive. No
    // answer at all is accepted at each of these times.
    for (const qint64 now : {qint64(0), programme->start - 1, programme->start, programme->start + length / 2, programme->end, programme->end + 1}) {
        const std::optional<qint64> left = programme->timeLeft(now);
        zv::fuzz::require(!left || (*left >= 0 && *left <= length), "the time left is within the programme");
        const std::optional<double> done = programme->progress(now);
        zv::fuzz::require(!done || (*done >= 0.0 && *done <= 1.0), "the progress is a fraction");
    }
}

void checkSharedItem(const SharedItem &item)
{
    zv::fuzz::require(!item.fromName.isEmpty(), "a share is always from someone");
    for (const std::optional<QString> *text : {&item.refId, &item.logo, &item.note})
        zv::fuzz::require(!*text || !(*text)->isEmpty(), "an empty optional text is none");
    const QByteArray stored = item.toJson();
    zv::fuzz::requireJson(stored, "a share's stored form is JSON");
    const QJsonObject written = QJsonDocument::fromJson(stored).object();
    // Seven keys are expected in each stored share, and each optional that is set adds one: a
    // share with a reference and a note but no logo or extra must write 9.
    qsizetype expected = 7 + (item.refId ? 1 : 0) + (item.logo ? 1 : 0) + (item.extra ? 1 : 0) + (item.note ? 1 : 0);
    zv::fuzz::require(written.size() == expected, "the stored form writes exactly the fields it has");
    zv::fuzz::require(SharedItem::fromJson(written) == item, "a stored share reads back the same");
    checkProgramme(item.programme());
}

void checkShares(const QJsonObject &answer)
{
    // Reading the answer itself as a share lets a flat object reach the item checks without a
    // "shares" list around it.
    checkSharedItem(SharedItem::fromJson(answer));
    const ShareInbox inbox = ShareInbox::fromJson(answer);
    zv::fuzz::require(inbox.shares.size() == objectsIn(answer.value(QLatin1String("shares"))), "one share per object");
    for (const SharedItem &item : inbox.shares)
        checkSharedItem(item);
    const QByteArray stored = inbox.toJson();
    zv::fuzz::requireJson(stored, "the inbox's stored form is JSON");
    // Compares whole inboxes, so a field that the writer drops or the reader changes shows up here
    // if equality covers it.
    zv::fuzz::require(ShareInbox::fromJson(QJsonDocument::fromJson(stored).object()) == inbox, "a stored inbox reads back the same");

    // Sent shares are read from the same "shares" key as the inbox, so both readers must agree on
    // the count.
    const QList<SentShare> sent = SentShare::listFrom(answer);
    zv::fuzz::require(sent.size() == objectsIn(answer.value(QLatin1String("shares"))), "one sent share per object");
    for (const SentShare &share : sent) {
        zv::fuzz::require(!share.toName.isEmpty(), "a sent share always goes to someone");
    }
    const SentShare one = SentShare::fromJson(answer);
    const QJsonValue seenTs = answer.value(QLatin1String("seen_ts"));
    // Absent and null both mean not seen. Any other value must give a seen time, so 0 counts as
    // seen and so does a text.
    zv::fuzz::require(one.seenTs.has_value() == !(seenTs.isUndefined() || seenTs.isNull()), "a seen time exactly when one was sent");
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> answer =
        zv::fuzz::jsonObjectFrom(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!answer)
        return 0;
    checkFriends(*answer);
    checkShares(*answer);
    return 0;
}
