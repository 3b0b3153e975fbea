pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import ZelvoView

// An endless news crawl of headlines, right to left, fading out towards the right edge. With
// reportsLeading set it emits leading(index) each time another headline reaches the left edge.
// The motion and the measuring are HeadlineTickerController's; this draws the blank and the two
// copies of the loop text and moves them by its offset. It takes no focus.
//
//     HeadlineTicker { width: 600; fontSize: 16; headlines: feed.titles }
Item {
    id: root

    property var headlines: []
    property real fontSize: 14
    property real textScale: 1
    property bool reportsLeading: false
    // A QObject that is a zv::Clock (tests); null is the system clock.
    property alias clock: crawl.clock
    readonly property HeadlineTickerController ticker: crawl

    signal leading(int index)

    implicitHeight: crawl.headlines.length > 0 ? 1.45 * fontSize : 0
    visible: crawl.headlines.length > 0

    HeadlineTickerController {
        id: crawl
        headlines: root.headlines
        fontSize: root.fontSize
        textScale: root.textScale
        reportsLeading: root.reportsLeading
        viewportWidth: root.width
        attached: root.width > 0 && root.height > 0
        onLeading: index => root.leading(index)
    }

    Item {
        id: viewport
        anchors.fill: parent
        clip: true
        layer.enabled: root.visible
        layer.effect: OpacityMask { maskSource: fade }

        Item {
            objectName: "tickerStrip"
            x: -crawl.offset
            height: parent.height

            Repeater {
                model: 2
                Text {
                    required property int index
                    objectName: "tickerCopy" + index
                    x: crawl.viewportWidth + index * crawl.loopWidth
                    anchors.verticalCenter: parent.verticalCenter
                    text: crawl.loopText
                    font: crawl.font
                    color: "white"
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                }
            }
        }
    }

    Rectangle {
        id: fade
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "white" }
            GradientStop { position: 0.88; color: "white" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
}
