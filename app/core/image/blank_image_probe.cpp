/*
 * Counts the opaque pixels, sorts them by brightness into a histogram, and judges the picture
 * first by how many there are and then by how tightly their brightness is packed.
 */
#include "core/image/blank_image_probe.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zv {
namespace {

constexpr int kBlankOpaqueAlpha = 24; // above this a pixel counts as opaque
constexpr int kBlankBandBins = 12;    // brightness levels one flat placeholder spans

} // namespace

bool rgbaLooksBlank(std::span<const std::uint8_t> rgba)
{
    const std::size_t n = rgba.size() / 4;
    if (n == 0)
        return false;

    std::array<std::size_t, 256> histogram{};
    std::size_t opaque = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] <= kBlankOpaqueAlpha)
            continue;
        ++opaque;
        // The weights add up to 1000, so the index stays within 0 to 255.
        ++histogram[(299 * rgba[i] + 587 * rgba[i + 1] + 114 * rgba[i + 2]) / 1000];
    }
    // Rounding up forgives a lone speck: 16 pixels give ceil(0.32) = 1, so one opaque pixel is
    // still blank.
    if (double(opaque) <= std::ceil(0.02 * double(n)))
        return true;
    if (double(opaque) < 0.98 * double(n))
        return false;

    std::size_t window = 0;
    std::size_t widest = 0;
    for (int bin = 0; bin < 256; ++bin) {
        // A sliding sum of 12 levels: at bin 12 the count of bin 0 leaves, and the window covers
        // bins 1 to 12.
        window += histogram[bin];
        if (bin >= kBlankBandBins)
            window -= histogram[bin - kBlankBandBins];
        widest = std::max(widest, window);
    }
    return double(widest) >= 0.98 * double(opaque);
}

} // namespace zv
