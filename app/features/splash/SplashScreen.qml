pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The waiting screen of start-up and of the first library load: the logo, five pulsing dots,
// an optional message and an optional bar that creeps towards 95 % over the expected duration.
Rectangle {
    id: root

    property string message: ""
    property bool showProgress: false
    property int expectedDurationMs: 90000

    // The bar's fill, 0..0.95.
    readonly property real progressValue: SplashMath.progressValue(progressAnimation.position)

    color: ZelvoTheme.bgPrimary

    QtObject {
        id: progressAnimation
        property real position: 0
    }
    NumberAnimation {
        id: progressRun
        target: progressAnimation
        property: "position"
        from: 0
        to: 1
        duration: root.expectedDurationMs
    }
    // Only a splash made with the bar runs it; turning the flag on later shows a still bar.
    Component.onCompleted: if (root.showProgress) progressRun.start()

    Column {
        anchors.centerIn: parent

        ZelvoLogo {
            objectName: "splashLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 160
            label: "ZelvoView"
        }
        Item { width: 1; height: 32 }
        LoadingDots {
            objectName: "splashDots"
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item { width: 1; height: 16; visible: root.message !== "" }
        ZelvoText {
            objectName: "splashMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.message !== ""
            text: root.message
            textStyle: ZelvoTheme.bodyMedium
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 16; visible: root.showProgress }
        Column {
            objectName: "splashProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.showProgress
            spacing: 8

            Rectangle {
                width: 240
                height: 6
                radius: 3
                color: ZelvoTheme.bgTertiary
                Rectangle {
                    width: parent.width * root.progressValue
                    height: parent.height
                    radius: 3
                    color: ZelvoTheme.accent
                }
            }
            ZelvoText {
                objectName: "splashPercent"
                anchors.horizontalCenter: parent.horizontalCenter
                text: SplashMath.percentText(root.progressValue)
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
            }
        }
    }

    component LoadingDots: Row {
        id: dots

        property real cycle: 0

        NumberAnimation on cycle {
            from: 0
            to: 1
            duration: 1300
            loops: Animation.Infinite
        }

        Repeater {
            model: 5
            Item {
                id: slot
                required property int index
                width: 11 + 12
                height: 11
                Rectangle {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    radius: 5.5
                    color: "white"
                    scale: SplashMath.dotScale(dots.cycle, slot.index)
                    opacity: SplashMath.dotOpacity(dots.cycle, slot.index)
                }
            }
        }
    }
}
