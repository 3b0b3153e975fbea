pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The guide's title, clock and seven day tabs; in the narrow layout the tabs scroll in a strip
// of their own under the title.
Item {
    id: header

    required property int day
    required property bool tabsFocused
    required property bool narrow
    required property bool hasTouch
    required property string clockText
    required property var dayTabs

    signal dayTapped(int day)
    signal backTapped()

    implicitHeight: narrow ? titleRow.height + 6 + 46 : 52

    Row {
        id: titleRow
        height: 44
        spacing: 10
        GuideBackButton {
            objectName: "guideBackButton"
            visible: header.hasTouch
            onTapped: header.backTapped()
        }
        ZelvoText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.titleLarge
            font.weight: Font.Bold
            color: "white"
            text: "TV Guide"
        }
        ZelvoText {
            objectName: "guideClock"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.titleMedium
            color: ZelvoTheme.textSecondary
            text: header.clockText
        }
    }

    // Wide: the tabs share what the title leaves.
    Row {
        id: wideTabs
        visible: !header.narrow
        x: titleRow.width + 16
        width: header.width - x
        height: 52
        spacing: 6
        Repeater {
            model: header.narrow ? [] : header.dayTabs
            delegate: GuideDateTab {
                required property var modelData
                objectName: "dayTab" + index
                width: (wideTabs.width - 6 * (header.dayTabs.length - 1)) / Math.max(1, header.dayTabs.length)
                height: wideTabs.height
                topText: modelData.top
                bottomText: modelData.bottom
                selected: index === header.day
                tabsFocused: header.tabsFocused
                hasTouch: header.hasTouch
                onTapped: i => header.dayTapped(i)
            }
        }
    }

    ListView {
        id: narrowTabs
        visible: header.narrow
        y: titleRow.height + 6
        width: header.width
        height: 46
        orientation: ListView.Horizontal
        spacing: 6
        clip: true
        model: header.narrow ? header.dayTabs : []
        delegate: GuideDateTab {
            required property var modelData
            objectName: "dayTab" + index
            width: 76
            height: 46
            topText: modelData.top
            bottomText: modelData.bottom
            selected: index === header.day
            tabsFocused: header.tabsFocused
            hasTouch: header.hasTouch
            onTapped: i => header.dayTapped(i)
        }
        currentIndex: header.day
        highlightFollowsCurrentItem: false
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
    }
}
