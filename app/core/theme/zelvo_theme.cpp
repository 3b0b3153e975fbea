/*
 * Feeds QML the active palette's colours and the scaled text styles, and passes palette choices
 * back. Colours are read from ZelvoColors on each call and no copy is kept, so a palette switch
 * only has to re-emit paletteChanged, which in turn emits stylesChanged. The text scale is the one
 * piece of view state held here: it follows uiScaleProvider of whichever container is attached to
 * the engine. choose() does not touch the palette itself but goes through themeChoiceProvider.
 */
#include "core/theme/zelvo_theme.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/view_ref.h"
#include "core/shell/ui_scale_notifier.h"
#include "core/theme/theme_choice_notifier.h"
#include "core/theme/zelvo_colors.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

Q_LOGGING_CATEGORY(lcTheme, "zelvoview.theme")

QColor withOpacity(QColor c, qreal opacity)
{
    // Replaces the alpha rather than multiplying it, so a colour that was already translucent ends
    // at exactly `opacity`.
    c.setAlphaF(opacity);
    return c;
}

ZelvoTextStyle recoloured(ZelvoTextStyle s, const QColor &color)
{
    s.color = color;
    return s;
}

} // namespace

std::optional<double> appliedTextScale(double uiScale)
{
    // NaN, infinities, zero and negative values count as no scale, so a bad setting cannot make
    // text vanish.
    if (uiScale == 1.0 || !std::isfinite(uiScale) || uiScale <= 0)
        return std::nullopt;
    return uiScale;
}

ZelvoTextStyle scaledTextStyle(ZelvoTextStyle style, double scale)
{
    // Half pixels round up and the result never falls below 1: 14 px at 1.25 gives 17.5, so 18 px.
    // lineHeight is a factor of the size and needs no change.
    style.pixelSize = std::max(1.0, std::round(style.pixelSize * scale));
    return style;
}

ZelvoTheme::ZelvoTheme(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    connect(&ZelvoColors::changes(), &ZelvoColorsSignals::activeChanged, this, &ZelvoTheme::paletteChanged);
    // Body styles take their colour from the palette, so a palette switch must refresh the style
    // bindings too.
    connect(this, &ZelvoTheme::paletteChanged, this, &ZelvoTheme::stylesChanged);
    if (engine) {
        connect(&QmlContainerLink::of(*engine), &QmlContainerLink::containerChanged, this, &ZelvoTheme::followTextScale);
        // A container may be attached already, in which case containerChanged would not announce
        // it.
        followTextScale();
    }
}

// Defined here because the header only forward-declares ViewRef, and unique_ptr needs the complete
// type to delete it.
ZelvoTheme::~ZelvoTheme() = default;

// The root view does not wrap the routes in a text scale of its own, so the styles carry it.
void ZelvoTheme::followTextScale()
{
    // Drops the watch on the previous container before looking at the new one.
    m_scaleRef.reset();
    ProviderContainer *container = m_engine ? QmlContainerLink::of(*m_engine).container() : nullptr;
    if (!container) {
        // Without a container there is no setting to follow, so a scale left from the earlier one
        // is undone.
        setTextScale(1);
        return;
    }
    m_scaleRef = std::make_unique<ViewRef>(*container);
    // The callback reads m_scaleRef, so the ref has to be stored before bind is called.
    m_scaleRef->bind([this] { setTextScale(appliedTextScale(m_scaleRef->watch(uiScaleProvider)).value_or(1.0)); });
}

void ZelvoTheme::setTextScale(double scale)
{
    // Bindings on all the text styles hang on this signal, so an unchanged scale stays silent.
    if (m_textScale == scale)
        return;
    m_textScale = scale;
    Q_EMIT stylesChanged();
}

ZelvoTheme *ZelvoTheme::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    // The QML engine owns the singleton returned from here, hence no parent.
    return new ZelvoTheme(qmlEngine);
}

