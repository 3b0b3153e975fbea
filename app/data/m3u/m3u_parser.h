#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>

namespace zv {

// One entry of an M3U playlist file.
struct ParsedChannel
{
    QString name;
    QString url; // the stream URL line, trimmed
    // Attribute values exactly as written between the quotes; none when missing or empty.
    std::optional<QString> tvgId;
    std::optional<QString> tvgLogo;
    std::optional<QString> groupTitle;
    // Request headers of the entry: keys among "user-agent", "referer" and "origin", values
    // free of control characters.
    QMap<QString, QString> headers;

    bool operator==(const ParsedChannel &) const = default;
};

// Reads M3U playlist files: #EXTINF description lines, #EXTVLCOPT request options and the
// stream URL lines they describe. Malformed lines are skipped, never fatal.
//
// parse and count are pure and may run on any thread; countInBackground decodes and counts on
// a worker thread and is awaited on a thread with an event loop.
class M3uParser
{
public:
    // Largest playlist file downloaded: a few times the largest real ones. A larger file (or
    // a larger Content-Length) fails at once, before it is held in memory.
    static constexpr qint64 maxFileBytes = 1024LL * 1024 * 1024;
    // Most entries read from one file: the largest real playlists (VOD and episodes included)
    // hold a few hundred thousand, and a million costs about 1 GB once built. A file of short
    // URL lines under the byte cap could name 150 million.
    static constexpr qsizetype maxEntries = 2'000'000;
    // What the user is told of a file past either bound, wherever it is found.
    static QString tooLargeMessage();
    static QString tooManyEntriesMessage();

    // The entries of the whole file text, in file order; none at all (nothing is built) when
    // the file holds more than maxEntries.
    static std::optional<QList<ParsedChannel>> parse(QStringView text);
    // The same entries read straight from well-formed UTF-8 bytes (a byte-order mark at the
    // start is skipped), as parse gives for the decoded text.
    static std::optional<QList<ParsedChannel>> parseUtf8(QByteArrayView bytes);
    // parse of a downloaded body decoded by the charset of `contentType` (UTF-8 when none is
    // declared and the bytes are valid UTF-8, else Latin-1). UTF-8 bodies are read as bytes,
    // which spares a decoded copy twice their size.
    static std::optional<QList<ParsedChannel>> parseBody(const QByteArray &body, QByteArrayView contentType);

    // Takes the entries of a file one at a time, so that a reader that keeps them in its own
    // form needs no list of them in between.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // How many entries follow; called once, before the first.
        virtual void begin(qsizetype entries) = 0;
        virtual void take(ParsedChannel &&entry) = 0;
    };
    // parseBody into `sink`; false, and nothing given, when the file holds more than maxEntries.
    static bool parseBody(const QByteArray &body, QByteArrayView contentType, Sink &sink);
    // How many entries parse would give, without building them.
    static qsizetype count(QStringView text);
    static qsizetype countUtf8(QByteArrayView bytes);

    // count of a downloaded body, decoded by the charset of `contentType` (UTF-8 when none is
    // declared and the bytes are valid UTF-8, else Latin-1).
    static QCoro::Task<qsizetype> countInBackground(QByteArray body, QByteArray contentType);
};

} // namespace zv
