#pragma once

#include "data/database/app_database.h"

namespace zv {

// The playback switches of the settings row, for the settings screens and the player.
class SettingsRepository
{
public:
    explicit SettingsRepository(AppDatabase &db) : m_db(db) {}

    QCoro::Task<AppSetting> get() { return m_db.getSettings(); }
    QueryStream<std::optional<AppSetting>> watch() { return m_db.watchSettings(); }
    QCoro::Task<void> setShowStreamStats(bool on) { return m_db.updateSettings({.showStreamStats = on}); }
    QCoro::Task<void> setSubtitlesEnabled(bool on) { return m_db.updateSettings({.subtitlesEnabled = on}); }

private:
    AppDatabase &m_db;
};

} // namespace zv
