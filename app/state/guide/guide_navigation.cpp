/*
 * Keeps the focus of a guide with four panes (categories, channels, programmes, dates) and turns
 * key presses into moves of that focus. handleKey() deals with day, back and sideways keys and
 * hands the rest to upDownOk(). Both change only the indexes held here and return an effect that
 * tells the caller what is left to do, such as opening a source. List lengths come in with each
 * key, as no list is stored. The two functions at the end identify a source by key or label, so
 * its row can be found in a list.
 */
#include "state/guide/guide_navigation.h"

#include "state/guide/guide_days.h"

#include <algorithm>

namespace zv {

GuideNavigation::GuideNavigation(GuideNavigationOptions options) : m_options(std::move(options)) {}

void GuideNavigation::reset(int channelIndex)
{
    // The category index and returnPane are not touched, so the category row stays where it was.
    pane = GuidePanes::Channels;
    channel = channelIndex;
    programme = 0;
    action = 0;
    day = 0;
}

bool GuideNavigation::setDay(int newDay)
{
    // Clamped to 0..6, so a step past either end changes nothing and returns false. The programme
    // and chip then keep their place too.
    const int next = std::clamp(newDay, 0, guideDayCount - 1);
    if (next == day)
        return false;
    day = next;
    programme = 0;
    action = 0;
    return true;
}

bool GuideNavigation::isOkKey(int key) const
{
    // A predicate from the options replaces the default keys altogether; it does not add to them.
    if (m_options.isOkKey)
        return m_options.isOkKey(key);
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool GuideNavigation::isBackKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Back;
}

GuideKeyEffect GuideNavigation::handleKey(int key, const GuideNavigationCounts &counts)
{
    const bool dayUp = key == Qt::Key_PageUp || key == Qt::Key_ChannelUp;
    const bool dayDown = key == Qt::Key_PageDown || key == Qt::Key_ChannelDown;
    // Tested before the panes, so these keys change the day from any pane without moving the
    // focus. Only a real change is announced: Page Up on day 6 gives none.
    if (dayUp || dayDown)
        return setDay(day + (dayUp ? 1 : -1)) ? GuideKeyEffect::dayAnnounced : GuideKeyEffect::none;
    if (isBackKey(key))
        return GuideKeyEffect::close;

    // Left walks back one step at a time. From the second chip of a programme it takes four
    // presses to close: first chip, channels, categories, close.
    if (key == Qt::Key_Left) {
        switch (pane) {
        case GuidePanes::Categories:
            return GuideKeyEffect::close;
        case GuidePanes::Channels:
            pane = GuidePanes::Categories;
            break;
        case GuidePanes::Programmes:
            if (action == 1)
                action = 0;
            else
                pane = GuidePanes::Channels;
            break;
        case GuidePanes::Dates:
            setDay(day - 1);
            break;
        }
        return GuideKeyEffect::none;
    }
    if (key == Qt::Key_Right) {
        switch (pane) {
        case GuidePanes::Categories:
            pane = GuidePanes::Channels;
            break;
        case GuidePanes::Channels:
            pane = GuidePanes::Programmes;
            programme = 0;
            action = 0;
            break;
        case GuidePanes::Programmes:
            // Without a second chip Right leaves the first one for the day tabs: a chip that is
            // not drawn would hold the focus out of sight.
            if (action == 0 && counts.recordChip)
                action = 1;
            else
                pane = GuidePanes::Dates;
            break;
        case GuidePanes::Dates:
            setDay(day + 1);
            break;
        }
        return GuideKeyEffect::none;
    }
    return upDownOk(key, counts);
}

GuideKeyEffect GuideNavigation::upDownOk(int key, const GuideNavigationCounts &counts)
{
    const bool up = key == Qt::Key_Up;
    const bool down = key == Qt::Key_Down;
    const bool ok = isOkKey(key);
    // Index -1 stands for the search row above the first entry, so it is the lowest index only
    // when search rows are on.
    const int first = m_options.searchRows ? -1 : 0;

    // Up from the first row (or from the search row above it) goes to the day tabs; with search
    // rows the first row leads to the search row first.
    const auto upFromTop = [&](int &index, GuidePane from) {
        // With search rows, Up from row 0 stops at -1 and a second Up reaches the dates. Without
        // them the first Up goes there directly.
        if (m_options.searchRows && index == 0) {
            index = -1;
            return;
        }
        returnPane = from;
        pane = GuidePanes::Dates;
    };

    switch (pane) {
    case GuidePanes::Dates:
        // Goes back to the pane that Up last left for the day tabs.
        if (down)
            pane = returnPane;
        else if (ok && m_options.datesOkOpensProgrammes)
            pane = GuidePanes::Programmes;
        return GuideKeyEffect::none;

    case GuidePanes::Programmes:
        if (up && programme < 1) {
            returnPane = GuidePanes::Programmes;
            pane = GuidePanes::Dates;
        } else if (up || down) {
            // The upper bound is held at 0 because std::clamp needs it to be no lower than the
            // lower one. With no programmes, Down gives clamp(1, 0, 0) and stays at 0.
            programme = std::clamp(programme + (up ? -1 : 1), 0, std::max(counts.programmes - 1, 0));
            action = 0;
        } else if (ok) {
            return GuideKeyEffect::programmeAction;
        }
        return GuideKeyEffect::none;

    case GuidePanes::Channels:
        if (up && channel < 1) {
            upFromTop(channel, GuidePanes::Channels);
        } else if ((up || down) && counts.channels > 0) {
            channel = std::clamp(channel + (up ? -1 : 1), first, counts.channels - 1);
        } else if (ok) {
            return GuideKeyEffect::chooseChannel;
        }
        return GuideKeyEffect::none;

    case GuidePanes::Categories:
        if (up && category < 1) {
            upFromTop(category, GuidePanes::Categories);
        } else if ((up || down) && counts.sources > 0) {
            category = std::clamp(category + (up ? -1 : 1), first, counts.sources - 1);
            // Down from the search row lands on 0 and reports the move. On the last row the index
            // stays put, yet categoryMoved is still returned.
            if (category >= 0)
                return GuideKeyEffect::categoryMoved;
        } else if (ok) {
            if (category < 0)
                return GuideKeyEffect::editCategoryQuery;
            pane = GuidePanes::Channels;
            return GuideKeyEffect::openSource;
        }
        return GuideKeyEffect::none;
    }
    return GuideKeyEffect::none;
}

QString guideSourceKey(const GuideSource &source)
{
    // The two special sources are tested before the category id, so their fixed keys win over any
    // id they carry. A source with none of the three gets an empty key.
    if (source.isFavourites)
        return QStringLiteral("__favourites__");
    if (source.isRecents)
        return QStringLiteral("__recent__");
    return source.categoryId.value_or(QString());
}

std::optional<int> guideSourceIndexFor(const QList<GuideSource> &sources, const std::optional<QString> &key,
                                       const std::optional<QString> &label)
{
    // The key is tried over the whole list before any label, so a matching key wins even when an
    // earlier row has the label. The label serves when the key is absent or no longer found, and
    // the first of several equal rows is taken.
    if (key)
        for (qsizetype i = 0; i < sources.size(); ++i)
            if (guideSourceKey(sources.at(i)) == *key)
                return int(i);
    if (label && !label->isEmpty())
        for (qsizetype i = 0; i < sources.size(); ++i)
            if (sources.at(i).label == *label)
                return int(i);
    return std::nullopt;
}

} // namespace zv
