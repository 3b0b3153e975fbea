/*
 * Sorts the pixels of a logo into ink and background, then answers two questions about the ink.
 * Both public functions start from logoInk(), which records a mask and its bounding box.
 * logoContentRect() needs just the box, while logoLooksShattered() walks the mask and compares the
 * largest connected shape with the whole. When logoInk() finds nothing to judge, the first returns
 * no rectangle and the second false.
 */
#include "core/image/logo_content_rect.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zv {
namespace {

constexpr int kLogoOpaqueAlpha = 24; // above this a pixel counts as opaque
constexpr int kLogoNearDelta = 28;   // per colour channel

// The box includes both its ends. logoInk() hands this out only with count above 0, so the box is
// a real one.
struct LogoInk
{
    std::vector<std::uint8_t> mask; // 1 for ink, one byte per pixel
    qint64 count = 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
};

// Compares colour only and leaves alpha out. A difference of exactly 28 in a channel is still
// near; 29 in a single channel is not.
bool logoNear(const std::uint8_t *pixel, const std::uint8_t *reference)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - int(reference[c])) > kLogoNearDelta)
            return false;
    return true;
}

std::optional<LogoInk> logoInk(std::span<const std::uint8_t> rgba, int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const qint64 pixels = qint64(width) * height;
    if (qint64(rgba.size()) < pixels * 4)
        return std::nullopt;

    qint64 opaque = 0;
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] > kLogoOpaqueAlpha)
            ++opaque;
    if (opaque == 0)
        return std::nullopt;

    // Nearly all opaque: the logo sits on a solid background, judged from its own edges.
    const bool onBackground = double(opaque) >= 0.98 * double(pixels);
    const std::uint8_t *data = rgba.data();
    const auto at = [data, width](int x, int y) { return data + (qint64(y) * width + x) * 4; };

    LogoInk ink;
    ink.mask.assign(std::size_t(pixels), 0);
    // The box starts inside out, so the first ink pixel sets all four sides.
    ink.minX = width;
    ink.minY = height;
    ink.maxX = -1;
    ink.maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *pixel = at(x, y);
            bool isInk = false;
            if (onBackground) {
                // Each pixel is held against the two ends of its own row and of its own column
                // rather than one background colour, so a background that changes across the
                // picture still matches.
                const int near = int(logoNear(pixel, at(0, y))) + int(logoNear(pixel, at(width - 1, y)))
                    + int(logoNear(pixel, at(x, 0))) + int(logoNear(pixel, at(x, height - 1)));
                // One match is allowed so that ink may touch an edge: a dark bar on white that
                // reaches the left edge matches there and nowhere else, and stays ink. A bar that
                // spans the full width matches both ends and counts as background. A corner pixel
                // matches itself twice, so it is never ink.
                isInk = near <= 1;
            } else {
                isInk = pixel[3] > kLogoOpaqueAlpha;
            }
            if (!isInk)
                continue;
            ink.mask[std::size_t(qint64(y) * width + x)] = 1;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    if (ink.count == 0)
        return std::nullopt;
    return ink;
}

} // namespace

std::optional<QRectF> logoContentRect(std::span<const std::uint8_t> rgba, int width, int height)
{
    const std::optional<LogoInk> ink = logoInk(rgba, width, height);
    if (!ink)
        return std::nullopt;
    // Two percent of the shorter side, rounded down: 256 × 128 gives 2 pixels, and a side under 50
    // gives none.
    const int margin = std::min(width, height) / 50;
    const int left = std::clamp(ink->minX - margin, 0, width - 1);
    const int top = std::clamp(ink->minY - margin, 0, height - 1);
    const int right = std::clamp(ink->maxX + margin, 0, width - 1);
    const int bottom = std::clamp(ink->maxY + margin, 0, height - 1);
    // Both ends are part of the rectangle, hence the 1: ink in columns 100 to 150 with a margin of
    // 2 runs from 98 to 152, which is 55 wide.
    const int rectWidth = right - left + 1;
    const int rectHeight = bottom - top + 1;
    if (rectWidth < 8 || rectHeight < 8)
        return std::nullopt;
    // Content that already fills the picture gains nothing from a crop.
    if (double(rectWidth) * rectHeight > 0.86 * double(width) * height)
        return std::nullopt;
    return QRectF(left, top, rectWidth, rectHeight);
}

bool logoLooksShattered(std::span<const std::uint8_t> rgba, int width, int height)
{
    const std::optional<LogoInk> ink = logoInk(rgba, width, height);
    if (!ink)
        return false;

    // 8-connected components, filled with an explicit stack: a recursive fill would overflow
    // on a large blob.
    const std::size_t pixels = ink->mask.size();
    std::vector<std::uint8_t> visited(pixels, 0);
    std::vector<std::uint32_t> stack;
    stack.reserve(pixels);
    int components = 0;
    qint64 largest = 0;
    for (std::size_t start = 0; start < pixels; ++start) {
        if (!ink->mask[start] || visited[start])
            continue;
        ++components;
        qint64 size = 0;
        // A pixel is marked when it is pushed, not when it is popped, so it enters the stack at
        // most once and the space reserved for all pixels is enough.
        visited[start] = 1;
        stack.push_back(std::uint32_t(start));
        while (!stack.empty()) {
            const std::uint32_t index = stack.back();
            stack.pop_back();
            ++size;
            const int x = int(index % std::uint32_t(width));
            const int y = int(index / std::uint32_t(width));
            // Clamping to the picture keeps a pixel at the end of one row from joining the start
            // of the next. The pixel itself is in the range too, but is already visited.
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const std::size_t next = std::size_t(ny) * std::size_t(width) + std::size_t(nx);
                    if (ink->mask[next] && !visited[next]) {
                        visited[next] = 1;
                        stack.push_back(std::uint32_t(next));
                    }
                }
            }
        }
        largest = std::max(largest, size);
    }
    // Both conditions must hold. With 50 pieces and 1000 ink pixels, a largest piece of 300 is
    // shattered, while one of 400 passes as a main shape with small detail around it.
    return components > 40 && double(largest) < 0.35 * double(ink->count);
}

} // namespace zv
