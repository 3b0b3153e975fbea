/*
 * Keeps the name in one process-wide observable and writes accepted changes through to the
 * preferences store. load fills the observable and remembers the store that set writes to.
 */
#include "core/shell/my_device_name.h"

#include "core/prefs/preferences_store.h"

namespace zv {

namespace {

const QString kDeviceNameKey = QStringLiteral("my_device_name");

PreferencesStore *&store()
{
    static PreferencesStore *prefs = nullptr;
    return prefs;
}

} // namespace

Observable<QString> &MyDeviceName::listenable()
{
    static Observable<QString> name{QString()};
    return name;
}

QString MyDeviceName::value()
{
    return listenable().value();
}

void MyDeviceName::load(PreferencesStore &prefs)
{
    store() = &prefs;
    listenable().setValue(prefs.getString(kDeviceNameKey).value_or(QString()));
}

void MyDeviceName::load()
{
    load(PreferencesStore::instance());
}

void MyDeviceName::set(const QString &name, Empty empty)
{
    const QString trimmed = name.trimmed();
    // Compared after trimming: with "TV" held, " TV " neither notifies nor writes, and a blank
    // name does the same under Keep.
    if (trimmed == value() || (trimmed.isEmpty() && empty != Empty::Allow))
        return;
    listenable().setValue(trimmed);
    (store() ? *store() : PreferencesStore::instance()).setString(kDeviceNameKey, trimmed);
}

} // namespace zv
