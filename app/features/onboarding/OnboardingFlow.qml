import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// First run without a playlist: add one, then personalise the main profile. The root gate
// swaps the whole flow for the shell as soon as a playlist exists, so the flow itself never
// goes anywhere after its last step.
FocusScope {
    id: root

    enum Step { AddPlaylist, Personalise }

    QtObject {
        id: flow
        property int step: OnboardingFlow.AddPlaylist
    }

    Loader {
        id: stepLoader
        objectName: "onboardingStep"
        anchors.fill: parent
        focus: true
        sourceComponent: flow.step === OnboardingFlow.AddPlaylist ? addPlaylistStep : personaliseStep
        onLoaded: item.forceActiveFocus()
    }

    Component {
        id: addPlaylistStep

        AddPlaylistScreen {
            objectName: "onboardingAddPlaylist"
            isFromShell: false
            onDone: flow.step = OnboardingFlow.Personalise
            Component.onCompleted: ScreenTrace.shown("onboarding")
        }
    }

    Component {
        id: personaliseStep

        PersonaliseStep {
            objectName: "onboardingPersonalise"
            // Done only rebuilds the flow; the root gate moves on to the shell.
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
