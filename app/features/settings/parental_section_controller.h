#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The message of the new-PIN dialog for the two entries, or empty when they may be saved:
// exactly four digits, typed the same twice.
QString newPinProblem(const QString &first, const QString &second);

// The parental controls page of the current profile: unlock or re-lock adult content for the
// session and change the profile's PIN. Texts that name the default PIN take it from the
// build's setting and leave that sentence out when there is none. UI thread only.
class ParentalSectionController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode NOTIFY changed FINAL)
    Q_PROPERTY(bool unlocked READ unlocked NOTIFY changed FINAL)
    Q_PROPERTY(QString description READ description NOTIFY changed FINAL)
    Q_PROPERTY(QString changePinSubtitle READ changePinSubtitle NOTIFY changed FINAL)

public:
    // Capitalised: QML reaches an enum value through its type only when it starts upper case.
    enum class Mode { NoProfile, Kid, GrownUp };
    Q_ENUM(Mode)

    // Asks for the new PIN; none when cancelled. The dialog keeps itself open on newPinProblem.
    using NewPinDialog = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit ParentalSectionController(QObject *parent = nullptr);
    ~ParentalSectionController() override;

    Mode mode() const { return m_mode; }
    bool unlocked() const { return m_unlocked; }
    QString description() const;
    QString changePinSubtitle() const;

    // The default PIN the texts name. Default: the build's.
    void setDefaultPin(QString pin) { m_defaultPin = std::move(pin); }
    void setNewPinDialog(NewPinDialog dialog) { m_newPinDialog = std::move(dialog); }

    QCoro::Task<void> toggleUnlock();
    QCoro::Task<void> changePin();

    Q_INVOKABLE void activateUnlock();
    Q_INVOKABLE void activateChangePin();
    Q_INVOKABLE QString pinProblem(const QString &first, const QString &second) const { return newPinProblem(first, second); }
    // Answers the dialog opened through `newPinRequested`; an empty PIN cancels.
    Q_INVOKABLE void answerNewPin(const QString &pin);

Q_SIGNALS:
    void changed();
    void notice(const QString &text);
    // The view opens the new-PIN dialog and answers with answerNewPin.
    void newPinRequested();

private:
    void onAttached(ProviderContainer &container) override;
    void rebuild();
    void start(QCoro::Task<void> task);
    QCoro::Task<std::optional<QString>> askNewPinInView();

    std::unique_ptr<ViewRef> m_ref;
    Mode m_mode = Mode::NoProfile;
    bool m_unlocked = false;
    QString m_profileId;
    std::optional<QString> m_defaultPin;
    NewPinDialog m_newPinDialog;
    std::shared_ptr<struct PendingPin> m_pendingPin;
    LifeGuard m_life;
};

} // namespace zv
