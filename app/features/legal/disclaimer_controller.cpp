/*
 * Loads the stored acknowledgement once at construction and answers from memory afterwards.
 */
#include "features/legal/disclaimer_controller.h"

#include "core/prefs/preferences_store.h"

namespace zv {

DisclaimerController::DisclaimerController(QObject *parent)
    : DisclaimerController(PreferencesStore::instance(), parent)
{
}

DisclaimerController::DisclaimerController(PreferencesStore &prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_seen(prefs.getBool(kSeenKey).value_or(false))
{
}

void DisclaimerController::acknowledge()
{
    if (!m_seen) {
        m_seen = true;
        Q_EMIT seenChanged();
    }
    // Written even when already seen, so a repeated call gives the write another chance.
    m_prefs.setBool(kSeenKey, true);
}

} // namespace zv
