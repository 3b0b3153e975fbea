/*
 * Serves a local replacement for the IFrame player API and reads back what a page did with it. The
 * constructor registers the routes; a page then loads the script, which builds a player around an
 * /embed/ frame and posts its commands, events, clicks and keys to paths under /log/. The requests
 * recorded by the server are the one store of that traffic, so log(), clicks() and keys() parse it
 * afresh on each call. The script fetches the steps given to setReaction() after each
 * loadVideoById, so they must be set before the page loads that id.
 */
#include "support/video_api_stand_in.h"

#include "support/image_host.h"

#include "core/http/public_service_hosts.h"

#include <QFile>
#include <QJsonDocument>

namespace zv::test {
namespace {

// Posts one log entry at a time, so the stand-in records them in the order they happened.
constexpr auto kLogClient = R"JS(
var standInLog = (function () {
  var chain = Promise.resolve();
  return function (path, entry) {
    var body = JSON.stringify(entry);
    chain = chain.then(function () {
      return fetch(path, { method: 'POST', body: body, headers: { 'Content-Type': 'application/json' } });
    }).catch(function () {});
  };
})();
)JS";

// After a load, fetches the stand-in's reaction to that id (a list of {name, data, set}) and
// fires it in order, each after setting the fields of `set` (title, author, duration ...).
constexpr auto kReactionClient = R"JS(
var standInReact = function (player, id) {
  fetch('/reaction/' + encodeURIComponent(id)).then(function (reply) { return reply.json(); })
    .then(function (steps) {
      steps.forEach(function (step) {
        if (step.set) Object.assign(player.state, step.set);
        if (step.name) player.fire(step.name, step.data === undefined ? null : step.data);
      });
    }).catch(function () {});
};
)JS";

// Relies on standInLog and standInReact from the two scripts above. command() logs a call before
// running its body, so the command's entry is queued ahead of the events it leads to.
// YT.standIn.player is the player constructed last: with several on a page, fire() and set() reach
// the newest, and set() needs one to exist. onYouTubeIframeAPIReady is called at the very end,
// when YT.Player is in place, and only if the page defined it before this script ran.
constexpr auto kApiScript = R"JS(
(function () {
  var YT = window.YT = window.YT || {};
  YT.PlayerState = { UNSTARTED: -1, ENDED: 0, PLAYING: 1, PAUSED: 2, BUFFERING: 3, CUED: 5 };

  function Player(elementId, options) {
    var self = this;
    options = options || {};
    this.options = options;
    this.events = options.events || {};
    this.state = { videoId: options.videoId || '', currentTime: 0, duration: 0, loadedFraction: 0,
                   author: '', title: '' };
    var query = Object.keys(options.playerVars || {}).map(function (key) {
      return encodeURIComponent(key) + '=' + encodeURIComponent(options.playerVars[key]);
    }).join('&');
    var frame = document.createElement('iframe');
    frame.id = elementId;
    frame.src = (options.host || '') + '/embed/' + encodeURIComponent(this.state.videoId) + '?' + query;
    frame.setAttribute('allow', 'autoplay');
    var old = document.getElementById(elementId);
    old.parentNode.replaceChild(frame, old);
    this.frame = frame;
    // The held variant leaves onReady to the test (fireScript), so it can post before it.
    if (!window.standInHoldsReady)
      frame.addEventListener('load', function () { self.fire('onReady', null); }, { once: true });
    YT.standIn.player = this;
  }

  Player.prototype.fire = function (name, data) {
    standInLog('/log/event', { kind: 'event', name: name, data: data });
    var handler = this.events[name];
    if (handler) handler({ target: this, data: data });
  };

  function command(name, body) {
    Player.prototype[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      standInLog('/log/command', { kind: 'command', name: name, args: args });
      return body ? body.apply(this, args) : undefined;
    };
  }
  command('loadVideoById', function (request) {
    this.state.videoId = typeof request === 'object' ? request.videoId : request;
    this.state.currentTime = (typeof request === 'object' && request.startSeconds) || 0;
    standInReact(this, this.state.videoId);
  });
  command('playVideo');
  command('pauseVideo');
  command('stopVideo');
  command('seekTo', function (seconds) { this.state.currentTime = seconds; });
  command('loadModule');
  command('unloadModule');
  // Queries answer at once and are not logged: the page asks for the position ten times a second.
  Player.prototype.getCurrentTime = function () { return this.state.currentTime; };
  Player.prototype.getDuration = function () { return this.state.duration; };
  Player.prototype.getVideoLoadedFraction = function () { return this.state.loadedFraction; };
  Player.prototype.getVideoData = function () {
    return { video_id: this.state.videoId, author: this.state.author, title: this.state.title };
  };

  YT.Player = Player;
  YT.standIn = {
    player: null,
    fire: function (name, data) { if (this.player) this.player.fire(name, data); },
    set: function (fields) { Object.assign(this.player.state, fields); }
  };
  document.addEventListener('keydown', function (event) {
    standInLog('/log/key', { frame: 'page', key: event.key });
  }, true);
  if (typeof window.onYouTubeIframeAPIReady === 'function') window.onYouTubeIframeAPIReady();
})();
)JS";

