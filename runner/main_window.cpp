/*
 * Connects the Qt window to the saved frame, the fullscreen queue and the quit path. configure()
 * turns the loaded frame into a plan and applies it before the window is shown; later moves and
 * resizes restart m_saveSoon, whose timeout writes the frame back. State requests change single
 * flags of windowStates(), and changes are reported through stateChanged.
 */
#include "runner/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace zv::host {

MainWindow::MainWindow(MainWindowFrame &frame)
    : m_frame(frame)
{
    setTitle(QStringLiteral("ZelvoView Pro"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    connect(this, &QWindow::windowStateChanged, this, &MainWindow::stateChanged, Qt::QueuedConnection);
    m_saveSoon.setSingleShot(true);
    m_saveSoon.setInterval(500);
    connect(&m_saveSoon, &QTimer::timeout, this, &MainWindow::saveFrame);
    // start() restarts a running timer: changes at 0, 200 and 400 ms lead to one save at about 900
    // ms.
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(this, changed, &m_saveSoon, qOverload<>(&QTimer::start));
}

MainWindow::~MainWindow() = default;

MainWindowFrame::Placement MainWindow::placement()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        ? MainWindowFrame::Placement::SizeOnly
        : MainWindowFrame::Placement::PositionAndSize;
}

void MainWindow::configure()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    std::optional<QRect> screenArea;
    if (screen)
        screenArea = screen->availableGeometry();
    QList<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas.append(s->availableGeometry());

    const std::optional<MainWindowFrame::Saved> saved = m_frame.load();
    // Before the window is shown its decorations are unknown; the saved ones are the best guess.
    const QMargins margins = saved ? saved->margins : frameMargins();
    const MainWindowFrame::Placement how = placement();
    const MainWindowFrame::Plan plan = MainWindowFrame::plan(saved, screenArea, areas, margins, how);

    setMinimumSize(plan.minimumContent);
    if (!plan.frame)
        return;
    // The plan holds an outer frame, while resize() and setGeometry() take the area inside the
    // decorations.
    const QRect content = plan.frame->marginsRemoved(margins);
    if (how == MainWindowFrame::Placement::SizeOnly)
        resize(content.size());
    else
        setGeometry(content);
}

void MainWindow::saveFrame()
{
    // Tested when the timer fires, not when the window moved, so the resize caused by maximising
    // is not saved.
    if (!isVisible() || windowStates() != Qt::WindowNoState)
        return;
    m_frame.save(frameGeometry(), frameMargins());
}

bool MainWindow::isFullscreen() const
{
    return windowStates().testFlag(Qt::WindowFullScreen);
}

bool MainWindow::isMinimized() const
{
    return windowStates().testFlag(Qt::WindowMinimized);
}

void MainWindow::restoreFromMinimized()
{
    // Clears this flag alone, so a window that is also flagged maximised stays maximised.
    setWindowStates(windowStates() & ~Qt::WindowMinimized);
}

void MainWindow::requestFullscreen(bool on)
{
    // Keep a maximised window maximised once it leaves fullscreen.
    if (on) {
        setWindowStates(windowStates() | Qt::WindowFullScreen);
        requestActivate();
    } else {
        setWindowStates(windowStates() & ~Qt::WindowFullScreen);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // An accepted close would hide the window before the app could answer "cancel".
    event->ignore();
    Q_EMIT closeRequested();
}

} // namespace zv::host
