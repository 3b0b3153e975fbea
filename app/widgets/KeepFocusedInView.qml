pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Scrolls its child into view in the enclosing flickables whenever the focus enters it, for
// pieces that are not ZelvoFocusable themselves (a row of fields, a composite card):
//
//     KeepFocusedInView { TvTextField { ... } }
//
// It takes its child's size; see FocusedChildReveal.
FocusedChildReveal {
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