// Takes the log client as %1, the video id as %2 and the origin of the outside link as %3. The
// other percent signs survive arg() because no digit follows them; keep it so when editing the
// styles. The listeners run in the capture phase, so a click or key is logged before a handler
// further down can stop it. A click inside a link reports the link's id; one on the bare body
// reports "BODY" and an empty href.
constexpr auto kEmbedPage = R"HTML(<!DOCTYPE html>
<html style="height:100%"><head><meta charset="utf-8"><script>%1</script></head>
<body style="margin:0;height:100%;background:#123">
<a id="watch" href="/watch?v=nextVideo01" style="display:block;height:30%">next video</a>
<a id="title" href="/watch?v=%2&feature=emb_title" style="display:block;height:30%">title</a>
<a id="away" href="%3/elsewhere" target="_blank" style="display:block;height:30%">away</a>
<script>
document.addEventListener('click', function (event) {
  var link = event.target.closest('a');
  standInLog('/log/click', { target: link ? link.id : event.target.tagName, href: link ? link.href : '' });
}, true);
document.addEventListener('keydown', function (event) {
  standInLog('/log/key', { frame: 'embed', key: event.key });
}, true);
</script>
</body></html>
)HTML";

// Keeps one entry per recorded request: a body that is not a JSON object becomes an empty object
// instead of being dropped.
QList<QJsonObject> bodiesTo(const StandInServer &server, const QString &path)
{
    QList<QJsonObject> out;
    for (const auto &request : server.requestsTo(path))
        out.append(QJsonDocument::fromJson(request.body).object());
    return out;
}

} // namespace

VideoApiStandIn::VideoApiStandIn()
{
    const QByteArray js = "application/javascript; charset=utf-8";
    const QByteArray html = "text/html; charset=utf-8";
    // The helpers come first because they are variables assigned when the script runs, and the API
    // script may call the page's ready function, which can already issue commands, before it ends.
    m_server.route("GET", QStringLiteral("/iframe_api"),
                   StandInReply::text(QByteArray(kLogClient) + kReactionClient + kApiScript, js));
    // The flag goes ahead of the API script so that it is set on window by the time the first
    // Player is constructed and looks at it.
    m_server.route("GET", QStringLiteral("/iframe_api_held"),
                   StandInReply::text("var standInHoldsReady = true;" + QByteArray(kLogClient) + kReactionClient + kApiScript, js));
    // The default for ids without a reaction: an empty list makes standInReact run no steps.
    m_server.route("GET", QStringLiteral("/reaction/"), StandInReply::text("[]", "application/json"),
                   StandInServer::PathMatch::Prefix);
    const QString origin = embedOrigin().toString();
    // The origin is captured by value, since the handler runs long after the constructor's locals
    // are gone.
    m_server.route("GET", QStringLiteral("/embed/"), [origin, html](const StandInRequest &request) {
        const QString id = request.path.mid(QStringLiteral("/embed/").size());
        // One arg() call with three values fills the places in a single pass, so a percent sign
        // and digit inside the video id is not taken for another place.
        return StandInReply::text(QString::fromUtf8(kEmbedPage).arg(QString::fromUtf8(kLogClient), id, origin).toUtf8(), html);
    }, StandInServer::PathMatch::Prefix);
    m_server.route("GET", QStringLiteral("/vi_webp/"), [](const StandInRequest &request) {
        // The path's hash goes in as the last argument, so repeated requests for one thumbnail
        // pass the same value while different ids normally pass different ones.
        return ImageHost::imageReply(generatedImageBytes(ImageFormat::Webp, QSize(480, 360), qHash(request.path)),
                                     ImageFormat::Webp);
    }, StandInServer::PathMatch::Prefix);
    // The tall stills of the trending shorts.
    m_server.route("GET", QStringLiteral("/vi/"), [](const StandInRequest &request) {
        return ImageHost::imageReply(generatedImageBytes(ImageFormat::Jpeg, QSize(360, 640), qHash(request.path)),
                                     ImageFormat::Jpeg);
    }, StandInServer::PathMatch::Prefix);
    const auto plain = StandInReply::text("<!DOCTYPE html><p>elsewhere</p>", html);
    m_server.route("GET", QStringLiteral("/elsewhere"), plain);
    m_server.route("GET", QStringLiteral("/watch"), plain);
    // One prefix route takes commands, events, clicks and keys alike. The answer carries no body,
    // but it must come: the log client sends its next entry only after the previous post has
    // settled.
    m_server.route("POST", QStringLiteral("/log/"), StandInReply::withStatus(204), StandInServer::PathMatch::Prefix);
}

