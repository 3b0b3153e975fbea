pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: page
        Item { objectName: "page" }
    }

    Component {
        id: app
        RestartWidget {
            id: widget
            anchors.fill: parent
            navigator: contentItem ? contentItem.navigator : null
            content: Component {
                FocusScope {
                    id: subtree
                    property alias navigator: nav
                    property alias stack: stack
                    property alias dialog: dialog
                    property alias counter: counter
                    property alias button: button
                    StackView {
                        id: stack
                        anchors.fill: parent
                        initialItem: Item { objectName: "firstRoute" }
                    }
                    // Stands in for the root navigator: what the restart asks of it.
                    QtObject {
                        id: nav
                        property int depthAfterPop: -1
                        property bool dialogOpenAtPop: false
                        function popToFirst() {
                            stack.pop(null, StackView.Immediate)
                            dialog.close()
                            depthAfterPop = stack.depth
                        }
                    }
                    Popup {
                        id: dialog
                        Item { id: button; width: 10; height: 10 }
                    }
                    Watch { id: counter; provider: "testCounterProvider" }
                }
            }
        }
    }

    TestCase {
        name: "RestartWidget"
        when: windowShown

        function test_restart_pops_the_navigator_and_rebuilds_over_a_new_container() {
            ReactiveProbe.setCounter(7)
            const w = createTemporaryObject(app, root)
            const old = w.contentItem
            compare(old.counter.value, 7)
            old.stack.push(page, {}, StackView.Immediate)
            old.stack.push(page, {}, StackView.Immediate)
            old.dialog.open()
            compare(old.stack.depth, 3)
            const spy = createTemporaryObject(spyComponent, root, { target: w })

            // From inside an open dialog, through the attached form.
            verify(old.button.RestartWidget.restart(old.button))
            compare(old.navigator.depthAfterPop, 1)
            verify(w.restarting)

            spy.wait(5000)
            compare(w.key, 1)
            verify(!w.restarting)
            const fresh = w.contentItem
            verify(fresh !== null)
            verify(fresh !== old)
            compare(fresh.stack.depth, 1)
            verify(!fresh.dialog.opened)
            // The new container starts from the holder's initial value.
            compare(fresh.counter.value, 0)
        }

        function test_restart_from_outside_does_nothing() {
            const w = createTemporaryObject(app, root)
            const before = w.contentItem
            verify(!root.RestartWidget.restart(root))
            wait(50)
            compare(w.key, 0)
            compare(w.contentItem, before)
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "restarted" }
    }
}
