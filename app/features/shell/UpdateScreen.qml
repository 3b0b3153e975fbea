pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What a failed update download shows: retry, or later (the download page in the browser).
UpdateOverlay {
    icon: "error_outline"
    title: AppStringsX.tr("couldnt_download_update")
    body: AppStringsX.tr("check_connection_storage")
    confirmLabel: AppStringsX.tr("retry")
    regrabMs: [300, 800]
}
