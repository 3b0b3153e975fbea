#include "features/detail/detail_layout.h"

#include <cmath>

namespace zv {

bool detailIsWide(qreal screenWidth)
{
    return screenWidth >= kDetailWideFrom;
}

qreal detailInset(qreal screenWidth)
{
    return detailIsWide(screenWidth) ? 40 : 16;
}

QString ratingFact(std::optional<double> rating)
{
    if (!rating || !std::isfinite(*rating) || *rating <= 0)
        return {};
    return QStringLiteral("\u2605 ") + QString::number(*rating, 'f', 1);
}

QString detailActionName(DetailActionId id)
{
    switch (id) {
    case DetailActionId::play: return QStringLiteral("play");
    case DetailActionId::restart: return QStringLiteral("restart");
    case DetailActionId::versions: return QStringLiteral("versions");
    case DetailActionId::favourite: return QStringLiteral("favourite");
    case DetailActionId::myList: return QStringLiteral("myList");
    case DetailActionId::group: return QStringLiteral("group");
    case DetailActionId::share: return QStringLiteral("share");
    case DetailActionId::trailer: return QStringLiteral("trailer");
    }
    return {};
}

} // namespace zv
