#pragma once

#include "widgets/artwork_controller.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// Which logo a ChannelAvatar shows. With showLogo set it looks the channel's canonical logo up
// in the channel logo state, asks for it when nothing is known, and looks again whenever logos
// arrive (channelLogoRevision); the logo is the canonical one, else the channel's own, else
// none. The picture comes through the artwork loader (`artwork`). Without showLogo nothing is
// looked up or loaded. UI thread only.
class ChannelAvatarLogo : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString channelName READ channelName WRITE setChannelName NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString logoUrl READ logoUrl WRITE setLogoUrl NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool showLogo READ showLogo WRITE setShowLogo NOTIFY inputsChanged FINAL)
    // The address shown; empty: the initials.
    Q_PROPERTY(QString shownUrl READ shownUrl NOTIFY logoChanged FINAL)
    // The shown logo is the canonical one and wants a light backdrop.
    Q_PROPERTY(bool lightPlate READ lightPlate NOTIFY logoChanged FINAL)
    Q_PROPERTY(zv::ArtworkController *artwork READ artwork CONSTANT FINAL)

public:
    static constexpr int kDecodeWidth = 160;

    explicit ChannelAvatarLogo(QObject *parent = nullptr);

    QString channelName() const { return m_channelName; }
    void setChannelName(const QString &name);
    QString logoUrl() const { return m_logoUrl; }
    void setLogoUrl(const QString &url);
    bool showLogo() const { return m_showLogo; }
    void setShowLogo(bool show);

    QString shownUrl() const { return m_shownUrl; }
    bool lightPlate() const { return m_lightPlate; }
    ArtworkController *artwork() const { return m_artwork; }

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void logoChanged();

private:
    void refresh();

    bool m_complete = true;
    QString m_channelName;
    QString m_logoUrl;
    bool m_showLogo = false;
    QString m_shownUrl;
    bool m_lightPlate = false;
    ArtworkController *m_artwork;
};

} // namespace zv
