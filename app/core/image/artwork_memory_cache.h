#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <deque>
#include <optional>

namespace zv {

// The key of a decoded picture: its address, "#", and the width it was decoded to, so one
// address at two widths is two entries.
QString artworkCacheKey(const QString &url, int width);

struct ArtworkCacheEntry
{
    QImage image;
    // The picture's own size before it was shrunk.
    QSize sourceSize;
};

// Decoded pictures by key (the caller's handle on a picture shares its pixels, so an evicted
// picture still shown stays alive until its last view lets go), oldest out once it holds more than `maxImages` or more than
// `maxBytes` of pixels. A lookup does not make an entry younger. UI thread only.
class ArtworkMemoryCache
{
public:
    static constexpr int kDefaultMaxImages = 120;
    static constexpr qint64 kDefaultMaxBytes = 64LL * 1024 * 1024;

    explicit ArtworkMemoryCache(int maxImages = kDefaultMaxImages, qint64 maxBytes = kDefaultMaxBytes);

    std::optional<ArtworkCacheEntry> find(const QString &key) const;
    // A picture larger than the whole budget is not kept. A key already held keeps its age.
    void insert(const QString &key, const ArtworkCacheEntry &entry);
    void clear();

    int size() const { return int(m_images.size()); }
    qint64 bytes() const { return m_bytes; }
    bool contains(const QString &key) const { return m_images.contains(key); }

private:
    void evict();

    int m_maxImages;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    QHash<QString, ArtworkCacheEntry> m_images;
    std::deque<QString> m_order;
};

} // namespace zv
