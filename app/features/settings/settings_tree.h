#pragma once

#include "core/reactive/container_bound_controller.h"
#include "data/database/db_rows.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The key of the parental row's second line: none without a profile, the kid note for a kid
// profile, else the PIN note.
QString settingsParentalSubtitleKey(const std::optional<Profile> &profile);

// What the settings root and its four group pages show and switch: the second lines that
// follow shared state, the friend-request badge and the three switches of the appearance group.
class SettingsTreeState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accountSubtitle READ accountSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString contentSubtitle READ contentSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString playlistsSubtitle READ playlistsSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(int friendRequests READ friendRequests NOTIFY changed FINAL)
    Q_PROPERTY(QString themeName READ themeName NOTIFY changed FINAL)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed FINAL)
    Q_PROPERTY(QString deviceNameTitle READ deviceNameTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString deviceNameSubtitle READ deviceNameSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString parentalSubtitle READ parentalSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString keyboardSubtitle READ keyboardSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString clockSubtitle READ clockSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString temperatureSubtitle READ temperatureSubtitle NOTIFY changed FINAL)

public:
    explicit SettingsTreeState(QObject *parent = nullptr);
    ~SettingsTreeState() override;

    QString accountSubtitle() const;
    QString contentSubtitle() const;
    QString playlistsSubtitle() const;
    int friendRequests() const { return m_friendRequests; }
    QString themeName() const { return m_themeName; }
    QString versionText() const;
    QString deviceNameTitle() const;
    QString deviceNameSubtitle() const;
    QString parentalSubtitle() const;
    QString keyboardSubtitle() const;
    QString clockSubtitle() const;
    QString temperatureSubtitle() const;

    Q_INVOKABLE void toggleKeyboard();
    Q_INVOKABLE void toggleClock();
    Q_INVOKABLE void toggleTemperature();

Q_SIGNALS:
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    std::optional<Profile> m_profile;
    std::optional<QString> m_playlistName;
    int m_friendRequests = 0;
    QString m_themeName;
    bool m_ownKeyboard = false;
    bool m_clock24 = true;
    bool m_fahrenheit = false;
};

} // namespace zv
