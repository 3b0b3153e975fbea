#pragma once

#include <QUrl>

namespace zv {

// The public services' hosts the program talks to, each a setting: a built-in default, an
// environment variable for a run, and a setter for the rest of the process (tests point them at
// stand-ins). A value that is not an http or https URL with a host keeps the default. Safe to
// read from any thread.
//
// | host                     | default                              | environment variable   |
// |--------------------------|--------------------------------------|------------------------|
// | video embed origin       | https://www.youtube-nocookie.com     | ZV_YOUTUBE_EMBED_ORIGIN |
// | video IFrame API script  | https://www.youtube.com/iframe_api   | ZV_YOUTUBE_API_SCRIPT  |
// | video thumbnail origin   | https://i.ytimg.com                  | ZV_YOUTUBE_THUMB_ORIGIN |
namespace PublicServiceHosts {

enum class Host { youtubeEmbedOrigin, youtubeApiScript, youtubeThumbnailOrigin };

QUrl url(Host host);
// An empty URL brings the default back.
void setUrl(Host host, const QUrl &url);

inline QUrl youtubeEmbedOrigin() { return url(Host::youtubeEmbedOrigin); }
inline QUrl youtubeApiScript() { return url(Host::youtubeApiScript); }
inline QUrl youtubeThumbnailOrigin() { return url(Host::youtubeThumbnailOrigin); }

} // namespace PublicServiceHosts
} // namespace zv
