#pragma once

#include <QRectF>

#include <cstdint>
#include <optional>
#include <span>

namespace zv {

// Ink analysis of a small decoded logo: row-major RGBA bytes (colour premultiplied by alpha),
// width × height pixels. A logo with transparency inks its opaque pixels; an opaque one inks
// what differs from the colours of its edges. Pure; safe to call from any thread.

// Where the ink lies, widened by a small margin, in pixels of the buffer; none when there is no
// ink, the area is under 8 pixels across, or it already fills more than 86 % of the picture.
std::optional<QRectF> logoContentRect(std::span<const std::uint8_t> rgba, int width, int height);

// True when the ink is many scattered specks (more than 40) with no dominant shape: a noisy
// frame grab rather than a logo.
bool logoLooksShattered(std::span<const std::uint8_t> rgba, int width, int height);

} // namespace zv
