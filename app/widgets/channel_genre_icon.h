#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zv {

// One row of the genre table: the keywords (lower case, plain substrings; a leading or trailing
// space is part of the keyword) and the icon or icons the row gives.
struct ChannelGenreGroup
{
    QStringList keywords;
    // One Material icon name, or several of which one is picked at random.
    QStringList icons;
};

// The table in the order it is tried: the first row with a keyword in the name wins.
const std::vector<ChannelGenreGroup> &channelGenreGroups();

// The icons a channel name may get from the table: its row's icon or icons, else the screen
// icons of a name that matches nothing. The name is taken whole, country prefix included.
QStringList channelGenreIconChoices(const QString &channelName);

// The icon of a channel name; where its row offers several, one picked at random, so the same
// name may get another one next time.
QString channelGenreIcon(const QString &channelName);

} // namespace zv
