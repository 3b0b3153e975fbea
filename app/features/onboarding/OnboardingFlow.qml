import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// First run without a playlist: add one, then personalise the main profile. The root gate
// swaps the whole flow for the shell once a playlist exists and the flow no longer holds it, so
// the flow itself never goes anywhere after its last step.
FocusScope {
    id: root

    // While true the root gate keeps showing the flow, even once a playlist exists.
    readonly property bool holdsGate: flow.holdsGate

    OnboardingFlowController {
        id: flow
    }

    Loader {
        id: stepLoader
        objectName: "onboardingStep"
        anchors.fill: parent
        focus: true
        sourceComponent: flow.step === OnboardingFlowController.AddPlaylist ? addPlaylistStep : personaliseStep
        onLoaded: item.forceActiveFocus()
    }

    Component {
        id: addPlaylistStep

        AddPlaylistScreen {
            id: adding
            objectName: "onboardingAddPlaylist"
            isFromShell: false
            onDone: flow.playlistAdded()
            Component.onCompleted: ScreenTrace.shown("onboarding")
            Connections {
                target: adding.form
                function onBusyChanged() {
                    if (adding.form.busy)
                        flow.saveStarted()
                    else
                        flow.saveEnded()
                }
            }
        }
    }

    Component {
        id: personaliseStep

        PersonaliseStep {
            objectName: "onboardingPersonalise"
            // The root gate moves on to the shell once the flow lets go.
            onDone: flow.personaliseDone()
        }
    }

    component PersonaliseStep: FocusScope {
        id: step

        signal done()

        PersonaliseStepController {
            id: controller
            onDone: step.done()
        }
        // Also while the profiles load: the same quiet splash.
        SplashScreen {
            objectName: "personaliseSplash"
            anchors.fill: parent
            visible: !controller.hasProfile
        }
        Loader {
            anchors.fill: parent
            focus: true
            active: controller.hasProfile
            sourceComponent: CreateProfileScreen {
                profileId: controller.profileId
                title: AppStringsX.tr("personalise_your_profile")
                onDone: step.done()
                Component.onCompleted: ScreenTrace.shown("personalise")
            }
            onLoaded: item.forceActiveFocus()
        }
    }
}
