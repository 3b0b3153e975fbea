#pragma once

#include <cstdint>
#include <span>

namespace zv {

// True when RGBA bytes (four per pixel) show next to nothing: almost every pixel transparent,
// or an opaque picture whose brightness nearly all falls into one narrow band (a flat or gently
// shaded placeholder). A partly transparent picture counts as real content. Pure.
bool rgbaLooksBlank(std::span<const std::uint8_t> rgba);

} // namespace zv
