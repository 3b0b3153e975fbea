/*
 * Mirrors the channel logo, auto-preview and interface scale providers for the Display page and
 * writes choices back to them. The setters leave the mirrored fields alone; the binding reads the
 * providers again and signals the change. Scales are doubles, so they are compared within 0.001
 * rather than for equality.
 */
#include "features/settings/display_section.h"

#include "core/reactive/view_ref.h"
#include "core/shell/ui_scale_notifier.h"
#include "state/preference_switches.h"

#include <QVariantMap>

#include <cmath>

namespace zv {

const QList<double> &displayScaleChoices()
{
    static const QList<double> choices{0.8, 0.9, 1.0, 1.1, 1.2};
    return choices;
}

QString displayScaleChoiceLabel(double scale)
{
    if (std::abs(scale - 1.0) < 0.001)
        return QStringLiteral("Default");
    return displayScalePercent(scale);
}

QString displayScalePercent(double scale)
{
    // Rounded rather than cut off, since a product such as 0.57 * 100 lands just below 57 in a
    // double.
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

int selectedDisplayScaleChoice(double scale)
{
    const QList<double> &choices = displayScaleChoices();
    for (int i = 0; i < choices.size(); ++i) {
        // 0.9004 picks index 1, while 0.85 matches no choice and leaves every chip unselected.
        if (std::abs(choices[i] - scale) < 0.001)
            return i;
    }
    return -1;
}

int displayChipEntryTarget(bool hadFocus, bool hasFocus, int selected, int focused)
{
    // Entering on chip 0 while chip 3 is selected gives 3. Moving from chip 2 to chip 1 gives -1,
    // so moves inside the group are not pulled back.
    if (hadFocus || !hasFocus || selected < 0 || selected == focused)
        return -1;
    return selected;
}

DisplaySectionState::DisplaySectionState(QObject *parent)
    : ContainerBoundController(parent)
{ }

DisplaySectionState::~DisplaySectionState() = default;

void DisplaySectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    // Runs again whenever one of the three watched values changes.
    m_ref->bind([this] {
        m_logos = m_ref->watch(showChannelLogosProvider);
        m_autoPreview = m_ref->watch(liveAutoPreviewProvider);
        m_scale = m_ref->watch(uiScaleProvider);
        Q_EMIT changed();
    });
}

QVariantList DisplaySectionState::choices() const
{
    QVariantList out;
    for (double value : displayScaleChoices())
        out.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), displayScaleChoiceLabel(value)}});
    return out;
}

void DisplaySectionState::setShowChannelLogos(bool on)
{
    if (ProviderContainer *scope = container())
        scope->read(showChannelLogosProvider.notifier()).set(on);
}

void DisplaySectionState::setLiveAutoPreview(bool on)
{
    if (ProviderContainer *scope = container())
        scope->read(liveAutoPreviewProvider.notifier()).set(on);
}

void DisplaySectionState::choose(int index)
{
    ProviderContainer *scope = container();
    // The index comes from outside, so it is checked before it reaches the list.
    if (!scope || index < 0 || index >= displayScaleChoices().size())
        return;
    // The notifier writes only a changed value, so the selected chip writes
    // nothing.
    scope->read(uiScaleProvider.notifier()).set(displayScaleChoices()[index]);
}

} // namespace zv
