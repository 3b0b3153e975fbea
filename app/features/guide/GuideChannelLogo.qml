pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A guide row's channel logo: the resolved logo, else the provider's picture when it is on the
// web, else the initials. With logos switched off only the initials show.
ChannelAvatar {
    id: logo

    required property string providerUrl
    required property bool logosOn

    readonly property string webUrl: {
        const trimmed = providerUrl.trim()
        return /^https?:/i.test(trimmed) ? trimmed : ""
    }

    width: 40
    height: 40
    radius: 4
    showLogo: logosOn
    logoUrl: logosOn ? webUrl : ""
}
