#pragma once

#include "core/async/clock.h"
#include "core/reactive/holder_engine.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/secure_store.h"
#include "support/record_now_rig.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zv {
class ProviderContainer;
class ReadyLatch;
class RecordingService;
} // namespace zv

namespace zv::test {

class MemoryRecorder;

// A recordings world for the recordings screen: a container over a real recorder and library on
// a temporary folder, a fake clock held at the wall time of its making, the disk's free bytes as
// `rig.space` says, and the in-memory recorder for bookings and record-nows. Snack bars are noted in
// `snacks`. UI thread.
struct RecordingsScreenWorld
{
    // `more`: overrides on top of the world's own.
    explicit RecordingsScreenWorld(qint64 freeBytes, std::vector<Override> more = {});
    ~RecordingsScreenWorld();
    RecordingsScreenWorld(const RecordingsScreenWorld &) = delete;
    RecordingsScreenWorld &operator=(const RecordingsScreenWorld &) = delete;

    // A recording file of `bytes`, last written `ageMs` before the clock's now; its path.
    QString addFile(const QString &name, qint64 ageMs, int bytes = 188);
    // `count` files "Show 0_2026-03-01_2100.ts" … of 1 KiB, a minute apart, newest first.
    void addFiles(int count);
    // A running record-now started `secondsAgo` before now, writing `path` when given.
    void addActive(qint64 id, const QString &title, qint64 secondsAgo, const QString &path = {});

    QTemporaryDir home;
    FakeClock clock{QDateTime::currentMSecsSinceEpoch()};
    PreferencesStore prefs;
    SecureStore secure;
    QString folder;
    // The real recorder and its schedule service; `rig.space` is the disk's free space.
    RecordNowRig rig;
    std::shared_ptr<RecordingService> library;
    std::shared_ptr<MemoryRecorder> bookings;
    // Open unless a test holds the kept set back.
    std::shared_ptr<ReadyLatch> keptGate;
    QStringList snacks;
    std::unique_ptr<ProviderContainer> container;
};

// Registers the QML singleton RecordingsScene (module ZelvoViewTest): each setUp gives the
// engine a RecordingsScreenWorld's container; the screens made after it use it.
void registerRecordingsScreenScene();

} // namespace zv::test
