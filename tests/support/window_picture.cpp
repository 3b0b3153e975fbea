/*
 * Grabs a window, saves the picture below ZV_BUILD_DIR or else the current directory, and counts
 * its distinct sampled colours.
 */
#include "support/window_picture.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QSet>

#include <gtest/gtest.h>

namespace zv::test {

int keepWindowPicture(QQuickWindow &window, const QString &name)
{
    const QImage picture = window.grabWindow();
    const QString folder = qEnvironmentVariable("ZV_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // A failed save marks the test as failed but still lets the count be returned.
    EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + name)) << folder.toStdString();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 8)
        for (int x = 0; x < picture.width(); x += 8)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

} // namespace zv::test
