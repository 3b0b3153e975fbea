import QtQuick
import ZelvoView

// The navigation shell of an unattended diagnostics run: shown unchanged, it opens the run's
// stream once after its first frame and the delay.
FocusScope {
    id: wrapper

    DiagAutoPlayController {
        view: wrapper
    }
}
