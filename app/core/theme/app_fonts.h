#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// The "Material Icons" family of Debian's fonts-material-design-icons-iconfont, which the kit
// draws its icons with.
inline const QString kIconFontFamily = QStringLiteral("Material Icons");

// Adds the font files the app draws with from the system's font packages (scripts/deps
// installs them) to the process's font database. Runs once per process, however many engines
// call it; later calls answer the first call's families. Needs the QGuiApplication.
QStringList loadAppFonts();

} // namespace zv
