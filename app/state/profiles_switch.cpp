/*
 * Chooses the main profile from a list by a fixed order of preference, and makes it current in the
 * repository only when another profile, or none, is current.
 */
#include "state/profiles_switch.h"

#include "data/repositories/profile_repository.h"

#include <algorithm>

namespace zv {
namespace {

const QString kDefaultId = QStringLiteral("default");

// The first of the oldest that pass `keep`; ties keep list order.
template<typename Keep>
const Profile *oldest(const QList<Profile> &profiles, Keep keep)
{
    // The result points into `profiles`, so the list must outlive it. It is null when nothing
    // passes `keep`.
    const Profile *best = nullptr;
    for (const auto &p : profiles)
        if (keep(p) && (!best || p.createdAt < best->createdAt))
            best = &p;
    return best;
}

} // namespace

std::optional<Profile> mainProfileOf(const QList<Profile> &profiles)
{
    if (profiles.isEmpty())
        return std::nullopt;
    const auto byDefault = std::find_if(profiles.cbegin(), profiles.cend(), [](const Profile &p) { return p.id == kDefaultId; });
    if (byDefault != profiles.cend() && !byDefault->isKid)
        return *byDefault;
    if (const Profile *grownUp = oldest(profiles, [](const Profile &p) { return !p.isKid; }))
        return *grownUp;
    if (byDefault != profiles.cend())
        return *byDefault;
    // Reached only when all are kid profiles and none is "default". The list is not empty here, so
    // the pointer is not null.
    return *oldest(profiles, [](const Profile &) { return true; });
}

QCoro::Task<std::optional<QString>> ensureMainProfileActive(ProfileRepository &profiles)
{
    auto listing = profiles.list();
    const QList<Profile> all = co_await std::move(listing);
    const auto main = mainProfileOf(all);
    if (!main)
        co_return std::optional<QString>();
    auto reading = profiles.current();
    const auto current = co_await std::move(reading);
    // Skips the write when nothing would change; a missing current profile counts as a change.
    if (current && current->id == main->id)
        co_return std::optional<QString>();
    auto switching = profiles.setCurrent(main->id);
    co_await std::move(switching);
    co_return std::optional<QString>(main->id);
}

} // namespace zv
