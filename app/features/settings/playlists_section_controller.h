#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/text/playlist_expiry.h"
#include "state/account_library.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ViewRef;

// The body of the remove-from-this-device confirmation from a playlist's saved counts.
using TextLookup = std::function<QString(const QString &key)>;
QString removeFromDeviceWarning(const TextLookup &text, qint64 channels, qint64 history, qint64 favourites,
                                qint64 groupMembers, qint64 groups, qint64 watchlist);

// How the active playlist's expiry line is coloured.
enum class ExpiryTone { secondary, amber, red };
ExpiryTone expiryToneOf(const PlaylistExpiry &expiry);

// The menu actions of a playlist's row, in order: "activate" (not for the active one), "edit",
// "remove_here", "delete".
QStringList playlistMenuActions(bool active);

// The digits of a typed PIN; everything else is dropped.
QString pinDigits(const QString &typed);

// Wrong account playlist PINs of this run by playlist: after three in a row each further try
// waits, 30 s, then 1, 5 and 15 minutes, then an hour each time, until a right one.
class PlaylistPinPacing
{
public:
    static constexpr int kFreeTries = 3;

    // The pacing of the whole run.
    static PlaylistPinPacing &forRun();

    // Milliseconds before the next try may be sent; 0 when it may go now.
    qint64 waitMs(const QString &playlistId, const Clock &clock) const;
    void recordWrong(const QString &playlistId, const Clock &clock);
    void recordRight(const QString &playlistId);

private:
    struct Record
    {
        int wrong = 0;
        qint64 untilMs = 0; // monotonic
    };
    QHash<QString, Record> m_records;
};

// What passing an account playlist's PIN gives: the digits the service accepted, none when no
// PIN was needed.
struct PinGateResult
{
    bool ok = false;
    std::optional<QString> pin;
};

// The question of an account playlist's PIN, repeated until right or cancelled.
struct PlaylistPinGate
{
    using Check = std::function<QCoro::Task<PlaylistPinAnswer>(QString playlistId, std::optional<QString> pin)>;
    // Shows the PIN dialog with an error text and, while a wait runs, the seconds left; answers
    // the typed text, none when cancelled.
    using Dialog = std::function<QCoro::Task<std::optional<QString>>(QString errorText, int waitSeconds)>;

    Check check;
    Dialog dialog;
    Clock *clock = nullptr;
    PlaylistPinPacing *pacing = nullptr;

    QCoro::Task<PinGateResult> pass(QString playlistId, LifeCheck page, std::function<void(QString)> notice) const;
};

// The playlists page: the local playlists with the active one's expiry, the account's
// playlists not used here, and the actions of a playlist's menu. Confirmations and the PIN
// dialog are asked of the view (or of whoever replaces them); an answer after the page has
// gone does nothing. UI thread only.
class PlaylistsSectionController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // Each: id, name, subtitle, active, expiry (text, empty while unknown), expiryTone (0 normal,
    // 1 amber, 2 red), actions (menu action names).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged FINAL)
    // While the list is first read the page shows its progress ring; after a failure, the
    // "Error: …" text in place of the rows.
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY rowsChanged FINAL)
    // Each: id, name, subtitle.
    Q_PROPERTY(QVariantList offHere READ offHere NOTIFY offHereChanged FINAL)
    // The heading over those rows, empty while there are none: nothing of that part shows while
    // the account's list loads, after its failure or when it is empty.
    Q_PROPERTY(QString offHereHeading READ offHereHeading NOTIFY offHereChanged FINAL)

public:
    using Confirm = std::function<QCoro::Task<bool>(QString title, QString body)>;
    using EnableHere = std::function<QCoro::Task<bool>(QString serverId, bool enabled)>;
    using Forget = std::function<QCoro::Task<void>(QString playlistId, std::optional<QString> pin)>;
    using Library = std::function<QCoro::Task<QList<ZelvonetLibraryEntry>>()>;
    using Sync = std::function<QCoro::Task<void>()>;

    explicit PlaylistsSectionController(QObject *parent = nullptr);
    ~PlaylistsSectionController() override;

    QVariantList rows() const { return m_rows; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    QVariantList offHere() const { return m_offHere; }
    QString offHereHeading() const;

    // The service and the dialogs; each left unset keeps its default.
    void setPinCheck(PlaylistPinGate::Check check) { m_gate.check = std::move(check); }
    void setPinDialog(PlaylistPinGate::Dialog dialog) { m_gate.dialog = std::move(dialog); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setEnableHere(EnableHere enable) { m_enableHere = std::move(enable); }
    void setForget(Forget forget) { m_forget = std::move(forget); }
    void setLibrary(Library library) { m_library = std::move(library); }
    void setSync(Sync sync) { m_sync = std::move(sync); }
    // The clock of the PIN waits and the expiry. Null: systemClock().
    void setClock(Clock *clock);
    void setPinPacing(PlaylistPinPacing *pacing) { m_gate.pacing = pacing; }

    QCoro::Task<void> runAction(QString playlistId, QString action);
    QCoro::Task<void> useHere(QString serverId);
    QCoro::Task<void> reloadOffHere();

    Q_INVOKABLE void act(const QString &playlistId, const QString &action);
    Q_INVOKABLE void select(const QString &playlistId);
    Q_INVOKABLE void useOnThisDevice(const QString &serverId);
    Q_INVOKABLE void answerConfirm(bool confirmed);
    Q_INVOKABLE void answerPin(const QString &typed);
    Q_INVOKABLE void cancelPin();
    // "Too many wrong PINs. Try again in {n} s."
    Q_INVOKABLE QString pinWaitText(int seconds) const;
    // The add-playlist form as a page that closes itself when done; with an id, that playlist's
    // edit, sent with the PIN the service accepted.
    Q_INVOKABLE void openForm(const QString &playlistId, const QString &accountPin);

Q_SIGNALS:
    void rowsChanged();
    void offHereChanged();
    void notice(const QString &text);
    void confirmRequested(const QString &title, const QString &body);
    void pinRequested(const QString &errorText, int waitSeconds);
    // The active playlist changed: the view pops to the first route and restarts the app.
    void restartRequested();
    // The view opens the edit form with the PIN the service accepted (empty for none).
    void editRequested(const QString &playlistId, const QString &accountPin);

private:
    struct Pending;

    void onAttached(ProviderContainer &container) override;
    void rebuild();
    void start(QCoro::Task<void> task);
    QCoro::Task<bool> confirmInView(QString title, QString body);
    QCoro::Task<std::optional<QString>> pinInView(QString errorText, int waitSeconds);
    QString nameOf(const QString &playlistId) const;

    std::unique_ptr<ViewRef> m_ref;
    QVariantList m_rows;
    bool m_loading = true;
    QString m_error;
    QVariantList m_offHere;
    // The latest reading of the account's list; an older one that answers later is dropped.
    int m_offHereReading = 0;
    PlaylistPinGate m_gate;
    Confirm m_confirm;
    EnableHere m_enableHere;
    Forget m_forget;
    Library m_library;
    Sync m_sync;
    Clock *m_clock = nullptr;
    std::shared_ptr<Pending> m_pendingConfirm;
    std::shared_ptr<Pending> m_pendingPin;
    LifeGuard m_life;
};

} // namespace zv
