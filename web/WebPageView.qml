pragma ComponentBehavior: Bound

import QtQuick
import QtWebChannel
import QtWebEngine

// The view of one embedded page. WebEnginePagePort creates it, owns it and drives it; the
// profile comes in as an initial property, before the page exists.
WebEngineView {
    id: view

    // Answers runWithResult(script, token).
    signal scriptAnswered(int token, var result)
    signal newWindowAsked(url address)

    function runWithResult(script: string, token: int) {
        view.runJavaScript(script, function (result) { view.scriptAnswered(token, result) })
    }

    // Keys stay the program's. A press does take the focus (without it the page gets no mouse
    // input at all), and WebEnginePagePort hands it back as the button comes up.
    activeFocusOnPress: true
    activeFocusOnTab: false
    focus: false
    zoomFactor: 1.0
    onZoomFactorChanged: if (view.zoomFactor !== 1.0) view.zoomFactor = 1.0
    backgroundColor: "black"

    settings.javascriptEnabled: true
    settings.playbackRequiresUserGesture: false
    settings.focusOnNavigationEnabled: false
    settings.showScrollBars: false
    settings.pluginsEnabled: false
    settings.localStorageEnabled: false

    webChannel: WebChannel {}

    onContextMenuRequested: function (request) { request.accepted = true }
    // Never opened, whatever the port decides: no second view, no request to its address.
    onNewWindowRequested: function (request) { view.newWindowAsked(request.requestedUrl) }

    Component.onCompleted: {
        // The channel's client, in the page's own world before any of its scripts run; read
        // from the WebChannel library's resources, never from the network.
        const client = WebEngine.script()
        client.name = "qwebchannel"
        client.sourceUrl = "qrc:///qtwebchannel/qwebchannel.js"
        client.injectionPoint = WebEngineScript.DocumentCreation
        client.worldId = WebEngineScript.MainWorld
        client.runsOnSubFrames = false
        view.userScripts.insert(client)
    }
}
