#pragma once

#include "runner/fullscreen_window.h"
#include "runner/main_window_frame.h"

#include <QQuickView>
#include <QTimer>

namespace zv::host {

// The one window: the app's root view draws all of it. Closing it does not close it; the close
// is a request to quit (closeRequested) that goes through the app's quit sequence. Its frame
// is kept under ZelvoViewMainWindow as the user moves and resizes it.
class MainWindow : public QQuickView, public FullscreenWindow
{
    Q_OBJECT
public:
    explicit MainWindow(MainWindowFrame &frame);
    ~MainWindow() override;

    // Title, minimum content size and the frame to open with; call before show().
    void configure();
    // Keeps the current frame, unless the window is fullscreen, minimised, maximised or hidden
    // (the next launch gets the frame the user chose, not the one the desktop imposed).
    void saveFrame();

    static MainWindowFrame::Placement placement();

    bool isFullscreen() const override;
    bool isMinimized() const override;
    void restoreFromMinimized() override;
    void requestFullscreen(bool on) override;

Q_SIGNALS:
    void closeRequested();
    // After any change of the window state; delivered on a later turn of the loop, the way a
    // window system reports it.
    void stateChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindowFrame &m_frame;
    // A drag moves the window many times a second; the frame is written once it rests.
    QTimer m_saveSoon;
};

} // namespace zv::host
