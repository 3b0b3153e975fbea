/*
 * Turns the palette list and the chosen palette into the flat list of lines the theme page shows,
 * and works out where that list opens. The binding made in onAttached rebuilds the lines whenever
 * the choice changes. A row's choice goes to the theme notifier and comes back through that
 * binding, so the page never marks a row as selected by itself.
 */
#include "features/settings/theme_section.h"

#include "core/reactive/view_ref.h"
#include "core/theme/theme_choice_notifier.h"
#include "core/theme/zelvo_colors.h"

#include <QVariantMap>

namespace zv {

namespace {

const QString kDefaultPaletteId = QStringLiteral("navy");
// Pixel sizes that themeScrollOffset adds up; a page drawn with other heights would open at the
// wrong place.
constexpr double kThemeRowHeight = 64;
constexpr double kThemeHeadingHeight = 48;
constexpr double kThemeTopPart = 72;
constexpr double kThemeViewMargin = 128;

} // namespace

QList<ThemeLine> themeLines(const QList<ZelvoPalette> &palettes, const QString &chosenId)
{
    bool chosenKnown = false;
    for (const ZelvoPalette &p : palettes)
        chosenKnown = chosenKnown || p.id == chosenId;

    QList<ThemeLine> lines;
    const auto rowOf = [&](const ZelvoPalette &p) {
        const bool selected = p.id == chosenId;
        // Focus goes to the chosen row, or to the default palette's row when the chosen id is not
        // in the list, so the page does not open without a focused row.
        return ThemeLine{{}, p, selected, selected || (p.id == kDefaultPaletteId && !chosenKnown)};
    };
    for (const ZelvoPalette &p : palettes)
        if (p.id == kDefaultPaletteId)
            lines.append(rowOf(p));
    for (const bool pictures : {true, false}) {
        bool headed = false;
        for (const ZelvoPalette &p : palettes) {
            if (p.id == kDefaultPaletteId || p.hasBackgroundImage() != pictures)
                continue;
            // The heading waits for the group's first row, so an empty group gets none.
            if (!headed) {
                lines.append(ThemeLine{pictures ? QStringLiteral("picture_themes") : QStringLiteral("theme_colours"), {}, false, false});
                headed = true;
            }
            lines.append(rowOf(p));
        }
    }
    return lines;
}

// Adds up the heights above the chosen row, then takes off the margin. The third picture theme has
// index 2: 2 * 64 + 48 + 72 = 248, less 128 opens at 120. The first one gives 120 - 128 = -8,
// which becomes 0, as does an id that is not in the list.
double themeScrollOffset(const QList<ZelvoPalette> &palettes, const QString &chosenId)
{
    if (chosenId == kDefaultPaletteId)
        return 0;
    int pictureCount = 0;
    int pictureIndex = -1;
    int colourIndex = -1;
    int colourCount = 0;
    for (const ZelvoPalette &p : palettes) {
        if (p.id == kDefaultPaletteId)
            continue;
        if (p.hasBackgroundImage()) {
            if (p.id == chosenId)
                pictureIndex = pictureCount;
            ++pictureCount;
        } else {
            if (p.id == chosenId)
                colourIndex = colourCount;
            ++colourCount;
        }
    }
    double x = 0;
    if (pictureIndex >= 0)
        x = pictureIndex * kThemeRowHeight + kThemeHeadingHeight + kThemeTopPart;
    else if (colourIndex >= 0)
        x = pictureCount * kThemeRowHeight + kThemeHeadingHeight + kThemeTopPart + colourIndex * kThemeRowHeight + kThemeHeadingHeight;
    return x - kThemeViewMargin > 0 ? x - kThemeViewMargin : 0;
}

ThemeSectionState::ThemeSectionState(QObject *parent)
    : ContainerBoundController(parent)
{
}

ThemeSectionState::~ThemeSectionState() = default;

void ThemeSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const ZelvoPalette chosen = m_ref->watch(themeChoiceProvider);
        const QList<ZelvoPalette> &palettes = ZelvoColors::palettes();
        // The offset is where the page opens; later choices do not move the list.
        if (!m_offsetTaken) {
            m_offsetTaken = true;
            m_initialOffset = themeScrollOffset(palettes, chosen.id);
            Q_EMIT initialOffsetChanged();
        }
        QVariantList lines;
        for (const ThemeLine &line : themeLines(palettes, chosen.id)) {
            lines.append(QVariantMap{
                {QStringLiteral("headingKey"), line.headingKey},
                {QStringLiteral("palette"), QVariant::fromValue(line.palette)},
                {QStringLiteral("paletteId"), line.palette.id},
                {QStringLiteral("selected"), line.selected},
                {QStringLiteral("autofocus"), line.autofocus},
            });
        }
        m_lines = lines;
        Q_EMIT linesChanged();
    });
}

void ThemeSectionState::choose(const QString &paletteId)
{
    ProviderContainer *c = container();
    if (!c)
        return;
    c->read(themeChoiceProvider.notifier()).set(ZelvoColors::byId(paletteId));
}

} // namespace zv
