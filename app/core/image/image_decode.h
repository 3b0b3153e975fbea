#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <optional>

namespace zv {

// Pictures from outside are untrusted: only these four formats are read, and none larger than
// this, judged from the header before a pixel is allocated.
inline constexpr qint64 kMaxImagePixels = 40'000'000;

// The format a picture's first bytes announce: "jpeg", "png", "gif" or "webp"; empty for
// anything else, which counts as undecodable.
QByteArray sniffImageFormat(QByteArrayView bytes);

// The size a picture of `source` pixels is decoded to: no wider than `width` and with no side
// longer than `longestSide` (0: no such bound), aspect kept, each side rounded to the nearest
// pixel and at least 1. Never enlarged.
QSize decodedSize(QSize source, int width, int longestSide = 0);

// What the decode worker is handed: the downloaded file and the bounds of the result.
struct DecodeReq
{
    QByteArray bytes;
    int width = 0;
    int longestSide = 0;
};

// What it hands back: 8-bit RGBA pixels, rows top to bottom (`image` is Format_RGBA8888, so
// its bits are those bytes without a copy), upright, with the picture's own upright size.
struct DecodedRgba
{
    QImage image;
    int width = 0;
    int height = 0;
    QSize sourceSize;
};

// Decodes the first frame straight to decodedSize(), stored orientation applied. Nothing when
// the bytes are no picture of the four formats, announce more than kMaxImagePixels, or fail
// to decode. Pure; meant for a worker thread.
std::optional<DecodedRgba> decodeResize(const DecodeReq &request);

} // namespace zv
