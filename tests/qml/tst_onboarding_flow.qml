pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: flowComponent
        OnboardingFlow { anchors.fill: parent }
    }

    TestCase {
        name: "OnboardingFlow"
        when: windowShown

        function test_starts_with_adding_a_playlist_then_personalises() {
            const flow = createTemporaryObject(flowComponent, root)
            const stepLoader = findChild(flow, "onboardingStep")
            const addStep = stepLoader.item
            compare(addStep.objectName, "onboardingAddPlaylist")
            // The add-playlist screen, opened from outside the shell (while it exists).
            if (addStep.screenItem)
                compare(addStep.screenItem.isFromShell, false)
            addStep.done()
            tryCompare(stepLoader.item, "objectName", "onboardingPersonalise")
            // Without a profile to offer, the step is the quiet splash: no message, no bar.
            const splash = findChild(flow, "personaliseSplash")
            verify(splash !== null)
            compare(splash.message, "")
            compare(splash.showProgress, false)
        }
    }
}
