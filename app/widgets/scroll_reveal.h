#pragma once

class QQuickItem;

namespace zv {

// Scrolls every Flickable around an item (innermost first) just far enough that the item and a
// margin around it are visible, with an ease-out animation. UI thread only.
class ScrollReveal
{
public:
    ScrollReveal() = delete;

    static void reveal(QQuickItem *item, double margin, int durationMs);
};

} // namespace zv
