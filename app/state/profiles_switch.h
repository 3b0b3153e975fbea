#pragma once

#include "data/database/db_rows.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

class ProfileRepository;

// The profile every start opens on, from the profiles oldest first: "default" unless it is a
// kid profile, else the oldest grown-up profile, else "default", else the oldest of all.
// None for no profiles.
std::optional<Profile> mainProfileOf(const QList<Profile> &profiles);

// Makes the main profile current. Answers its id when that changed the current profile, none
// when it was already current or there are no profiles. Database errors are passed on.
QCoro::Task<std::optional<QString>> ensureMainProfileActive(ProfileRepository &profiles);

} // namespace zv
