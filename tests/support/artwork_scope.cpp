/*
 * Gives the shared artwork loader a temporary cache folder and empty caches, and undoes this on
 * destruction.
 */
#include "support/artwork_scope.h"

#include "core/image/artwork_loader.h"
#include "core/image/dead_artwork.h"
#include "widgets/artwork_controller.h"

namespace zv::test {

ArtworkScope::ArtworkScope(Clock *clock)
{
    ArtworkLoader &loader = ArtworkLoader::instance();
    m_previousDir = loader.diskCacheDirectory();
    // Set before clearCaches(), so that whatever it removes from disk lies in the temporary
    // folder.
    loader.setDiskCacheDirectory(m_cacheDir.path());
    loader.clearCaches();
    clearDeadArtworkCache();
    ArtworkController::setArtworkClock(clock);
}

ArtworkScope::~ArtworkScope()
{
    ArtworkController::setArtworkClock(nullptr);
    clearDeadArtworkCache();
    ArtworkLoader &loader = ArtworkLoader::instance();
    loader.memoryCache().clear();
    loader.setDiskCacheDirectory(m_previousDir);
}

} // namespace zv::test
