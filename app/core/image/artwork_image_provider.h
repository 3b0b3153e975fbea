#pragma once

#include "core/image/artwork_loader.h"

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

#include <optional>

namespace zv {

// The engine's name of the provider: sources read "image://artwork/…".
inline constexpr char kArtworkProviderName[] = "artwork";

// What one artwork source asks for. The try number only makes each try a new source, so the
// engine loads it afresh.
struct ArtworkImageId
{
    ArtworkRoute route = ArtworkRoute::Network;
    int width = 0;
    int attempt = 0;
    QString url;

    bool operator==(const ArtworkImageId &) const = default;
};

// "image://artwork/<net|sw>/<width>/<try>/<address in base64url>": the address is encoded so
// that the engine's own decoding of the source cannot change it.
QUrl artworkImageSource(const ArtworkImageId &id);
// The id part of such a source (what the engine hands the provider); none when malformed.
std::optional<ArtworkImageId> parseArtworkImageId(const QString &id);

// Serves artwork sources from ArtworkLoader. The engine calls it on its image reader thread;
// every request is handed to the loader on the UI thread and answered from there. When the
// engine gives a request up (its view went away or changed source) the fetch is aborted.
class ArtworkImageProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
    // Responses the engine has not deleted yet, across all engines: a test that ends with one
    // still alive leaves its load running into the next test or past the process's end.
    static int responsesAlive();
};

} // namespace zv
