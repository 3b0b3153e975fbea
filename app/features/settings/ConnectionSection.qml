pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The Network page: the speed card, the test button and the Cast relay switch.
SettingsScaffold {
    id: page
    objectName: "connectionSection"
    title: AppStringsX.tr("settings_network")

    ConnectionSectionState {
        id: connection
        onNotice: key => page.showNotice(AppStringsX.tr(key))
    }

    Item { width: 1; height: 8 }

    Rectangle {
        objectName: "speedCard"
        width: parent.width
        height: card.implicitHeight + 32
        radius: 8
        color: ZelvoTheme.bgSecondary
        Column {
            id: card
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            ZelvoText {
                objectName: "speedHeading"
                width: parent.width
                // Stated, so a right-to-left page mirrors it: a column places its items at the
                // left whatever the direction.
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: AppStringsX.tr("download_speed")
            }
            Item {
                width: parent.width
                height: speed.implicitHeight
                // Anchored, so that a mirrored page puts it at the right, opposite the verdict.
                Row {
                    objectName: "speedFigure"
                    anchors.left: parent.left
                    spacing: 8
                    ZelvoText {
                        id: speed
                        objectName: "speedValue"
                        textStyle: ZelvoTheme.displaySmall
                        text: connection.speedText
                    }
                    ZelvoText {
                        anchors.baseline: speed.baseline
                        textStyle: ZelvoTheme.titleMedium
                        color: ZelvoTheme.textSecondary
                        text: "Mbps"
                    }
                }
                ZelvoText {
                    objectName: "speedVerdict"
                    anchors.right: parent.right
                    anchors.baseline: speed.baseline
                    visible: connection.hasResult
                    textStyle: ZelvoTheme.titleMedium
                    color: ZelvoTheme.accent
                    text: connection.verdictKey !== "" ? AppStringsX.tr(connection.verdictKey) : ""
                }
            }
            Rectangle {
                width: parent.width
                height: 8
                radius: 4
                color: ZelvoTheme.bgTertiary
                Rectangle {
                    objectName: "speedBarFill"
                    // Fills from the start of the row, the right in a mirrored page.
                    anchors.left: parent.left
                    width: parent.width * connection.barFill
                    height: parent.height
                    radius: 4
                    color: ZelvoTheme.accent
                }
            }
            Item {
                width: parent.width
                height: latency.implicitHeight
                Row {
                    anchors.left: parent.left
                    spacing: 6
                    ZelvoIcon { name: "timer"; size: 16; color: ZelvoTheme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                    ZelvoText {
                        id: latency
                        textStyle: ZelvoTheme.bodyMedium
                        color: ZelvoTheme.textSecondary
                        text: AppStringsX.tr("latency") + connection.latencyText
                    }
                }
                ZelvoText {
                    anchors.right: parent.right
                    visible: connection.testing
                    textStyle: ZelvoTheme.bodyMedium
                    color: ZelvoTheme.textSecondary
                    text: AppStringsX.tr("measuring")
                }
            }
            ZelvoText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                visible: !connection.hasResult && !connection.testing
                wrapMode: Text.Wrap
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                text: AppStringsX.tr("tap_test_speed_hint")
            }
        }
    }

    Item { width: 1; height: 12 }

    ZelvoFocusable {
        id: testButton
        objectName: "testSpeedButton"
        // A column places its items at the left whatever the direction: anchored, it flips.
        anchors.left: parent.left
        autofocus: true
        radius: 24
        width: buttonRow.implicitWidth + 40
        height: 48
        onTap: connection.runTest()
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: ZelvoTheme.accent
            Row {
                id: buttonRow
                anchors.centerIn: parent
                spacing: 8
                ZelvoIcon {
                    visible: !connection.testing
                    anchors.verticalCenter: parent.verticalCenter
                    name: "speed"
                    size: 20
                    color: ZelvoTheme.onAccent
                }
                BusyIndicator {
                    visible: connection.testing
                    running: connection.testing
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                }
                ZelvoText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.titleMedium
                    color: ZelvoTheme.onAccent
                    text: connection.testing ? AppStringsX.tr("testing") : AppStringsX.tr("test_my_speed")
                }
            }
        }
    }

    Item { width: 1; height: 8 }

    ZelvoText {
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textTertiary
        text: AppStringsX.tr("speed_test_description")
    }

    Item { width: 1; height: 8 }
    Rectangle { width: parent.width; height: 1; color: ZelvoTheme.bgTertiary }

    SettingsSwitchTile {
        objectName: "castRelayRow"
        icon: "cast_connected"
        title: AppStringsX.tr("cast_relay")
        subtitle: AppStringsX.tr("cast_relay_subtitle")
        checked: connection.castRelay
        onToggled: on => connection.setCastRelay(on)
    }
}