QUrl VideoApiStandIn::embedOrigin() const
{
    // Removing the path also drops the final slash. The embed page depends on that, as it appends
    // "/elsewhere" straight after the origin.
    return QUrl(m_server.url(QStringLiteral("/")).toString(QUrl::RemovePath));
}

QUrl VideoApiStandIn::apiScript() const
{
    return m_server.url(QStringLiteral("/iframe_api"));
}

QUrl VideoApiStandIn::apiScriptHoldingReady() const
{
    return m_server.url(QStringLiteral("/iframe_api_held"));
}

QUrl VideoApiStandIn::thumbnailOrigin() const
{
    return embedOrigin();
}

QUrl VideoApiStandIn::thumbnail(const QString &videoId) const
{
    return m_server.url(QStringLiteral("/vi_webp/%1/hqdefault.webp").arg(videoId));
}

QList<QJsonObject> VideoApiStandIn::log() const
{
    QList<QJsonObject> out;
    for (const auto &request : m_server.requests()) {
        // Both paths are filtered in one walk so that commands and events keep their order
        // relative to each other; two calls of bodiesTo() would separate them.
        if (request.method == "POST" && (request.path == u"/log/command" || request.path == u"/log/event"))
            out.append(QJsonDocument::fromJson(request.body).object());
    }
    return out;
}

QStringList VideoApiStandIn::logNames() const
{
    QStringList names;
    // Each entry gives one name, so positions here match those in log().
    for (const auto &entry : log())
        names.append(entry.value(QStringLiteral("name")).toString());
    return names;
}

QList<QJsonObject> VideoApiStandIn::clicks() const
{
    return bodiesTo(m_server, QStringLiteral("/log/click"));
}

QList<QJsonObject> VideoApiStandIn::keys() const
{
    return bodiesTo(m_server, QStringLiteral("/log/key"));
}

void VideoApiStandIn::setReaction(const QString &videoId, const QJsonArray &steps)
{
    // The route added last wins, so a second reaction to an id replaces the first.
    m_server.route("GET", QStringLiteral("/reaction/%1").arg(videoId),
                   StandInReply::text(QJsonDocument(steps).toJson(QJsonDocument::Compact), "application/json"));
}

// The event name lands between single quotes and must not contain one; the data is inserted
// unquoted as an expression. For example "onStateChange" with "1" gives
// YT.standIn.fire('onStateChange', 1);
QString VideoApiStandIn::fireScript(const QString &event, const QString &dataJson)
{
    return QStringLiteral("YT.standIn.fire('%1', %2);").arg(event, dataJson);
}

// Works on the first iframe in the page, and only when page and frame share an origin, because a
// browser gives no contentDocument across origins. The click passes through the frame's own
// listener and so shows up in clicks().
QString VideoApiStandIn::clickInFrameScript(const QString &id)
{
    return QStringLiteral("document.querySelector('iframe').contentDocument.getElementById('%1').click();").arg(id);
}

// Returns an empty string when the page resource cannot be opened, so a caller can tell that case
// from a filled page.
QString VideoApiStandIn::filledPlayerPage(const QString &playerId, const QString &nonce)
{
    QFile file(QStringLiteral(":/web/player.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString page = QString::fromUtf8(file.readAll());
    const std::pair<const char *, QString> values[] = {
        {"playerId", playerId},
        {"pointerEvents", QStringLiteral("initial")},
        {"playerVars", QStringLiteral(R"({"autoplay":1,"mute":0,"controls":1,"disablekb":1,"enablejsapi":1,"fs":0})")},
        {"platform", QStringLiteral("linux")},
        {"host", PublicServiceHosts::youtubeEmbedOrigin().toString()},
        {"videoStateUpdateInterval", QStringLiteral("100")},
        {"apiScript", PublicServiceHosts::youtubeApiScript().toString()},
        {"nonce", nonce},
    };
    // Replaces every occurrence of each <<name>>, in list order. A value that itself contained a
    // later placeholder would have that one filled too, and a placeholder with no entry here stays
    // in the page.
    for (const auto &[name, value] : values)
        page.replace(QStringLiteral("<<%1>>").arg(QLatin1String(name)), value);
    return page;
}

} // namespace zv::test
