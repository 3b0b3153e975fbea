pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// "Try again" under a title whose details failed to load; it takes the focus when shown.
DetailAction {
    id: root

    signal retry()

    icon: "refresh"
    label: AppStringsX.tr("try_again")
    primary: true
    autofocus: true
    onTapped: root.retry()
}
