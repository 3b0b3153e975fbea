#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class Clock;
class ViewRef;

// The notice over the shell when the active playlist's provider account has run out: whether
// it shows, its texts, and its answers (Later, another playlist, Free Content). Once answered
// it stays away until the program starts again, whichever playlist is active then.
// UI thread only.
class PlaylistExpiryNotice : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // The update cover wins: while it is up the notice waits behind it.
    Q_PROPERTY(bool suppressed READ suppressed WRITE setSuppressed NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString body READ body NOTIFY shownChanged FINAL)
    // "add_playlist_action" with fewer than two playlists, else "switch_playlist".
    Q_PROPERTY(QString primaryKey READ primaryKey NOTIFY shownChanged FINAL)

public:
    explicit PlaylistExpiryNotice(QObject *parent = nullptr);
    ~PlaylistExpiryNotice() override;

    // For C++ owners and tests; a QML-made notice uses shellClockProvider's clock.
    void attach(ProviderContainer &container, Clock &clock);
    // What the primary action opens; the settings' playlists page on the root navigator unless
    // replaced.
    void setOpenPlaylists(std::function<void()> open) { m_openPlaylists = std::move(open); }

    bool suppressed() const { return m_suppressed; }
    void setSuppressed(bool suppressed);
    bool shown() const { return m_shown; }
    QString body() const { return m_body; }
    QString primaryKey() const { return m_primaryKey; }

    Q_INVOKABLE void later();
    Q_INVOKABLE void openPlaylists();
    Q_INVOKABLE void browseDemo();

    // The process-wide memory of a dismissal, for tests.
    static bool dismissed();
    static void forgetDismissal();

Q_SIGNALS:
    void shownChanged();

private:
    void onAttached(ProviderContainer &container) override;
    void rebuild();
    void dismiss();

    std::unique_ptr<ViewRef> m_ref;
    Clock *m_clock = nullptr;
    std::function<void()> m_openPlaylists;
    bool m_suppressed = false;
    bool m_shown = false;
    QString m_body;
    QString m_primaryKey;
};

} // namespace zv
