#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/database/db_rows.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;
class ViewRef;

// The state of the personalise-profile screen: name, avatar, kid flag and PIN of one existing
// profile. It never creates, deletes or switches profiles; Save rewrites the given one.
// The fields take the profile's values once, when it first appears in the profile list.
// UI thread only.
class CreateProfileController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY profileIdChanged FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed FINAL)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed FINAL)
    Q_PROPERTY(bool kid READ kid WRITE setKid NOTIFY changed FINAL)
    Q_PROPERTY(bool lockWithPin READ lockWithPin WRITE setLockWithPin NOTIFY changed FINAL)
    Q_PROPERTY(AvatarKind avatarKind READ avatarKind WRITE setAvatarKind NOTIFY changed FINAL)
    Q_PROPERTY(QString iconKey READ iconKey WRITE setIconKey NOTIFY changed FINAL)
    Q_PROPERTY(int colourIndex READ colourIndex WRITE setColourIndex NOTIFY changed FINAL)
    Q_PROPERTY(QString token READ token NOTIFY changed FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ message NOTIFY changed FINAL)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT FINAL)

public:
    enum class AvatarKind { Letter, Icon };
    Q_ENUM(AvatarKind)

    static constexpr int kMaxNameLength = 20;

    explicit CreateProfileController(QObject *parent = nullptr);
    ~CreateProfileController() override;


    static int maxNameLength() { return kMaxNameLength; }
    QString profileId() const { return m_profileId; }
    void setProfileId(const QString &id);
    bool loaded() const { return m_loaded; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString pin() const { return m_pin; }
    void setPin(const QString &pin);
    bool kid() const { return m_kid; }
    void setKid(bool kid);
    bool lockWithPin() const { return m_lockWithPin; }
    void setLockWithPin(bool on);
    AvatarKind avatarKind() const { return m_kind; }
    void setAvatarKind(AvatarKind kind);
    QString iconKey() const { return m_iconKey; }
    void setIconKey(const QString &key);
    // As read from the stored token, so an index above 11 rings no swatch until one is chosen;
    // the token always carries it reduced modulo 12.
    int colourIndex() const { return m_colourIndex; }
    void setColourIndex(int index);
    // The token the preview draws and Save writes.
    QString token() const;
    bool saving() const { return m_saving; }
    // Empty when there is none.
    QString message() const { return m_message; }

    // Validates, then writes the profile; `saved` follows a complete write. A second call
    // while one runs does nothing.
    Q_INVOKABLE void save();
    QCoro::Task<void> saveAsync();

Q_SIGNALS:
    void profileIdChanged();
    void changed();
    void saved(const QString &profileId);

private:
    void onAttached(ProviderContainer &container) override;
    void rebuild();
    void takeProfile(const Profile &profile);
    void setMessage(const QString &key, const QString &detail = {});

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
    QString m_profileId;
    std::optional<Profile> m_profile;
    bool m_loaded = false;
    QString m_name;
    QString m_pin;
    bool m_kid = false;
    bool m_lockWithPin = false;
    AvatarKind m_kind = AvatarKind::Letter;
    QString m_iconKey = QStringLiteral("star");
    int m_colourIndex = 0;
    bool m_saving = false;
    QString m_message;
};

} // namespace zv
