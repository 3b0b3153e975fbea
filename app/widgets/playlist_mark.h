#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// What a playlist's mark shows: nothing for a blank id, else the playlist's colour and its
// chosen icon (empty: a dot of the colour), both followed as they change. UI thread only.
class PlaylistMarkState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor color READ color NOTIFY styleChanged FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY styleChanged FINAL)

public:
    explicit PlaylistMarkState(QObject *parent = nullptr);
    ~PlaylistMarkState() override;

    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString &playlistId);
    bool shown() const { return !m_playlistId.trimmed().isEmpty(); }
    QColor color() const { return m_color; }
    QString icon() const { return m_icon; }

Q_SIGNALS:
    void playlistIdChanged();
    void styleChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();

    QString m_playlistId;
    QColor m_color;
    QString m_icon;
    std::unique_ptr<ViewRef> m_ref;
};

} // namespace zv
