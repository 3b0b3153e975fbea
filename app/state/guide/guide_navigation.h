#pragma once

#include "state/guide/guide_pane.h"
#include "state/guide/guide_sources.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

// The key table that every guide overlay shares: the panes, the indices they move and what a
// key asks of the guide's owner. The owners differ only in the options below; what a chosen
// channel, a source or a programme action does is theirs. UI thread only.

struct GuideNavigationOptions
{
    // The categories and channels have a search row above their first entry (index -1).
    bool searchRows = false;
    // OK on the day tabs goes to the programmes.
    bool datesOkOpensProgrammes = false;
    // The OK keys; Select, Return, Enter and Space when not set.
    std::function<bool(int key)> isOkKey;
};

// The lengths of the lists the indices point into, as they stand at the key.
struct GuideNavigationCounts
{
    int sources = 0;
    int channels = 0;
    int programmes = 0;
    // The second chip (record or cancel) exists.
    bool recordChip = false;
};

// What the owner does after a key; the indices have moved already.
enum class GuideKeyEffect {
    none,
    close,
    // The day changed through a day key: tell the viewer which day it is.
    dayAnnounced,
    // The category highlight moved: restart the category debounce.
    categoryMoved,
    // OK on a category: cancel the debounce and open the source at `category` when it exists.
    openSource,
    // OK on the channel at `channel` (-1: the search row).
    chooseChannel,
    // OK on the categories' search row.
    editCategoryQuery,
    // OK on the programme at `programme`, chip `action`.
    programmeAction,
};

class GuideNavigation
{
public:
    explicit GuideNavigation(GuideNavigationOptions options = {});

    GuidePane pane = GuidePanes::Channels;
    GuidePane returnPane = GuidePanes::Programmes;
    int channel = 0;
    int day = 0;
    int programme = 0;
    int action = 0;
    int category = 0;

    // A guide opening on `channelIndex`: the channels pane, day, programme and action 0.
    void reset(int channelIndex);
    // Moves to `day` clamped to the guide's days; on a change the programme and action go
    // back to 0. True when the day changed.
    bool setDay(int newDay);

    // A key press or repeat. Every key is the guide's, whether or not it does anything.
    GuideKeyEffect handleKey(int key, const GuideNavigationCounts &counts);

    bool isOkKey(int key) const;
    static bool isBackKey(int key);

private:
    GuideKeyEffect upDownOk(int key, const GuideNavigationCounts &counts);

    GuideNavigationOptions m_options;
};

// The guide source a zap list stands for: "" for all channels, "__favourites__", "__recent__"
// or the category id.
QString guideSourceKey(const GuideSource &source);

// The index of the source a zap list came from: the first whose key equals `key` when one
// does, else the first whose label equals `label`; none when neither matches. A list without
// a key is found by its label alone.
std::optional<int> guideSourceIndexFor(const QList<GuideSource> &sources, const std::optional<QString> &key,
                                       const std::optional<QString> &label);

} // namespace zv
