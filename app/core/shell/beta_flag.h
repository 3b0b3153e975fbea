#pragma once

namespace zv {

class PreferencesStore;

// Whether beta features show ("beta_features"). Loaded before the first frame; the maker's
// service switches it through the heartbeat answer. UI thread only.
class BetaFlag
{
public:
    BetaFlag() = delete;

    static bool enabled();
    // Absent or not a bool: false. Later writes go to the same store.
    static void load(PreferencesStore &prefs);
    static void load();
    static void set(bool enabled);
};

} // namespace zv
