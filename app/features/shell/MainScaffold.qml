import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// The navigation shell: the add-playlist screen while there is neither a playlist nor demo
// mode, the library-loading splash while home warms up (at most 90 s), otherwise the top bar
// over the shown tab. Only the shown tab's screen exists. It refuses to be popped: Back goes
// to Home, then asks whether to close.
FocusScope {
    id: root

    readonly property MainScaffoldController controller: shell

    MainScaffoldController {
        id: shell
        view: root
    }

    // The update cover wins over the expired-playlist notice.
    PlaylistExpiryNotice {
        id: expiryNotice
        suppressed: shell.updatePending
    }

    PopGuard {
        canPop: false
        onPopRefused: shell.back()
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Loader {
        id: body
        anchors.fill: parent
        focus: true
        sourceComponent: {
            switch (shell.screen) {
            case MainScaffoldController.AddPlaylist:
                return addPlaylistState
            case MainScaffoldController.Splash:
                return splashState
            default:
                return shellState
            }
        }
    }

    Component {
        id: addPlaylistState
        AddPlaylistScreen {
            objectName: "addPlaylistState"
            focus: true
            isFromShell: true
            showBack: true
            // The new playlist rebuilds the shell through the playlist list.
            onBack: shell.leaveAddPlaylist()
            Component.onCompleted: ScreenTrace.shown("onboarding")
        }
    }

    Component {
        id: splashState
        SplashScreen {
            objectName: "librarySplash"
            message: AppStringsX.tr("loading_your_library")
            showProgress: true
            expectedDurationMs: 90000
        }
    }

    // Every tab's screen comes with its own feature; until then each says so.
    Component {
        id: tabScreen
        EmptyState {
            objectName: "tabScreen"
            title: AppStringsX.tr("not_available_yet")
            message: AppStringsX.tr("not_available_yet_body")
        }
    }

    Component {
        id: homeTab
        HomeScreen {
            objectName: "homeTab"
            focus: true
        }
    }

    Component {
        id: liveTab
        LiveScreen {
            objectName: "liveTab"
            focus: true
            navigator: shell.navigator
        }
    }

    Component {
        id: moviesTab
        MoviesScreen {
            objectName: "moviesTab"
            focus: true
            navigator: shell.navigator
        }
    }

    Component {
        id: seriesTab
        SeriesScreen {
            objectName: "seriesTab"
            focus: true
            navigator: shell.navigator
        }
    }

    Component {
        id: hubTab
        HubScreen {
            objectName: "hubTab"
            focus: true
        }
    }

    Component {
        id: searchTab
        SearchScreen {
            objectName: "searchTab"
            focus: true
        }
    }

    Component {
        id: settingsPage
        SettingsScreen {
            objectName: "settingsPage"
        }
    }

    Component {
        id: favouritesPage
        EmptyState {
            objectName: "favouritesPage"
            title: AppStringsX.tr("not_available_yet")
            message: AppStringsX.tr("not_available_yet_body")
        }
    }

    Component {
        id: shellState

        Item {
            objectName: "shellBody"
            Component.onCompleted: ScreenTrace.shown("shell")

            ThemeBackdrop { anchors.fill: parent }

            DpadRescue {
                anchors.fill: parent
                // Out of the focus order while a cover lies over it.
                enabled: !shell.updatePending && !expiryNotice.shown
                onLost: shell.focusNavTab()

                Column {
                    anchors.fill: parent

                    ZelvoTopNav {
                        id: bar
                        objectName: "topNav"
                        width: parent.width
                        selectedIndex: shell.tab
                        friendRequests: shell.friendRequests
                        onFriendRequestsChanged: ScreenTrace.shown("settingsBadge", String(bar.friendRequests))
                        onTabSelected: (index) => shell.selectTab(index)
                        onSearchRequested: shell.selectTab(6)
                        onFavouritesRequested: shell.openPage(favouritesPage, "")
                        onSettingsRequested: shell.openPage(settingsPage, "Settings")
                        Component.onCompleted: {
                            shell.topNav = bar
                            Qt.callLater(() => {
                                const tabs = []
                                for (let i = 0; i < 6; ++i)
                                    tabs.push(bar.tabAt(i) ? bar.tabAt(i).button : null)
                                shell.setNavNodes(null, tabs)
                            })
                        }
                    }

                    // Read while a playlist switch takes the shell down, parent first.
                    Rectangle {
                        width: parent ? parent.width : 0
                        height: 1
                        color: ZelvoTheme.bgTertiary
                    }

                    DemoBanner {
                        id: demoBanner
                        objectName: "demoBanner"
                        width: parent ? parent.width : 0
                    }

                    // Up that nothing inside the tab used climbs to the bar.
                    FocusScope {
                        id: tabStack
                        objectName: "tabStack"
                        width: parent ? parent.width : 0
                        height: parent && bar ? parent.height - bar.height - 1 - (demoBanner ? demoBanner.height : 0) - recordingBar.height : 0
                        focus: true
                        Keys.onUpPressed: (event) => event.accepted = shell.upKey(event.isAutoRepeat)
                        // Down that nothing inside the tab used goes to the recording chips.
                        Keys.onDownPressed: (event) => event.accepted = recordingBar.focusFirstChip()

                        // Only the shown tab exists: a new tab builds a new screen, once. Set
                        // by hand rather than bound, so a tab whose component is the one shown
                        // before is rebuilt too and a changed component is not built twice.
                        Loader {
                            id: tabLoader
                            anchors.fill: parent
                            focus: true
                            function screenFor(tab: int): Component {
                                return tab === 0 ? homeTab : tab === 1 ? liveTab : tab === 2 ? moviesTab : tab === 3 ? seriesTab : tab === 5 ? hubTab : (tab === 6 ? searchTab : tabScreen)
                            }
                            Component.onCompleted: sourceComponent = screenFor(shell.tab)
                            Connections {
                                target: shell
                                function onTabChanged() {
                                    tabLoader.sourceComponent = null
                                    tabLoader.sourceComponent = tabLoader.screenFor(shell.tab)
                                }
                            }
                        }
                    }

                    // Every running recording, on every tab; no room while nothing records.
                    RecordingBar {
                        id: recordingBar
                        width: parent ? parent.width : 0
                        onLiveTabRequested: shell.selectTab(1)
                        onFocusReleased: tabStack.forceActiveFocus()
                        Keys.onUpPressed: (event) => {
                            tabStack.forceActiveFocus()
                            event.accepted = true
                        }
                    }
                }
            }

            Loader {
                anchors.fill: parent
                active: shell.updatePending
                sourceComponent: UpdateOverlay {
                    objectName: "updateOverlay"
                    navigator: shell.navigator
                    title: shell.updateTitle
                    body: shell.updateBody
                    onLater: shell.updateLater()
                    onConfirm: shell.updateNow()
                    Component.onCompleted: ScreenTrace.shown("updateOverlay", shell.updateTitle)
                }
            }

            Loader {
                anchors.fill: parent
                active: expiryNotice.shown
                onActiveChanged: if (!active) ScreenTrace.shown("expiryNotice", "closed")
                sourceComponent: UpdateOverlay {
                    objectName: "expiryNotice"
                    navigator: shell.navigator
                    icon: "error_outline"
                    title: AppStringsX.tr("playlist_expired_title")
                    body: expiryNotice.body
                    confirmLabel: AppStringsX.tr(expiryNotice.primaryKey)
                    thirdLabel: AppStringsX.tr("browse_demo")
                    onLater: expiryNotice.later()
                    onConfirm: expiryNotice.openPlaylists()
                    onThird: expiryNotice.browseDemo()
                    Component.onCompleted: ScreenTrace.shown("expiryNotice")
                }
            }
        }
    }

    UpdateRunnerView {
        runner: shell.updater
        navigator: shell.navigator
    }

    ExitDialog {
        objectName: "exitDialog"
        parent: root
        visible: shell.dialogOpen
        title: shell.dialogTitle
        message: shell.dialogMessage
        navigator: shell.navigator
        onAnswered: (close) => shell.answerDialog(close)
    }
}
