#pragma once

#include "core/reactive/observable.h"

#include <QString>

namespace zv {

class PreferencesStore;

// The name the user gave this device ("my_device_name"), shown to linked devices. The heartbeat
// answer and an account rename set it without clearing it; the settings rename may clear it.
// UI thread only.
class MyDeviceName
{
public:
    enum class Empty { Keep, Allow };

    MyDeviceName() = delete;

    static Observable<QString> &listenable();
    static QString value();

    // Absent or not a text: "". Later writes go to the same store.
    static void load(PreferencesStore &prefs);
    static void load();
    // Trims the name; an empty result replaces the name only with Empty::Allow.
    static void set(const QString &name, Empty empty = Empty::Keep);
};

} // namespace zv
