#pragma once

#include <QString>

namespace zv {

// Addresses whose artwork failed every way of loading for good, for the whole process, so no
// view asks for them again. UI thread only.
inline constexpr int kDeadArtworkLimit = 500;

// True when `url` is not empty and recorded as dead.
bool isArtworkDead(const QString &url);
// Forgets every dead address (the clear-cache action, after the image caches).
void clearDeadArtworkCache();
// Records `url` as dead. A set already holding kDeadArtworkLimit addresses is emptied whole
// first, so the next dead address starts a fresh set of one.
void markArtworkDead(const QString &url);
int deadArtworkCount();

} // namespace zv
