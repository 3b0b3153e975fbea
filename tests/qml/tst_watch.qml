pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

TestCase {
    id: root
    name: "Watch"

    Component {
        id: autoItemWatch
        Watch { provider: "testAutoItemsProvider" }
    }
    Component {
        id: keptItemWatch
        Watch { provider: "testKeptItemsProvider" }
    }
    Component {
        id: slowWatch
        Watch { provider: "testSlowProvider" }
    }

    Watch { id: counter; provider: "testCounterProvider" }
    Watch { id: doubled; provider: "testDoubledProvider" }
    Watch { id: failing; provider: "testFailingProvider" }

    function init() {
        ReactiveProbe.setCounter(0)
    }

    function test_value_follows_the_holder() {
        ReactiveProbe.setCounter(3)
        compare(counter.value, 3)
        compare(doubled.value, 6)
        verify(counter.hasValue)
        verify(!counter.loading)
        compare(counter.error, "")
    }

    function test_asynchronous_holder_loads_then_shows_its_value() {
        const w = createTemporaryObject(slowWatch, root)
        verify(w.loading)
        verify(!w.hasValue)
        tryCompare(w, "loading", false)
        compare(w.value, "slow 0")

        ReactiveProbe.setCounter(4)
        verify(w.loading)
        verify(w.hasValue)          // the previous value stays while reloading
        compare(w.value, "slow 0")
        tryCompare(w, "value", "slow 4")
    }

    function test_failure_shows_as_error_text() {
        tryCompare(failing, "error", "stand-in failure")
        verify(!failing.hasValue)
        verify(!failing.loading)
    }

    function test_auto_dispose_member_goes_one_turn_after_its_last_watcher() {
        const first = autoItemWatch.createObject(root, { args: "a" })
        compare(first.value, "item a")
        compare(ReactiveProbe.builds("auto:a"), 1)

        first.provider = ""             // lets go at once
        verify(ReactiveProbe.alive("auto", "a"))
        compare(ReactiveProbe.disposals("auto:a"), 0)
        wait(0)
        verify(!ReactiveProbe.alive("auto", "a"))
        compare(ReactiveProbe.disposals("auto:a"), 1)
        first.destroy()
    }

    function test_watcher_back_within_the_turn_keeps_the_member() {
        const delegate = autoItemWatch.createObject(root, { args: "b" })
        delegate.provider = ""
        const recreated = autoItemWatch.createObject(root, { args: "b" })
        wait(0)
        verify(ReactiveProbe.alive("auto", "b"))
        compare(ReactiveProbe.builds("auto:b"), 1)
        compare(ReactiveProbe.disposals("auto:b"), 0)

        recreated.destroy()
        delegate.destroy()
        tryVerify(() => !ReactiveProbe.alive("auto", "b"))
        compare(ReactiveProbe.disposals("auto:b"), 1)
    }

    function test_keep_alive_member_stays_after_its_watcher_goes() {
        const w = keptItemWatch.createObject(root, { args: "c" })
        compare(w.value, "item c")
        w.destroy()
        wait(20)
        verify(ReactiveProbe.alive("kept", "c"))
        compare(ReactiveProbe.disposals("kept:c"), 0)
    }

    function test_unknown_provider_reports_an_error() {
        ignoreWarning(/unknown provider/)
        const w = createTemporaryQmlObject('import ZelvoView; Watch { provider: "noSuchProvider" }', root)
        verify(w.error.indexOf("unknown provider") >= 0)
        verify(!w.hasValue)
    }
}
