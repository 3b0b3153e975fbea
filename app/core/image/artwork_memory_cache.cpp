/*
 * Pairs a hash of decoded pictures with a queue of their keys in first-insert order, so that
 * insert() can keep a running byte total and evict() can drop from the front of the queue until
 * both budgets hold.
 */
#include "core/image/artwork_memory_cache.h"

namespace zv {

QString artworkCacheKey(const QString &url, int width)
{
    return url + QLatin1Char('#') + QString::number(width);
}

ArtworkMemoryCache::ArtworkMemoryCache(int maxImages, qint64 maxBytes) : m_maxImages(maxImages), m_maxBytes(maxBytes)
{
}

std::optional<ArtworkCacheEntry> ArtworkMemoryCache::find(const QString &key) const
{
    const auto it = m_images.constFind(key);
    if (it == m_images.cend())
        return std::nullopt;
    return *it;
}

void ArtworkMemoryCache::insert(const QString &key, const ArtworkCacheEntry &entry)
{
    if (entry.image.isNull() || entry.image.sizeInBytes() > m_maxBytes)
        return;
    auto it = m_images.find(key);
    if (it != m_images.end()) {
        // The old picture's bytes leave the total before the new one's are added below. The key is
        // not queued again: a second copy could later evict a re-added picture before its turn.
        m_bytes -= it->image.sizeInBytes();
        *it = entry;
    } else {
        m_images.insert(key, entry);
        m_order.push_back(key);
    }
    m_bytes += entry.image.sizeInBytes();
    evict();
}

void ArtworkMemoryCache::clear()
{
    m_images.clear();
    m_order.clear();
    m_bytes = 0;
}

void ArtworkMemoryCache::evict()
{
    // With a limit of 120, the 121st new key pushes out one picture. A key refreshed with a larger
    // picture keeps its place, so it can itself be at the front and go first.
    while (!m_order.empty() && (int(m_images.size()) > m_maxImages || m_bytes > m_maxBytes)) {
        const auto it = m_images.find(m_order.front());
        m_order.pop_front();
        if (it == m_images.end())
            continue;
        m_bytes -= it->image.sizeInBytes();
        m_images.erase(it);
    }
}

} // namespace zv
