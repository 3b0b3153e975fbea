// The trending shorts answer and each clip's derived texts and picture address: a clip always
// has an id, a title and a label, its texts are trimmed, and its id lands in one path segment
// of the thumbnail host whatever it holds.
#include "fuzz_support.h"

#include "core/http/public_service_hosts.h"
#include "core/text/ecma_text.h"
#include "features/home/short_clips.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace zv;

bool isTrimmed(const QString &text)
{
    return ecma::trim(text) == text;
}

// Every character of `shown` but its single spaces comes from `raw`, in order.
bool keepsOrderOf(const QString &shown, const QString &raw)
{
    qsizetype at = 0;
    for (const QChar c : shown) {
        // A space in `shown` may stand for another kind of space in `raw`, so spaces are not
        // looked up.
        if (c == u' ')
            continue;
        // `at` only moves forward: "ac" is found in "abc", but "ca" is not, because no "a" is left
        // after the "c".
        while (at < raw.size() && raw[at] != c)
            ++at;
        if (at == raw.size())
            return false;
        ++at;
    }
    return true;
}

// A tab or a second space in a row fails, while one plain space passes even at either end. That is
// why requireClip pairs this with isTrimmed.
bool foldedSpaces(const QString &shown)
{
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (ecma::isSpace(shown[i].unicode()) && (shown[i] != u' ' || (i > 0 && shown[i - 1] == u' ')))
            return false;
    }
    return true;
}

void requireClip(const ShortClip &clip)
{
    fuzz::require(!clip.id.isEmpty(), "a clip has an id");
    fuzz::require(!clip.title.isEmpty() && isTrimmed(clip.title), "a title is there and trimmed");
    fuzz::require(isTrimmed(clip.channel), "a channel is trimmed");

    const QString shown = clip.displayTitle();
    fuzz::require(isTrimmed(shown) && foldedSpaces(shown), "a display title has single spaces inside and none outside");
    fuzz::require(keepsOrderOf(shown, clip.title), "a display title is the title less some of it");
    const QString label = clip.label();
    fuzz::require(!label.isEmpty(), "a label is never empty");
    // A title whose display form comes out empty is labelled with its channel, and with the raw
    // title when the channel is empty too. As the title was checked to be non-empty, the last step
    // always has a text.
    fuzz::require(label == (!shown.isEmpty() ? shown : !clip.channel.isEmpty() ? clip.channel : clip.title),
                  "the label falls from the display title to the channel to the title");

    const QUrl thumb = clip.thumb();
    const QUrl origin = PublicServiceHosts::youtubeThumbnailOrigin();
    fuzz::require(thumb.isValid() && thumb.scheme() == origin.scheme() && thumb.host() == origin.host()
                      && thumb.port() == origin.port() && !thumb.hasQuery() && !thumb.hasFragment(),
                  "the picture is on the thumbnail host, without query or fragment");
    const QString prefix = QStringLiteral("/vi/");
    const QString suffix = QStringLiteral("/oardefault.jpg");
    // Parsing the encoded form again shows up an id whose escapes would change meaning on the way
    // through a request.
    const QUrl reread = QUrl::fromEncoded(thumb.toEncoded());
    const QString path = reread.path(QUrl::FullyEncoded);
    fuzz::require(path == thumb.path(QUrl::FullyEncoded), "the address reads back as it was written");
    // The size has to be strictly greater, so that prefix and suffix do not overlap and at least
    // one character of id is left for the slice below.
    fuzz::require(path.startsWith(prefix) && path.endsWith(suffix) && path.size() > prefix.size() + suffix.size(),
                  "the picture's path is /vi/<id>/oardefault.jpg");
    const QString segment = path.sliced(prefix.size(), path.size() - prefix.size() - suffix.size());
    fuzz::require(!segment.contains(u'/') && !segment.contains(u'?') && !segment.contains(u'#'),
                  "the id stays in one segment");
    // Compared as bytes: decoding to a text would drop a leading U+FEFF.
    fuzz::require(QByteArray::fromPercentEncoding(segment.toLatin1()) == clip.id.toUtf8(), "the segment decodes to the id");
}

void clipsIn(const QJsonValue &value, int depth)
{
    // Any value is tried here, not just the entries of "clips", so the reader also meets numbers,
    // texts and nested lists. The depth test comes after the attempt, so values at depths 0 to 3
    // are tried and those at 3 are not opened.
    if (const std::optional<ShortClip> clip = ShortClip::tryParse(value)) {
        // toString gives an empty text for an id of another kind, and requireClip refuses an empty
        // id, so a clip cannot come from a numeric id.
        fuzz::require(value.isObject() && value.toObject().value(QLatin1StringView("id")).toString() == clip->id,
                      "the id is kept as sent");
        requireClip(*clip);
    }
    if (depth > 2)
        return;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            clipsIn(element, depth + 1);
    } else if (value.isObject()) {
        for (const QJsonValue &field : value.toObject())
            clipsIn(field, depth + 1);
    }
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<ShortClip> clips = parseShortClips(body);
    // A body that is not JSON gives a null document, whose "clips" is undefined; the checks below
    // then demand that parseShortClips returned nothing.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue list = document.object().value(QLatin1StringView("clips"));
    fuzz::require(list.isArray() || clips.isEmpty(), "clips come only from a list");
    fuzz::require(clips.size() <= list.toArray().size(), "at most one clip an entry");
    for (const ShortClip &clip : clips)
        requireClip(clip);
    // A document holds either an object or an array, so at least one of these two calls walks an
    // empty container.
    clipsIn(document.object(), 0);
    clipsIn(document.array(), 0);
    return 0;
}