ZelvoThemeData ZelvoTheme::dark()
{
    // Text styles below come straight from ZelvoType without the text scale, so the result depends
    // on the palette alone and paletteChanged is enough to refresh it.
    const ZelvoPalette &p = ZelvoColors::active();
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    const QColor black = QColor::fromRgba(0xFF000000);

    ZelvoThemeData t;
    t.focusColor = withOpacity(p.accent, 0.30);

    t.primary = p.accent;
    t.onPrimary = p.onAccent;
    t.secondary = p.accentHover;
    t.onSecondary = black;
    t.error = QColor::fromRgba(0xFFE53935);
    t.onError = black;
    t.surface = p.bgSecondary;
    t.onSurface = white;
    // Fixed for all palettes, as are the error colour and the white and black; the page itself
    // takes bgPrimary through scaffoldBackground.
    t.background = QColor::fromRgba(0xFF121212);
    t.onBackground = white;

    t.scaffoldBackground = p.bgPrimary;
    t.canvas = p.bgPrimary;
    t.divider = p.bgTertiary;

    t.appBarBackground = Qt::transparent;
    t.appBarCenterTitle = false;

    t.cardColor = p.bgSecondary;
    t.cardRadius = 8;

    t.chipBackground = p.bgSecondary;
    t.chipSelected = p.accent;
    t.chipRadius = 4;
    t.chipLabel = ZelvoType::bodySmall();
    t.chipSecondaryLabel = recoloured(ZelvoType::bodySmall(), p.onAccent);

    t.buttonBackground = p.accent;
    t.buttonForeground = p.onAccent;
    t.buttonMinHeight = 48;
    t.buttonRadius = 24;
    t.buttonText = ZelvoType::titleMedium();

    t.navBackground = p.bgSecondary;
    t.navIndicator = p.accentMuted;
    t.navSelectedIcon = white;
    t.navUnselectedIcon = p.textTertiary;
    t.navLabel = ZelvoType::labelSmall();

    t.inputFill = p.bgSecondary;
    t.inputHint = recoloured(ZelvoType::bodyMedium(), p.textTertiary);
    t.inputRadius = 8;
    t.inputBorder = p.bgTertiary;
    t.inputFocusedBorder = p.accent;
    t.inputFocusedBorderWidth = 2;

    t.progress = p.accent;
    return t;
}

void ZelvoTheme::choose(const QString &id)
{
    // m_engine is a QPointer, so an engine that is already gone is handled like a missing
    // container.
    ProviderContainer *container = m_engine ? QmlContainerLink::of(*m_engine).container() : nullptr;
    if (!container) {
        qCWarning(lcTheme) << "no provider container attached; palette choice ignored";
        return;
    }
    container->read(themeChoiceProvider.notifier()).set(ZelvoColors::byId(id));
}

ZelvoPalette ZelvoTheme::palette() const { return ZelvoColors::active(); }
QString ZelvoTheme::paletteId() const { return ZelvoColors::active().id; }

QVariantList ZelvoTheme::palettes() const
{
    QVariantList out;
    // QML gets the list as variants, each holding a copy of a palette, in picker order.
    for (const ZelvoPalette &p : ZelvoColors::palettes())
        out.append(QVariant::fromValue(p));
    return out;
}

QColor ZelvoTheme::bgPrimary() const { return ZelvoColors::bgPrimary(); }
QColor ZelvoTheme::bgSecondary() const { return ZelvoColors::bgSecondary(); }
QColor ZelvoTheme::bgTertiary() const { return ZelvoColors::bgTertiary(); }
QColor ZelvoTheme::accent() const { return ZelvoColors::accent(); }
QColor ZelvoTheme::accentHover() const { return ZelvoColors::accentHover(); }
QColor ZelvoTheme::accentMuted() const { return ZelvoColors::accentMuted(); }
QColor ZelvoTheme::textPrimary() const { return ZelvoColors::textPrimary(); }
QColor ZelvoTheme::textSecondary() const { return ZelvoColors::textSecondary(); }
QColor ZelvoTheme::textTertiary() const { return ZelvoColors::textTertiary(); }
QColor ZelvoTheme::onAccent() const { return ZelvoColors::onAccent(); }
QString ZelvoTheme::backgroundImage() const { return ZelvoColors::active().backgroundImage; }

} // namespace zv
