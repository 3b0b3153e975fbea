#pragma once

#include <QString>

#include <optional>

namespace zv {

// The width at which a detail screen stops being narrow; 820 itself is wide.
inline constexpr qreal kDetailWideFrom = 820;

bool detailIsWide(qreal screenWidth);
// The horizontal page inset of every detail component: 40 wide, 16 narrow.
qreal detailInset(qreal screenWidth);

// "★ 8.0" for a rating above 0; empty for none, 0, negative or not a number.
QString ratingFact(std::optional<double> rating);

// The actions of the detail screens, in declaration order: the bar uses play, favourite,
// myList, group and share; restart, versions and trailer key the extras row.
enum class DetailActionId { play, restart, versions, favourite, myList, group, share, trailer };
QString detailActionName(DetailActionId id);

} // namespace zv
