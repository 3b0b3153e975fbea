#pragma once

#include "core/async/cancel_token.h"
#include "core/async/life_guard.h"
#include "core/http/http_client.h"
#include "core/reactive/container_bound_controller.h"
#include "data/sources/xtream_errors.h"
#include "state/account_library.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class PlaylistRepository;
class ProviderContainer;
class ViewRef;

// The add-or-edit form of one provider playlist: an Xtream-Codes login or an M3U link.
//
// An M3U link is downloaded once before it is saved, so a link without entries never becomes a
// playlist. The save itself runs under an overall time limit. Every run (probe, save) takes a
// number; cancel, a new run or the time limit move the number on, so a late outcome no longer
// changes the form. A save that still succeeds after that is not silent: `notice` says the
// playlist was added (or saved) after all, because its row appears in the lists anyway.
//
// Typed passwords stay in `password` only: they are never logged and never part of an error
// text. UI thread only.
class AddPlaylistController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(QString accountPin READ accountPin WRITE setAccountPin NOTIFY accountPinChanged FINAL)
    Q_PROPERTY(bool editing READ editing NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(SourceType sourceType READ sourceType NOTIFY sourceTypeChanged FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY serverUrlChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged FINAL)
    Q_PROPERTY(QString m3uUrl READ m3uUrl WRITE setM3uUrl NOTIFY m3uUrlChanged FINAL)
    Q_PROPERTY(QString epgUrl READ epgUrl WRITE setEpgUrl NOTIFY epgUrlChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    // The line is fine but expired or on hold: the form offers the free content instead.
    Q_PROPERTY(bool offerFreeContent READ offerFreeContent NOTIFY errorChanged FINAL)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged FINAL)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(QString submitLabelKey READ submitLabelKey NOTIFY submitLabelKeyChanged FINAL)

public:
    enum class SourceType { Xtream, M3u };
    Q_ENUM(SourceType)

    static constexpr std::chrono::seconds saveTimeout{120};
    // Playlists that came from the user's account carry this id prefix.
    static inline const QString accountIdPrefix = QStringLiteral("zelvonet-");

    using AccountPush = std::function<QCoro::Task<void>(PlaylistEditPush)>;

    explicit AddPlaylistController(QObject *parent = nullptr);
    ~AddPlaylistController() override;

    // The clock of the save's time limit. Null: systemClock().
    void setClock(Clock *clock);
    // Client options of the M3U download (tests trust their own CA).
    void setProbeOptions(HttpClientOptions options) { m_probeOptions = std::move(options); }
    // Where an account playlist's edit goes. Default: pushPlaylistEdit to the attached container's service.
    void setAccountPush(AccountPush push) { m_accountPush = std::move(push); }

    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString &id);
    QString accountPin() const { return m_accountPin; }
    void setAccountPin(const QString &pin);
    bool editing() const { return !m_playlistId.isEmpty(); }
    SourceType sourceType() const { return m_sourceType; }

    QString name() const { return m_name; }
    void setName(const QString &text);
    QString serverUrl() const { return m_serverUrl; }
    void setServerUrl(const QString &text);
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    QString m3uUrl() const { return m_m3uUrl; }
    void setM3uUrl(const QString &text);
    QString epgUrl() const { return m_epgUrl; }
    void setEpgUrl(const QString &text);

    bool busy() const { return m_busy; }
    // Runs started and not yet ended, cancelled ones included: a cancelled run goes on
    // quietly until its request comes back. For tests.
    int runsUnderWay() const { return m_runsUnderWay; }
    QString errorText() const;
    bool hasError() const { return m_error.has_value(); }
    std::optional<XtreamErrorKind> errorKind() const;
    bool offerFreeContent() const;
    QString notice() const;
    QString titleKey() const;
    QString submitLabelKey() const;

    // The validator of every required field: "" when the trimmed text is not empty.
    Q_INVOKABLE QString requiredError(const QString &text) const;
    // Both chips do nothing while busy.
    Q_INVOKABLE void pickType(zv::AddPlaylistController::SourceType type);
    // Checks the required fields of the chosen source and starts the probe and the save; false
    // when a required field is empty (nothing starts then) or a run is already going.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void cancel();
    // The way out of an expired or suspended line: the free content, and the form is done.
    Q_INVOKABLE void exploreFree();
    Q_INVOKABLE void dismissNotice();

Q_SIGNALS:
    void playlistIdChanged();
    void accountPinChanged();
    void sourceTypeChanged();
    void nameChanged();
    void serverUrlChanged();
    void usernameChanged();
    void passwordChanged();
    void m3uUrlChanged();
    void epgUrlChanged();
    void busyChanged();
    void errorChanged();
    void noticeChanged();
    void submitLabelKeyChanged();
    // Once, after a successful save (or the way out to the free content).
    void done();
    // A run ended without leaving the form: the view gives the focus back to the submit button.
    void busyEnded();

private:
    struct Error
    {
        std::optional<XtreamErrorKind> kind;
        // A translation key, or a finished text when `raw`.
        QString text;
        bool raw = false;
    };
    struct SaveInput;
    struct Run;

    void onAttached(ProviderContainer &container) override;
    QCoro::Task<void> runSubmit(SaveInput input);
    QCoro::Task<void> prefill(QString id);
    static QCoro::Task<void> watchTimeout(QPointer<AddPlaylistController> self, std::shared_ptr<Run> run, Clock *clock);
    void saveFinished(const std::shared_ptr<Run> &run, std::exception_ptr failure);
    void saveTimedOut(const std::shared_ptr<Run> &run);
    bool isCurrent(const std::shared_ptr<Run> &run) const;

    void startPrefill();
    void setBusy(bool busy);
    void endBusy();
    void setError(std::optional<Error> error);
    void showFailure(std::exception_ptr failure, const QString &context);
    Error friendly(const XtreamException &error) const;
    void setNotice(const QString &key);
    void finish();
    QString text(const QString &key) const;
    static bool setText(QString &field, const QString &text);

    std::unique_ptr<ViewRef> m_ref;
    Clock *m_clock = nullptr;
    HttpClientOptions m_probeOptions;
    AccountPush m_accountPush;

    QString m_playlistId;
    QString m_accountPin;
    SourceType m_sourceType = SourceType::Xtream;
    QString m_name;
    QString m_serverUrl;
    QString m_username;
    QString m_password;
    QString m_m3uUrl;
    QString m_epgUrl;
    std::optional<QString> m_storedM3uUrl;
    bool m_prefilled = false;

    bool m_busy = false;
    std::optional<Error> m_error;
    QString m_noticeKey;
    int m_runCounter = 0;
    int m_runsUnderWay = 0;
    // The run whose save is in flight; cancelled by cancel() and the time limit.
    std::shared_ptr<Run> m_saveRun;
    bool m_done = false;
    LifeGuard m_life;
};

} // namespace zv
