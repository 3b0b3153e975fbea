#pragma once

#include <QList>
#include <QString>

namespace zv {

// Whether the device counts as short of memory. The desktop never reads its memory size, so
// it is always `normal` here; tests and other tiers pass `low`.
enum class MemoryTier { normal, low };

// From DeviceTier::isLowRam.
MemoryTier currentMemoryTier();

// 4K, 8K, UHD, Ultra HD, 2160p, 3840p or 4320p as a whole word, or Dolby Vision anywhere;
// superscript tags such as "ᵁᴴᴰ" count too.
bool looksHighRes(const QString &title);
// A cam, telesync, screener or 720p-and-lower release word as a whole word.
bool looksDefinitelyNotHighRes(const QString &title);
// Superscript digits and modifier letters as their plain forms; the text itself when it
// holds none.
QString foldSuperscript(const QString &text);

// A title that a low-memory device would refuse: high resolution gives true, definitely
// lower resolution false, anything else `fallback`. Always false with enough memory.
bool willRefuseToPlay(const QString &title, bool fallback, MemoryTier memory = currentMemoryTier());

// On a low-memory device, the items whose title does not look high resolution, in order;
// otherwise the items unchanged.
template<typename T, typename TitleOf>
QList<T> hideHighResVod(const QList<T> &items, TitleOf titleOf, MemoryTier memory = currentMemoryTier())
{
    if (memory != MemoryTier::low)
        return items;
    QList<T> kept;
    for (const T &item : items) {
        if (!looksHighRes(titleOf(item)))
            kept.append(item);
    }
    return kept;
}

} // namespace zv
