#pragma once

#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>

#include <functional>

namespace zv {

// How a panel's answer body becomes JSON and catalogue models. Pure functions of the body and
// its Content-Type, safe on any thread: the client runs the big ones on workers and the
// decode benchmark runs the very same code.
class XtreamAnswerDecoder
{
public:
    // What one answer may hold: objects and lists, and values (opening brackets, commas and
    // colons). A tree costs about 170 bytes an object or list and 16 a value, so 50 MB of
    // [[0],[0],…] would take 2.8 GB, and each object of a list becomes a model besides. A list
    // of 150,000 films holds 150,000 to 300,000 objects and lists and about 5 million values.
    // `json` counts them in a pass over the bytes before its tree is built; the three lists,
    // which build no tree, count them as they are read. An answer over either fails with kind
    // `parse`, "Too many entries".
    static constexpr qsizetype maxContainers = 1'000'000;
    static constexpr qsizetype maxValues = 20'000'000;

    // True when the body text is empty once trimmed.
    static bool isBlank(const QByteArray &body);

    // The JSON value of a body read by its charset (UTF-8 when none is declared and the bytes
    // are valid UTF-8, else Latin-1). A blank body reads as an empty object. Fails with an
    // XtreamException of kind `parse`, "Invalid JSON body" (or "Too many entries").
    static QJsonValue json(const QByteArray &body, QByteArrayView contentType);

    // The three large lists, read by the streaming reader straight into models (no tree): a
    // blank body is an empty list, a single object a list of one, non-object elements are
    // skipped, a bare value is an empty list. What Qt's JSON reader refuses fails with kind
    // `parse` and the list's own message ("Invalid live list payload" …), one over the bounds
    // with "Too many entries"; but a number past the range of a double, which Qt refuses,
    // costs only its field (see StreamingListReader).
    static QList<LiveChannel> liveStreams(const QByteArray &body, QByteArrayView contentType);
    static QList<Movie> vodStreams(const QByteArray &body, QByteArrayView contentType);
    static QList<Series> series(const QByteArray &body, QByteArrayView contentType);

    // One of the three lists checked in full by the streaming reader and not yet read into
    // models: its UTF-8 text and the number of objects, the models the list would give. The
    // check fails exactly as the list's own decode above fails, so a text that passes it reads
    // to its end; a blank body or a bare value is an empty list.
    struct CheckedList
    {
        QByteArray utf8;
        qsizetype objects = 0;
    };
    static CheckedList checkLiveStreams(const QByteArray &body, QByteArrayView contentType);
    static CheckedList checkVodStreams(const QByteArray &body, QByteArrayView contentType);
    static CheckedList checkSeries(const QByteArray &body, QByteArrayView contentType);

    // A checked list read into models one at a time, in list order, without holding them.
    static void readLiveStreams(const CheckedList &list, const std::function<void(const LiveChannel &)> &each);
    static void readVodStreams(const CheckedList &list, const std::function<void(const Movie &)> &each);
    static void readSeries(const CheckedList &list, const std::function<void(const Series &)> &each);
};

} // namespace zv
