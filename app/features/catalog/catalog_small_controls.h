#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// ProviderHealth's revision counter as a holder, so views and holders follow it.
extern const Provider<int> providerHealthRevisionProvider;

// Whether the banner over the Movies tab's content says that the browsed playlist's provider is
// down, and its text: never while every playlist is browsed, nor without a single VOD playlist
// of a known, non-empty name. It is worked out again whenever a provider is marked down or up
// (and on refresh()), so a mark that has run out disappears at the next such turn. UI thread
// only.
class ProviderDownBannerState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY bannerChanged FINAL)
    // The translated banner with the playlist's name in place; shown as plain text.
    Q_PROPERTY(QString text READ text NOTIFY bannerChanged FINAL)

public:
    explicit ProviderDownBannerState(QObject *parent = nullptr);
    ~ProviderDownBannerState() override;

    bool shown() const { return !m_playlistName.isEmpty(); }
    QString playlistName() const { return m_playlistName; }
    QString text() const;

    // Works the banner out again now.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void bannerChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    QString downPlaylistName() const;

    std::unique_ptr<ViewRef> m_ref;
    QString m_playlistName;
};

} // namespace zv
