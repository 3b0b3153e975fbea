/*
 * Keeps the highlighted language in step with the chosen locale. choose() only writes to the
 * locale provider; the current value changes when the bound lambda sees the new locale.
 */
#include "features/settings/language_screen.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/app_strings_x.h"
#include "core/i18n/locale_notifier.h"
#include "core/reactive/view_ref.h"

namespace zv {

QString highlightedLanguage(const std::optional<QString> &locale)
{
    if (!locale || locale->isEmpty())
        return QStringLiteral("en");
    return AppStrings::resolveLanguage(*locale);
}

LanguageScreenState::LanguageScreenState(QObject *parent)
    : ContainerBoundController(parent)
{
}

LanguageScreenState::~LanguageScreenState() = default;

QVariantList LanguageScreenState::languages()
{
    return AppStringsX::languages();
}

void LanguageScreenState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const QString next = highlightedLanguage(m_ref->watch(localeProvider));
        // m_current starts as "en", so a first run with no locale chosen emits nothing, nor does a
        // locale that resolves to the language already highlighted.
        if (next == m_current)
            return;
        m_current = next;
        Q_EMIT currentChanged();
    });
}

void LanguageScreenState::choose(const QString &code)
{
    ProviderContainer *c = container();
    if (!c || code.isEmpty())
        return;
    c->read(localeProvider.notifier()).setLanguage(code);
}

} // namespace zv
