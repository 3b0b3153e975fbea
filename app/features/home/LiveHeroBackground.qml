// No bound components here: Qt 6.4 cannot hand them to a Loader or a view.
import QtQuick
import ZelvoView

// The background of the live slide that owns the hero preview: the placeholder until the
// channel's address is known (and while Watch has suspended the preview), then the Live tab's
// preview player, muted by the hero's own flag. A tap on the picture is the slide's Watch.
Item {
    id: root

    // Names the slot and channel this background was made for.
    property string previewKey

    LiveHeroBackgroundState {
        id: backgroundState
        previewKey: root.previewKey
    }

    LiveHeroPlaceholder {
        objectName: "liveHeroPlaceholder"
        anchors.fill: parent
        visible: !backgroundState.showsPreview
    }

    Loader {
        objectName: "liveHeroPreview"
        anchors.fill: parent
        active: backgroundState.showsPreview
        sourceComponent: LivePreviewPlayerView {
            id: view
            streamUrl: backgroundState.url
            channelName: backgroundState.channelName
            playlistId: backgroundState.playlistId
            streamHeaders: backgroundState.headers
            hasOwnStreamUrl: backgroundState.hasOwnStreamUrl
            heroPreview: true
            placeholder: Component { LiveHeroPlaceholder {} }
            onTapped: backgroundState.tap()

            Binding {
                target: backgroundState
                property: "engine"
                value: view.player.videoEngine
            }
        }
    }
}
