#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace zv {

class AppDatabase;

// Answers the id of the current profile: the settings row's current_profile_id, or
// "default" when it is NULL. A failed read fails the call.
using ProfileResolver = std::function<QCoro::Task<QString>()>;

// Reads the settings row on every call (favourites and media groups).
ProfileResolver liveProfileResolver(AppDatabase &db);
// Reads the settings row on the first call only and answers that id for the life of the
// resolver (watch history).
ProfileResolver cachingProfileResolver(AppDatabase &db);

} // namespace zv
