#pragma once

#include "core/reactive/container_bound_controller.h"
#include "data/database/db_rows.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;
class ViewRef;

// The onboarding step after the first playlist: offers the main profile ("default", else the
// first one) for personalising. With no profile at all there is nothing to personalise, and
// the step reports done by itself once the current frame is out.
class PersonaliseStepController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(QString profileId READ profileId NOTIFY changed FINAL)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed FINAL)

public:
    static inline const QString kMainProfileId = QStringLiteral("default");

    explicit PersonaliseStepController(QObject *parent = nullptr);
    ~PersonaliseStepController() override;

    // The profile to personalise: "default" when present, else the first; none for none.
    static std::optional<QString> chooseProfile(const QList<Profile> &profiles);


    bool loading() const { return m_loading; }
    QString profileId() const { return m_profileId; }
    bool hasProfile() const { return !m_profileId.isEmpty(); }

Q_SIGNALS:
    void changed();
    // Only when there is no profile; once per controller.
    void done();

private:
    void onAttached(ProviderContainer &container) override;
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    bool m_loading = true;
    QString m_profileId;
    bool m_doneScheduled = false;
};

} // namespace zv
