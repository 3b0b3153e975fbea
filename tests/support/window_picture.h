#pragma once

#include <QString>

class QQuickWindow;

namespace zv::test {

// Saves what the window shows as `name` in artefacts/ of the build folder (kept for a look after
// the run) and answers how many colours it shows, sampled every 8 px: 1 or 2 is a blank window.
int keepWindowPicture(QQuickWindow &window, const QString &name);

} // namespace zv::test
