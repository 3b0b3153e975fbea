#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zv {

// One programme read from an XMLTV guide, as the import stores it.
struct EpgRow
{
    QString channelId; // trimmed and lower-cased, never empty
    qint64 start = 0;  // epoch seconds, UTC
    qint64 end = 0;    // epoch seconds, UTC, never before start
    QString title;     // trimmed, "" when there is none
    std::optional<QString> description;

    bool operator==(const EpgRow &) const = default;
};

// The document is not well-formed XML (or ended before its root element closed).
class XmltvError : public std::runtime_error
{
public:
    explicit XmltvError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Reads the programmes of an XMLTV document that arrives in pieces, keeping nothing of the
// document but the one "programme" element being read. Only programmes that overlap the
// window [windowStart, windowEnd] come out; "channel" elements are not read.
//
// The document's encoding declaration is honoured. UTF-8 (declared or by default) is decoded
// leniently: malformed sequences (and NUL) become U+FFFD instead of failing the guide.
// External entities are never fetched and their references read as nothing; a guide whose
// document type declares an internal entity fails before any is expanded, since entities are
// how a few kilobytes of guide become gigabytes of text. Every construct, however long, is
// read in time linear in its length, whatever the size of the pieces.
//
// Threads: one parser belongs to one thread at a time (the import's worker).
class XmltvParser
{
public:
    // Receives each row in document order; answering false stops the reading.
    using RowSink = std::function<bool(EpgRow &&row)>;

    XmltvParser(qint64 windowStart, qint64 windowEnd);
    ~XmltvParser();
    XmltvParser(const XmltvParser &) = delete;
    XmltvParser &operator=(const XmltvParser &) = delete;

    // Reads as far as `bytes` (the next piece of the document) allows. Answers false when the
    // sink stopped the reading. Throws XmltvError when the document is malformed.
    bool feed(QByteArrayView bytes, const RowSink &sink);
    // The document has no more bytes. Throws XmltvError when it ended early.
    bool finish(const RowSink &sink);

    // An XMLTV time stamp as epoch seconds: fourteen digits (YYYYMMDDhhmmss, read as UTC and
    // combined arithmetically, so month 13 is January of the next year), optionally followed
    // by white space and a +hhmm / -hhmm offset. Anything after that is ignored; a text that
    // does not begin so gives none (twelve digits, for one, do not match; "+01:00" or "Z" are
    // not offsets, so the time is taken as UTC).
    static std::optional<qint64> parseXmltvTime(QStringView text);

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};

} // namespace zv
