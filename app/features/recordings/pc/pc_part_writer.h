#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>

namespace zv {

class Clock;

// Writes one recording's bytes into its part files, a new part once the current one holds
// `limit` bytes. A chunk is never split, so a full part holds at least `limit` bytes and less
// than `limit` plus one chunk. Parts are always opened for appending: a resume that read the
// wrong length can only add bytes, never cut a part short. Each chunk goes to the file system
// as it comes (no buffering of our own, so quitting loses nothing); the data is synced at most
// every `flushEvery`, and at close, by a thread of its own. UI thread only; the writes are
// synchronous, so a full disk is reported by the write that meets it.
class PcPartWriter
{
public:
    using PathOf = std::function<QString(int partIndex)>;

    static constexpr int kMaxParts = 64;

    PcPartWriter(PathOf pathOf, qint64 limit, std::chrono::milliseconds flushEvery, Clock &clock);
    ~PcPartWriter();
    PcPartWriter(const PcPartWriter &) = delete;
    PcPartWriter &operator=(const PcPartWriter &) = delete;

    // Looks for parts an earlier run left: the last existing part becomes the current one (the
    // next, when it is full). True when there was something to continue; an empty part 0 alone
    // is not. A file error starts over at part 0 and answers false.
    bool resumeFromDisk();

    // Throws PcFileError with the system's wording (ENOSPC among them); the bytes that reached
    // the file before the error stay counted in inPart().
    void write(const QByteArray &chunk);
    // Syncs and closes the open part, ignoring errors; the next write opens it again.
    void close();

    int part() const { return m_part; }
    qint64 inPart() const { return m_inPart; }
    QString pathOf(int partIndex) const { return m_pathOf(partIndex); }

private:
    void open();

    PathOf m_pathOf;
    qint64 m_limit;
    std::chrono::milliseconds m_flushEvery;
    Clock &m_clock;
    int m_part = 0;
    qint64 m_inPart = 0;
    int m_fd = -1;
    std::int64_t m_lastFlushMicros = 0;
};

} // namespace zv
