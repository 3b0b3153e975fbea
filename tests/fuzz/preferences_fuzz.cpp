// The preferences file as an older version wrote it or as the disk damaged it.
#include "fuzz_support.h"

#include "core/prefs/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Writes the input as a preferences file, loads it, calls the typed getters on every key whatever
// its value's type, then sets one more key and flushes. A second store on the same path has to
// hold that key and all those listed before.
ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile::remove(path + QStringLiteral(".corrupt"));
    {
        // The block closes the file, and so writes out its buffer, before the store reads the
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QStringList keys;
    {
        zv::PreferencesStore store(path);
        keys = store.keys();
        for (const QString &key : keys) {
            (void)store.getBool(key);
            (void)store.getInt(key);
            (void)store.getDouble(key);
            (void)store.getString(key);
            (void)store.getStringList(key);
        }
        // A write after a damaged load starts a readable file.
        store.setString(QStringLiteral("fuzz.mark"), QStringLiteral("written"));
        store.flush();
    }
    // The first store is gone by now, so these values come from a fresh load.
    zv::PreferencesStore again(path);
    zv::fuzz::require(again.getString(QStringLiteral("fuzz.mark")) == QStringLiteral("written"), "a write reads back");
    for (const QString &key : keys)
        zv::fuzz::require(again.contains(key), "what was read is written back");
    QFile::remove(path);
    return 0;
}
