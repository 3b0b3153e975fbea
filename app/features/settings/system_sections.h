#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class ProviderContainer;
class ViewRef;

// Opens an address in the desktop's own application; false when that failed. Tests put their
// own, so no browser starts.
using ExternalUrlOpener = std::function<bool(const QUrl &url)>;
extern const Provider<ExternalUrlOpener> externalUrlOpenerProvider;

// How deleting the user's data ended.
enum class DataDeletion { Failed, Deleted, DeletedPartly };

// Deletes this device's data on the maker's service and, once it confirmed, every local
// playlist and the cached content. Nothing local goes unless the service confirmed; after that
// every step is tried, and a step that failed makes it DeletedPartly.
QCoro::Task<DataDeletion> deleteMyData(ProviderContainer &container);

// The libraries the program is linked with: maps of name, version and licence.
QVariantList linkedLibraries();

// The About page: version, device id, the update check, the maker's pages and Delete my data.
class AboutSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version CONSTANT FINAL)
    Q_PROPERTY(QString deviceIdText READ deviceIdText NOTIFY deviceIdChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QVariantList libraries READ libraries CONSTANT FINAL)

public:
    explicit AboutSectionState(QObject *parent = nullptr);
    ~AboutSectionState() override;

    static QString version();
    QString deviceIdText() const { return m_deviceIdText; }
    bool busy() const { return m_busy; }
    static QVariantList libraries() { return linkedLibraries(); }

    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void deleteMyData();

    QCoro::Task<void> checkForUpdatesTask();
    QCoro::Task<void> deleteMyDataTask();

Q_SIGNALS:
    void notice(const QString &text);
    void deviceIdChanged();
    void busyChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void openUrl(const QUrl &url);
    void setBusy(bool busy);

    std::unique_ptr<ViewRef> m_ref;
    QString m_deviceIdText;
    bool m_busy = false;
    LifeGuard m_life;
};

// The Advanced page: the update check, how often lists refresh and the ways to start over.
class AdvancedSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionText READ versionText NOTIFY refreshChanged FINAL)
    Q_PROPERTY(int catalogRefresh READ catalogRefresh NOTIFY refreshChanged FINAL)
    Q_PROPERTY(QString refreshSubtitle READ refreshSubtitle NOTIFY refreshChanged FINAL)
    Q_PROPERTY(QStringList refreshLabels READ refreshLabels NOTIFY refreshChanged FINAL)

public:
    explicit AdvancedSectionState(QObject *parent = nullptr);
    ~AdvancedSectionState() override;

    QString versionText() const;
    int catalogRefresh() const { return m_refresh; }
    QString refreshSubtitle() const;
    QStringList refreshLabels() const;

    Q_INVOKABLE void checkForUpdates();
    // Keeps the chosen interval (0 auto … 3 weekly); the current one is not stored again.
    Q_INVOKABLE void setCatalogRefresh(int index);
    Q_INVOKABLE void clearCache();
    Q_INVOKABLE void forceResync();
    Q_INVOKABLE void resetApp();

    QCoro::Task<void> clearCacheTask();
    QCoro::Task<void> forceResyncTask();
    QCoro::Task<void> resetAppTask();

Q_SIGNALS:
    void notice(const QString &text);
    void refreshChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::unique_ptr<ViewRef> m_ref;
    int m_refresh = 1;
    LifeGuard m_life;
};

} // namespace zv
