/*
 * Holds the arithmetic behind the detail screens: the wide or narrow test, button widths, which
 * buttons shrink to icons, and whether focus stays at a row's end. The functions keep no state and
 * work only on what they are given. Folding and the row-end rule both ask detailIsWide first, and
 * folding takes its widths from DetailAction::widthFor.
 */
#include "features/detail/detail_layout.h"

#include "core/theme/zelvo_type.h"

#include <QFontMetricsF>

#include <algorithm>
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
    // Rounds to one decimal, so 7.96 reads 8.0; QString::number writes a point whatever the user's
    // locale.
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

std::optional<DetailActionId> detailActionIdNamed(const QString &name)
{
    // Compares against detailActionName, so both directions share one spelling. A new action has
    // to join this list as well as the switch, or its name is not found here.
    for (DetailActionId id : {DetailActionId::play, DetailActionId::restart, DetailActionId::versions, DetailActionId::favourite,
                              DetailActionId::myList, DetailActionId::group, DetailActionId::share, DetailActionId::trailer})
        if (detailActionName(id) == name)
            return id;
    return std::nullopt;
}

QFont DetailAction::labelFont(qreal textScale)
{
    ZelvoTextStyle style = ZelvoType::titleMedium();
    style.weight = 600;
    QFont font = style.font();
    // QFont refuses a pixel size of 0 or less, hence the floor of 1; a scale that is not positive
    // counts as 1.
    font.setPixelSize(std::max(1, qRound(style.pixelSize * (textScale > 0 ? textScale : 1))));
    return font;
}

qreal DetailAction::widthFor(const QFontMetricsF &metrics, const QString &label, bool iconOnly, std::optional<qreal> minWidth)
{
    if (iconOnly)
        return kIconOnlyWidth;
    // The minimum applies before the frame is added: a play label 61.3 wide gives 62 + 58 = 120,
    // is raised to 150 and ends at 156.
    qreal width = std::ceil(metrics.horizontalAdvance(label)) + kLabelExtra;
    if (minWidth)
        width = std::max(width, *minWidth);
    return width + kFramePadding;
}

QList<DetailActionId> DetailActionBar::foldFor(const QFontMetricsF &metrics, const QList<DetailActionSpec> &actions, qreal maxWidth,
                                               qreal screenWidth)
{
    if (actions.isEmpty() || !std::isfinite(maxWidth) || !detailIsWide(screenWidth))
        return {};
    QList<qreal> widths;
    qreal total = 0;
    for (const DetailActionSpec &action : actions) {
        const std::optional<qreal> minWidth = action.id == DetailActionId::play ? std::optional<qreal>(DetailAction::kPlayMinWidth)
                                                                                 : std::nullopt;
        widths.append(DetailAction::widthFor(metrics, action.label, false, minWidth));
        total += widths.last();
    }
    const qreal iconWidth = DetailAction::widthFor(metrics, QString(), true);
    // One gap fewer than there are buttons, plus 2 over. Widths of 156, 126 and 126 come to 408 +
    // 8 + 2 = 418.
    total += kSpacing * qreal(actions.size() - 1) + 2;

    QList<DetailActionId> folded;
    QList<bool> done(actions.size(), false);
    while (total > maxWidth) {
        qsizetype pick = -1;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (done[i] || actions[i].foldPriority <= 0)
                continue;
            // The >= lets a later action replace an earlier one of equal priority.
            if (pick < 0 || actions[i].foldPriority >= actions[pick].foldPriority)
                pick = i;
        }
        if (pick < 0)
            break;
        done[pick] = true;
        folded.append(actions[pick].id);
        // A folded button stays in the row, so its gap remains and only the width beyond the icon
        // is won back: 126 becomes 50, taking 418 to 342. Each round marks one action done, so the
        // loop ends.
        total -= widths[pick] - iconWidth;
    }
    return folded;
}

bool holdRowEnd(const QRectF &focused, const QList<QRectF> &others, qreal screenWidth)
{
    if (!detailIsWide(screenWidth) || !focused.isValid())
        return false;
    const qreal right = focused.right();
    // With no other rectangles none_of is true, so a lone focused button holds.
    return std::none_of(others.begin(), others.end(), [right](const QRectF &r) { return r.center().x() >= right; });
}

QVariantMap detailActionMap(DetailActionId id, const QString &icon, const QString &label, int foldPriority, bool enabled)
{
    return QVariantMap{
        {QStringLiteral("id"), detailActionName(id)},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("label"), label},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("primary"), false},
        {QStringLiteral("active"), false},
        {QStringLiteral("autofocus"), false},
        {QStringLiteral("foldPriority"), foldPriority},
        {QStringLiteral("restoresFocus"), false},
        {QStringLiteral("semanticLabel"), QString()},
    };
}

} // namespace zv
