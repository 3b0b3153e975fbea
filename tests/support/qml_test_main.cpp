// Entry of the Qt Quick Test program: registers the ZelvoView module before any test file loads.

#include "core/app_library.h"
#include "core/prefs/preferences_store.h"
#include "support/cast_nav_probe.h"
#include "support/catalog_grid_probe.h"
#include "support/linked_devices_scene.h"
#include "support/multi_view_scene.h"
#include "support/qml_test_clock.h"
#include "support/reactive_test_holders.h"
#include "support/recording_bar_scene.h"
#include "support/recordings_screen_scene.h"
#include "support/schedule_sheet_probe.h"
#include "support/second_channel_probe.h"
#include "support/shared_channel_scene.h"
#include "support/shell_banners_scene.h"

#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        // A home of its own: runs side by side would otherwise share one database and one set
        // of preferences, and a run would start from what the last one left.
        if (m_home.isValid())
            qputenv("HOME", QFile::encodeName(m_home.path()));
        QStandardPaths::setTestModeEnabled(true);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Each file gets its own engine. The objects the last file's last test made are only
        // queued for deletion when that file ends; left until the next file's first event loop,
        // an animation still running on them would tick once on objects whose engine is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        zv::prepareEngine(*engine);
        zv::test::installReactiveTestHolders(*engine);
        zv::test::QmlTestClock::registerType();
        zv::test::registerCastNavProbe();
        zv::test::registerCatalogGridProbe();
        zv::test::registerLinkedDevicesScene();
        zv::test::registerRecordingBarScene();
        zv::test::registerRecordingsScreenScene();
        zv::test::registerScheduleSheetProbe();
        zv::test::registerMultiViewScene();
        zv::test::registerSecondChannelProbe();
        zv::test::registerSharedChannelScene();
        zv::test::registerShellBannersScene();
    }
    // The store writes a moment after a change and the program ends without its quit signal:
    // a language a test set and then cleared would otherwise stay chosen for the next run.
    void cleanupTestCase() { zv::PreferencesStore::instance().flush(); }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(zelvoview_qml, Setup)

#include "qml_test_main.moc"
