#include "core/i18n/locale_notifier.h"

#include "core/i18n/locale_controller.h"

namespace zv {

LocaleNotifier::LocaleNotifier(LocaleController &controller)
    : Notifier(stateOf(controller))
    , m_controller(controller)
    , m_context(std::make_unique<QObject>())
{
    // Someone may set the controller directly; the holder keeps telling the truth.
    QObject::connect(&m_controller, &LocaleController::languageChanged, m_context.get(), [this] { follow(); });
}

std::optional<QString> LocaleNotifier::stateOf(const LocaleController &controller)
{
    const QString chosen = controller.chosenLanguage();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void LocaleNotifier::setLanguage(const QString &code)
{
    // The controller changes (and announces) first, so the shown texts and this state agree
    // by the time watchers rebuild.
    m_controller.setLanguage(code);
    follow();
}

void LocaleNotifier::follow()
{
    auto next = stateOf(m_controller);
    if (next != state())
        setState(std::move(next));
}

const Provider<LocaleController *> localeControllerProvider =
    Provider<LocaleController *>([](Ref &) { return &LocaleController::instance(); }).named("localeControllerProvider");

const NotifierProvider<LocaleNotifier> localeProvider = NotifierProvider<LocaleNotifier>([](Ref &ref) {
                                                            return std::make_unique<LocaleNotifier>(*ref.watch(localeControllerProvider));
                                                        }).named("localeProvider");

} // namespace zv
