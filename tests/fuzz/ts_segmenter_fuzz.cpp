// A transport stream as the cast relay's pull hands it over, through the segmenter, once whole
// and once in pieces, with the source joined again part way. The first byte says how many piece
// sizes follow; the byte after them where the new connection comes, in 1/256ths of the stream.
#include "fuzz_support.h"

#include "data/sources/ts_segmenter.h"

#include <QByteArrayView>
#include <QList>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using namespace zv;

// `next` is taken by reference so the cycle of piece sizes carries on from the first half into the
// second instead of starting over. `pieces` must not be empty, since its size is the divisor, and
// a size of 0 would keep `at` from moving. With sizes 1 and 4, ten bytes go in as 1, 4, 1, 4.
void feed(TsSegmenter &segmenter, QByteArrayView bytes, const QList<qsizetype> &pieces, int &next)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype piece = std::min(pieces[next++ % pieces.size()], bytes.size() - at);
        segmenter.push(bytes.sliced(at, piece));
        at += piece;
    }
    // Asked once the whole half is in, and also after an empty half, where nothing was pushed.
    zv::fuzz::require(segmenter.carryBytes() < kTsPacketSize, "the carry holds less than a packet");
}

// The new connection is announced even when a half is empty, and the cut may fall inside a packet,
// so the segmenter can meet it with bytes still carried.
void run(TsSegmenter &segmenter, QByteArrayView first, QByteArrayView second, const QList<qsizetype> &pieces)
{
    int next = 0;
    feed(segmenter, first, pieces, next);
    segmenter.newConnection();
    feed(segmenter, second, pieces, next);
}

void requireSound(const TsSegmenter &segmenter)
{
    const auto &segments = segmenter.segments();
    zv::fuzz::require(segments.size() <= std::size_t(TsSegmenter::kKeptSegments), "at most 100 are kept");
    double longest = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TsSegment &segment = segments[i];
        // The first segment has no predecessor, so `i == 0` must be tested before `segments[i -
        // 1]` is read.
        zv::fuzz::require(i == 0 || segment.id == segments[i - 1].id + 1, "ids run without gaps");
        // Compares addresses, not contents: the lookup has to return the stored element itself.
        zv::fuzz::require(segmenter.segmentById(segment.id) == &segment, "a kept id is found");
        // Zero bytes would pass the modulo test, hence the separate check for emptiness.
        zv::fuzz::require(!segment.bytes.isEmpty() && segment.bytes.size() % kTsPacketSize == 0, "a segment is whole packets");
        for (qsizetype at = 0; at < segment.bytes.size(); at += kTsPacketSize)
            zv::fuzz::require(segment.bytes[at] == char(0x47), "every packet starts with the sync byte");
        zv::fuzz::require(segment.duration > 0 && segment.duration <= 8, "durations lie in (0, 8]");
        longest = std::max(longest, segment.duration);
    }

    const std::optional<QByteArray> playlist = segmenter.mediaPlaylist();
    zv::fuzz::require(playlist.has_value() == !segments.empty(), "a media playlist exactly when segments are kept");
    if (!playlist)
        return;
    const QList<QByteArray> lines = playlist->split('\n');
    zv::fuzz::require(playlist->endsWith('\n') && lines.size() >= 5, "every line ends");
    zv::fuzz::require(lines[0] == "#EXTM3U" && lines[1] == "#EXT-X-VERSION:3", "the playlist opens as HLS");
    zv::fuzz::require(lines[2].startsWith("#EXT-X-TARGETDURATION:"), "a target duration");
    // The tag before the number is 22 characters long. Text that is no number gives 0 from
    // `toInt`, which the lower bound of 1 then refuses.
    const int target = lines[2].sliced(22).toInt();
    // `lround` rounds halves up here: a longest segment of 7.5 s needs a target of at least 8, one
    // of 2.4 s only 2.
    zv::fuzz::require(target >= 1 && target <= 30 && target >= std::lround(longest), "the target covers every segment");
    zv::fuzz::require(lines[3] == "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(segments.front().id), "the sequence is the oldest id");
    qsizetype line = 4;
    // This header is optional, so from here on a cursor walks the lines instead of fixed indices.
    if (lines[line].startsWith("#EXT-X-DISCONTINUITY-SEQUENCE:"))
        ++line;
    for (const TsSegment &segment : segments) {
        if (segment.discontinuity)
            zv::fuzz::require(lines[line++] == "#EXT-X-DISCONTINUITY", "a marked segment says so");
        zv::fuzz::require(lines[line++] == "#EXTINF:" + QByteArray::number(segment.duration, 'f', 3) + ',', "an EXTINF per segment");
        zv::fuzz::require(lines[line++] == "s" + QByteArray::number(segment.id) + ".ts", "a path per segment");
    }
    // The final newline leaves one empty string after the split, and the cursor must have stopped
    // on it. One unmarked segment without the optional header gives 4 + 2 + 1 = 7 strings, with
    // `line` at 6.
    zv::fuzz::require(line == lines.size() - 1 && lines.last().isEmpty(), "nothing after the last segment");
    zv::fuzz::require(!playlist->contains("#EXT-X-PLAYLIST-TYPE"), "no playlist type");
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Gives 1 to 8 sizes, so a first byte of 9 means two. The header is then 2 + `count` bytes
    // long, and the stream may be empty.
    const std::size_t count = data[0] % 8 + 1;
    if (size < 2 + count)
        return 0;
    // Each size lies between 1 and 766 (255 * 3 + 1), never 0, as `feed` requires.
    QList<qsizetype> pieces;
    for (std::size_t i = 0; i < count; ++i)
        pieces.append(qsizetype(data[1 + i]) * 3 + 1);
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 2 + count), qsizetype(size - 2 - count));
    // Multiplying first keeps the fraction: 1000 bytes and a byte of 128 split at 500. The largest
    // byte is 255, so the second half of a stream that isn't empty has at least one byte.
    const qsizetype split = stream.size() * data[1 + count] / 256;

    TsSegmenter whole;
    run(whole, stream.first(split), stream.sliced(split), QList<qsizetype>{std::max<qsizetype>(stream.size(), 1)});
    TsSegmenter inPieces;
    run(inPieces, stream.first(split), stream.sliced(split), pieces);

    requireSound(whole);
    requireSound(inPieces);
    // The counts are compared first because the loop below uses one count to index both lists.
    zv::fuzz::require(whole.segmentCount() == inPieces.segmentCount(), "pieces keep what the whole keeps");
    for (int i = 0; i < whole.segmentCount(); ++i)
        zv::fuzz::require(whole.segments()[i].bytes == inPieces.segments()[i].bytes, "pieces cut where the whole cuts");
    zv::fuzz::require(whole.masterPlaylist() == inPieces.masterPlaylist(), "pieces find the codec the whole finds");
    return 0;
}
