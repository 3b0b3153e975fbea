#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <optional>

class QFontMetricsF;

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
// The id whose name is `name`; none for any other text.
std::optional<DetailActionId> detailActionIdNamed(const QString &name);

// The framed button of the detail screens, as far as its width goes.
class DetailAction
{
public:
    DetailAction() = delete;

    static constexpr qreal kHeight = 44;
    static constexpr qreal kCompactHeight = 38;
    // Padding, icon and gap with 2 to spare; the frame's padding on both sides.
    static constexpr qreal kLabelExtra = 58;
    static constexpr qreal kFramePadding = 6;
    static constexpr qreal kIconOnlyWidth = kHeight + kFramePadding;
    static constexpr qreal kPlayMinWidth = 150;

    // The label style of a normal button: titleMedium at weight 600, its size grown by the
    // text scale.
    static QFont labelFont(qreal textScale = 1);

    // The width one button of the bar takes, frame included, its label measured by `label`'s
    // metrics. `minWidth` applies unless the button is icon-only.
    static qreal widthFor(const QFontMetricsF &metrics, const QString &label, bool iconOnly = false,
                          std::optional<qreal> minWidth = std::nullopt);
};

// What folding needs of one action of the bar.
// One action of the bar as the view's action list holds it: the id's name, icon, label, enabled,
// primary, active, autofocus, foldPriority, restoresFocus and semanticLabel, the flags off.
QVariantMap detailActionMap(DetailActionId id, const QString &icon, const QString &label, int foldPriority,
                            bool enabled = true);

struct DetailActionSpec
{
    DetailActionId id = DetailActionId::play;
    QString label;
    // 0 never folds; a higher value folds earlier.
    int foldPriority = 0;
};

class DetailActionBar
{
public:
    DetailActionBar() = delete;

    static constexpr qreal kSpacing = 4;

    // The actions shown icon-only at `maxWidth`, in the order they fold: the highest priority
    // first, of equal priorities the later one, until the row fits or nothing may fold. A narrow
    // screen, an empty list or an unbounded width folds nothing.
    static QList<DetailActionId> foldFor(const QFontMetricsF &metrics, const QList<DetailActionSpec> &actions,
                                         qreal maxWidth, qreal screenWidth);
};

// Whether Right on a row's focused button stays where it is (true) or goes on to the normal
// directional move (false): it stays on a wide screen when no other focusable of the row has
// its centre at or right of the focused button's right edge. Rectangles in one coordinate
// space; `others` excludes the focused one.
bool holdRowEnd(const QRectF &focused, const QList<QRectF> &others, qreal screenWidth);

} // namespace zv
