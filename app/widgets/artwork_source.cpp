/*
 * Trims an address, filters it and packs it with a decode width clamped to zero or more into a
 * network-route source for the artwork image provider.
 */
#include "widgets/artwork_source.h"

#include "core/image/artwork_image_provider.h"
#include "core/image/dead_artwork.h"

namespace zv {

QUrl ArtworkSource::forUrl(const QString &url, int decodeWidth)
{
    const QString address = url.trimmed();
    if (!isFetchableArtworkUrl(address) || isArtworkDead(address))
        return {};
    return artworkImageSource({ArtworkRoute::Network, std::max(0, decodeWidth), 0, address});
}

} // namespace zv
