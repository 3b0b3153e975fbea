#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <exception>
#include <memory>

namespace zv {

class ProviderContainer;
class ViewRef;

// What the start-up work found that the user should know; the work itself succeeded.
struct StartupOutcome
{
    // The keychain did not answer: nothing was deleted or moved, and saved logins cannot be read.
    bool keychainUnavailable = false;
    bool operator==(const StartupOutcome &) const = default;
};

// Opens the database, checks the keychain, moves old credentials into it, clears auto-seeded
// PINs once, opens the main profile and makes sure the settings row exists. Runs once per
// container; Retry runs it again.
extern const AsyncProvider<StartupOutcome> startupProvider;

// The error screen's text: the "already open" text for a locked or unreadable database file.
QString startupErrorText(const std::exception_ptr &error, const QString &language);

// Chooses between the splash, the error screen, onboarding and the navigation shell.
class RootGateController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Phase phase READ phase NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    Q_PROPERTY(bool keychainUnavailable READ keychainUnavailable NOTIFY changed FINAL)
    // Set by the onboarding flow from the moment it saves a playlist until its personalise step
    // is over: the new playlist must not swap the flow for the shell before that step is seen.
    Q_PROPERTY(bool onboardingHeld READ onboardingHeld WRITE setOnboardingHeld NOTIFY onboardingHeldChanged FINAL)

public:
    enum class Phase { Splash, Error, Onboarding, Shell };
    Q_ENUM(Phase)

    explicit RootGateController(QObject *parent = nullptr);
    ~RootGateController() override;


    Phase phase() const { return m_phase; }
    QString errorText() const { return m_errorText; }
    bool keychainUnavailable() const { return m_keychainUnavailable; }
    bool onboardingHeld() const { return m_onboardingHeld; }
    void setOnboardingHeld(bool held);

    // Rebuilds the database holder too, so a lock that has gone meanwhile can succeed.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();
    void onboardingHeldChanged();

private:
    void onAttached(ProviderContainer &container) override;
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    Phase m_phase = Phase::Splash;
    QString m_errorText;
    bool m_keychainUnavailable = false;
    bool m_onboardingHeld = false;
};

} // namespace zv
