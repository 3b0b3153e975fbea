pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The root of the interface: the first-run disclaimer, then the root gate's choice between the
// start-up splash, the error screen, onboarding and the navigation shell.
Rectangle {
    id: root
    color: ZelvoTheme.bgPrimary
    focus: true

    LayoutMirroring.enabled: AppStringsX.rightToLeft
    LayoutMirroring.childrenInherit: true

    DisclaimerController {
        id: disclaimer
    }

    Loader {
        id: gateLoader
        anchors.fill: parent
        focus: true
        sourceComponent: disclaimer.seen ? gateComponent : disclaimerComponent
    }

    Component {
        id: disclaimerComponent

        DisclaimerScreen {
            objectName: "disclaimerScreen"
            focus: true
            acknowledgeable: true
            bgPrimary: ZelvoTheme.bgPrimary
            accent: ZelvoTheme.accent
            textPrimary: ZelvoTheme.textPrimary
            onAcknowledged: disclaimer.acknowledge()
        }
    }

    Component {
        id: gateComponent

        FocusScope {
            id: gateScope
            focus: true

            RootGateController {
                id: gate
            }

            Loader {
                anchors.fill: parent
                focus: true
                sourceComponent: {
                    switch (gate.phase) {
                    case RootGateController.Error:
                        return errorComponent;
                    case RootGateController.Onboarding:
                        return onboardingComponent;
                    case RootGateController.Shell:
                        return shellComponent;
                    default:
                        return splashComponent;
                    }
                }
            }

            Component {
                id: splashComponent

                Item {
                    objectName: "splashScreen"
                    ZelvoLogo {
                        anchors.centerIn: parent
                        height: 96
                    }
                    ZelvoText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 64
                        text: AppStringsX.tr("setting_things_up")
                        color: ZelvoTheme.textSecondary
                    }
                }
            }

            Component {
                id: errorComponent

                FocusScope {
                    objectName: "errorScreen"
                    focus: true
                    Column {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 64, 640)
                        spacing: 24
                        ZelvoText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: gate.errorText
                            textStyle: ZelvoTheme.bodyMedium
                        }
                        ZelvoDialogButton {
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: AppStringsX.tr("retry")
                            focus: true
                            onPressed: gate.retry()
                        }
                    }
                }
            }

            Component {
                id: onboardingComponent

                EmptyState {
                    objectName: "onboarding"
                    title: AppStringsX.tr("not_available_yet")
                    message: AppStringsX.tr("not_available_yet_body")
                }
            }

            Component {
                id: shellComponent

                EmptyState {
                    objectName: "navigationShell"
                    title: AppStringsX.tr("not_available_yet")
                    message: AppStringsX.tr("not_available_yet_body")
                }
            }
        }
    }
}
