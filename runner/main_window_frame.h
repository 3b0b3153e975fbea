#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QSettings;

namespace zv::host {

// Where the main window opens and how small it may get, and the frame kept between launches.
// A frame is the window with its decorations; its content is what the interface draws in.
// Rectangles are in the desktop's coordinates: y grows downwards.
class MainWindowFrame
{
public:
    static constexpr QSize kMinimumContentSize{1024, 640};
    static constexpr int kTitleStripHeight = 28;
    static constexpr int kTitleStripReach = 100;
    static inline const QString kSettingsGroup = QStringLiteral("ZelvoViewMainWindow");

    // Wayland tells a client neither where its window is nor where it may put it, so there
    // only the size is checked and restored.
    enum class Placement { PositionAndSize, SizeOnly };

    struct Saved
    {
        QRect frame;
        QMargins margins;
    };

    // What the window opens with: its minimum content size, and the frame to set (none keeps
    // the frame the window has).
    struct Plan
    {
        QSize minimumContent;
        std::optional<QRect> frame;
        bool restored = false;
    };

    // 1024 x 640, each axis capped by the content the window would have if its frame filled
    // the available area.
    static QSize minimumContentSize(const std::optional<QRect> &availableArea, const QMargins &margins);

    // A saved frame is usable while its content is no smaller than the minimum less one pixel
    // and the strip along its top edge lies at least 100 px wide inside some screen's
    // available area, so the user can still reach it and drag the window.
    static bool isUsable(const QRect &frame, const QMargins &margins, const QSize &minimumContent,
                         const QList<QRect> &availableAreas, Placement placement);

    // The first launch fills the available area of the window's screen; later launches get the
    // saved frame back while it is usable. Without a screen the saved frame, if any, is kept.
    static Plan plan(const std::optional<Saved> &saved, const std::optional<QRect> &screenArea,
                     const QList<QRect> &availableAreas, const QMargins &margins, Placement placement);

    explicit MainWindowFrame(QSettings &settings);

    std::optional<Saved> load() const;
    void save(const QRect &frame, const QMargins &margins);

private:
    QSettings &m_settings;
};

} // namespace zv::host
