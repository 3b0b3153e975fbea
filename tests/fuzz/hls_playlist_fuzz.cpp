// A live media playlist and a master as a capture reads them: segments, ranges, reasons and
// the chosen variant.
#include "fuzz_support.h"

#include "features/recordings/pc/pc_hls.h"

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("http://panel.test:8080/live/user/pass/1.m3u8?token=1"));
    const zv::PcHlsPlaylist playlist = zv::pcParseHlsPlaylist(text, base);
    // An address that does not resolve stays a segment (its fetch fails and is skipped), so the
    // numbering of the others holds.
    zv::fuzz::require(playlist.segments.size() <= text.count(u'\n') + 1, "at most a segment a line");
    for (const zv::PcHlsSegment &s : playlist.segments) {
        if (s.range)
            zv::fuzz::require(s.range->first >= 0 && s.range->second >= s.range->first, "a range is not empty");
    }
    const auto wait = zv::pcHlsPollWait(playlist.targetDuration, zv::PcRecorderLimits{});
    zv::fuzz::require(wait.count() >= 1000 && wait.count() <= 6000, "the poll wait is held");
    if (const auto variant = zv::pcChooseHlsVariant(text, base, 4'000'000))
        zv::fuzz::require(variant->bandwidth >= 0, "a variant's bandwidth is a count");
    (void)zv::pcHlsMethod(text);
    return 0;
}
