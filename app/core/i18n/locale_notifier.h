#pragma once

#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class LocaleController;

// The chosen interface language as a holder: the language code, or none when no choice was
// made (the interface is then English). It mirrors the controller that AppStringsX follows, so
// a change made here also changes the shown language.
class LocaleNotifier : public Notifier<std::optional<QString>>
{
public:
    explicit LocaleNotifier(LocaleController &controller);

    // An empty code clears the choice (and its preference); any other becomes the choice.
    void setLanguage(const QString &code);

    LocaleController &controller() const { return m_controller; }

private:
    static std::optional<QString> stateOf(const LocaleController &controller);
    void follow();

    LocaleController &m_controller;
    // Ties the controller's signal to this notifier's life.
    std::unique_ptr<QObject> m_context;
};

// The controller the holder drives: LocaleController::instance(), which loads "app_locale";
// tests override it with one over their own preferences.
extern const Provider<LocaleController *> localeControllerProvider;
extern const NotifierProvider<LocaleNotifier> localeProvider;

} // namespace zv
