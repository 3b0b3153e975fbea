#pragma once

#include "player/stream_headers.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace zv {

// HLS master fast start: when the engine is asked to open a master playlist, read the master
// here within 3 s and answer the absolute URL of one video variant that plays on its own, so
// playback starts on it directly. Whenever anything is doubtful, slow or unusual the answer is
// the requested URL unchanged; it never fails. UI thread only.

// One #EXT-X-STREAM-INF entry with its URI line.
struct HlsVariant
{
    QUrl uri;
    std::optional<qint64> bandwidth;
    std::optional<qint64> averageBandwidth;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QString> codecs;
    std::optional<QString> audioGroup;
    std::optional<QString> videoGroup;
    std::optional<QString> subtitlesGroup;

    // AVERAGE-BANDWIDTH, else BANDWIDTH
    std::optional<qint64> effectiveBandwidth() const;
    // CODECS split at ",", trimmed, lower-cased, empty pieces dropped
    QStringList codecList() const;
    bool hasVideo() const;
    bool audioOnly() const;
    // "HlsVariant(<uri>, bw=<bw>, avg=<avg>, <w>x<h>, codecs=<codecs>)", absent values as null
    QString toString() const;
};

struct HlsMaster
{
    QList<HlsVariant> variants; // never empty
    // "<TYPE>/<GROUP-ID>" of every #EXT-X-MEDIA entry with a non-empty URI
    QSet<QString> renditionsWithUri;

    // The variant names a rendition group that has its own playlist: it cannot play alone.
    bool needsMaster(const HlsVariant &variant) const;
};

// Attribute list after a tag's colon: names trimmed and upper-cased, quoted values as written.
QHash<QString, QString> parseHlsAttributes(const QString &text);

// None when the text is not a master playlist with at least one variant.
std::optional<HlsMaster> parseHlsMaster(const QString &text, const QUrl &base);

// The variant to open, or none (no video candidate, or the best one needs the master).
std::optional<HlsVariant> pickHlsVariant(const HlsMaster &master);

// Whether fast start applies to this URL at all (an http(s) .m3u8 that is not an Xtream line).
bool shouldResolveHls(const QString &url, bool uaFallback);

// The URL to open for `url`: a variant's absolute URL, or `url` itself. Never throws.
QCoro::Task<QString> resolveHlsFastStart(QString url, QString userAgent, StreamHeaders headers, bool uaFallback);

// Forgets the remembered answer for `url` and returns it.
std::optional<QString> forgetHlsFastStart(const QString &url);

// The process-wide answers: requested URL (query included) → URL to open. At most 256: storing
// one more empties the whole map first. Negative answers are kept as the requested URL.
class HlsAnswerCache
{
public:
    static constexpr int kLimit = 256;

    std::optional<QString> answerFor(const QString &url) const;
    void remember(const QString &url, const QString &answer);
    std::optional<QString> forget(const QString &url);
    int size() const { return static_cast<int>(m_answers.size()); }
    void clear() { m_answers.clear(); }

private:
    QHash<QString, QString> m_answers;
};

HlsAnswerCache &hlsAnswerCache();

} // namespace zv
