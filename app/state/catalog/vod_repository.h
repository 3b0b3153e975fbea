#pragma once

#include "core/reactive/provider.h"
#include "core/text/high_res_rules.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace zv {

class ContentRepository;

// The catalogue of the VOD scope's playlist as it stands: none while it is still being built,
// and none for the scope of all playlists. The catalogue holders and the statistics read it.
extern const Provider<std::shared_ptr<ContentRepository>> vodRepoProvider;
// The category lists' repository: the VOD one, else the active playlist's while that is ready.
extern const Provider<std::shared_ptr<ContentRepository>> vodRepoForCategoriesProvider;
// The memory tier the catalogue's caps and counts follow. The desktop never reads its memory
// size; tests put `low` here.
extern const Provider<MemoryTier> catalogueMemoryTierProvider;
// A title's repository: its own playlist's once built when it names one, else the VOD one.
QCoro::Task<std::shared_ptr<ContentRepository>> vodRepoForTitle(Ref &ref, QString playlistId);

} // namespace zv
