// An HLS master playlist as the fast start reads it, and the variant it would open.
#include "fuzz_support.h"

#include "player/hls_fast_start.h"

// Parses the input as a master playlist against a fixed base address and stops if there is none.
// The variant picked from a parsed master then goes through the resolve decision as an address.
ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("http://panel.test:8080/live/master.m3u8?token=1"));
    const std::optional<zv::HlsMaster> master = zv::parseHlsMaster(text, base);
    if (!master)
        return 0;
    zv::fuzz::require(!master->variants.isEmpty(), "a master has a variant");
    // These results are dropped: the calls only have to return for each variant a master can hold.
    for (const zv::HlsVariant &v : master->variants) {
        (void)v.toString();
        (void)master->needsMaster(v);
    }
    if (const std::optional<zv::HlsVariant> pick = zv::pickHlsVariant(*master))
        (void)zv::shouldResolveHls(pick->uri.toString(), false);
    return 0;
}
