/*
 * Keeps one process-wide flag in memory and writes changes through to the preferences store last
 * given to load, held by pointer, so that store must outlive later set calls.
 */
#include "core/shell/beta_flag.h"

#include "core/prefs/preferences_store.h"

namespace zv {

namespace {

const QString kBetaKey = QStringLiteral("beta_features");

struct Flag
{
    bool enabled = false;
    PreferencesStore *prefs = nullptr;
};

Flag &flag()
{
    static Flag f;
    return f;
}

} // namespace

bool BetaFlag::enabled()
{
    return flag().enabled;
}

void BetaFlag::load(PreferencesStore &prefs)
{
    flag().prefs = &prefs;
    flag().enabled = prefs.getBool(kBetaKey).value_or(false);
}

void BetaFlag::load()
{
    load(PreferencesStore::instance());
}

void BetaFlag::set(bool enabled)
{
    Flag &f = flag();
    // Without a change nothing is written, so set(false) right after loading an absent key leaves
    // it absent.
    if (f.enabled == enabled)
        return;
    f.enabled = enabled;
    (f.prefs ? *f.prefs : PreferencesStore::instance()).setBool(kBetaKey, enabled);
}

} // namespace zv
