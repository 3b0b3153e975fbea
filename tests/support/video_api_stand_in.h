#pragma once

#include "support/stand_in_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

namespace zv::test {

// A loopback stand-in of the video service's embed origin, IFrame API script and thumbnail
// host, for the web tests and the web bench. It serves:
// - /iframe_api: a substitute API whose YT.Player takes the real one's options and commands
//   (loadVideoById, playVideo, pauseVideo, stopVideo, seekTo, getCurrentTime, getDuration,
//   getVideoLoadedFraction, getVideoData, loadModule, unloadModule) and fires its events
//   (onReady, onStateChange, ...) with the real codes; it shows an /embed/ frame;
// - /embed/<id>: the player frame, with a link to another video (#watch), a title link
//   (#title, feature=emb_title) and a link to /elsewhere in a new window (#away);
// - /reaction/<id>: what the substitute fires after loading <id> (setReaction);
// - /vi_webp/<id>/hqdefault.webp and /vi/<id>/oardefault.jpg: generated pictures;
// - /elsewhere and /watch: plain pages, so a navigation that got through shows in the log.
// The substitute reports each command it received, each event it fired and each click the
// frame saw to /log in order, and each key-down the page or frame saw; log(), clicks() and
// keys() read them back.
class VideoApiStandIn
{
public:
    VideoApiStandIn();

    QUrl embedOrigin() const; // "http://127.0.0.1:<port>"
    QUrl apiScript() const;
    // The same API, except that it never fires onReady by itself.
    QUrl apiScriptHoldingReady() const;
    QUrl thumbnailOrigin() const;
    QUrl thumbnail(const QString &videoId) const;
    StandInServer &server() { return m_server; }

    // What the substitute logged, oldest first: {"kind": "command", "name": ..., "args": [...]}
    // or {"kind": "event", "name": "onReady", "data": ...}.
    QList<QJsonObject> log() const;
    // The commands' and events' names in order ("onReady", "loadVideoById", ...).
    QStringList logNames() const;
    // The clicks the frame saw: {"target": the element's id, "href": ...}.
    QList<QJsonObject> clicks() const;
    // The key-downs the page or the frame saw: {"frame": "page" or "embed", "key": ...}.
    QList<QJsonObject> keys() const;

    // What the substitute does after loadVideoById(videoId): each step of `steps` sets the
    // fields of its "set" (title, author, duration ...) and fires its "name" with its "data",
    // e.g. [{"name": "onStateChange", "data": 1, "set": {"title": "T", "author": "A"}}] or
    // [{"name": "onError", "data": 101}]. None by default.
    void setReaction(const QString &videoId, const QJsonArray &steps);

    // A script for the page that makes the substitute fire `event` with `data` (a JSON text).
    static QString fireScript(const QString &event, const QString &dataJson = QStringLiteral("null"));
    // A script for the page that clicks the frame's element `id`.
    static QString clickInFrameScript(const QString &id);
    // The player page asset with its texts filled in directly (not by the controller): the
    // configured embed origin and API script, a fixed set of player variables.
    static QString filledPlayerPage(const QString &playerId, const QString &nonce);

private:
    StandInServer m_server;
};

} // namespace zv::test
