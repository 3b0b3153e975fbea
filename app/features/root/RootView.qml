import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// The root of the interface: the desktop input shell around the root navigator, whose first
// route is the first-run disclaimer, then the root gate's choice between the start-up splash,
// the error screen, onboarding and the navigation shell.
Rectangle {
    id: root
    color: ZelvoTheme.bgPrimary
    focus: true

    LayoutMirroring.enabled: AppStringsX.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Native back from the embedded player pops the root navigator.
    BackBridge {}

    // A soft restart throws away everything below, state container included.
    RestartWidget {
        id: restart
        anchors.fill: parent
        focus: true
        navigator: contentItem ? contentItem.navigator : null
        content: Component {
            FocusScope {
                readonly property Navigator navigator: rootNav.navigator

                PcShellInput {
                    anchors.fill: parent
                    navigator: rootNav.navigator

                    // Where the shell's banners float, over its pages too.
                    ShellSnackHost {
                        anchors.fill: parent
                        focus: true

                        ZelvoNavigator {
                            id: rootNav
                            anchors.fill: parent
                            focus: true
                            root: true
                            initialPage: chainComponent
                        }
                    }
                }
            }
        }
    }

    // The first route: the disclaimer until acknowledged, then the root gate.
    Component {
        id: chainComponent

        FocusScope {
            // Builds and keeps the search indexes from the first frame on.
            SearchIndexMaintainerWatch {}
            // Ends record-nows that stalled or that another device ordered stopped.
            RecordingWatchdogWatch {}
            // Deletes, once a run, recordings older than ten days that were not kept.
            RecordingRetentionWatch {}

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

                // The root gate inside the heartbeat host.
                HeartbeatHost {
                    id: gateScope
                    focus: true

                    RootGateController {
                        id: gate
                    }

                    // The shell, inside the diagnostics autoplay wrapper on an unattended run.
                    function wrapForDiagAutoPlay() {
                        return DiagAutoPlayGate.configured ? diagAutoPlayComponent : shellComponent;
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
                                return gateScope.wrapForDiagAutoPlay();
                            default:
                                return splashComponent;
                            }
                        }
                    }

                    Component {
                        id: splashComponent

                        SplashScreen {
                            objectName: "splashScreen"
                            message: AppStringsX.tr("setting_things_up")
                            Component.onCompleted: ScreenTrace.shown("splash")
                        }
                    }

                    Component {
                        id: errorComponent

                        FocusScope {
                            objectName: "errorScreen"
                            focus: true
                            Component.onCompleted: ScreenTrace.shown("error", gate.errorText)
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

                        OnboardingFlow {
                            objectName: "onboarding"
                            focus: true
                            onHoldsGateChanged: gate.onboardingHeld = holdsGate
                        }
                    }

                    Component {
                        id: diagAutoPlayComponent

                        DiagAutoPlay {
                            focus: true

                            MainScaffold {
                                objectName: "navigationShell"
                                anchors.fill: parent
                                focus: true
                            }
                        }
                    }

                    Component {
                        id: shellComponent

                        MainScaffold {
                            objectName: "navigationShell"
                            focus: true
                        }
                    }
                }
            }
        }
    }
}
