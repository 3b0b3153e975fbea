#include "core/theme/app_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>

// Off below warnings unless QT_LOGGING_RULES turns it on ("zv.fonts.info=true").
Q_LOGGING_CATEGORY(lcFonts, "zv.fonts", QtWarningMsg)

namespace zv {
namespace {

// Loaded by path, so the families are there whether or not fontconfig's cache lists the files
// (a cache not rebuilt since the install, a sandbox with its own font configuration).
constexpr const char *kFontFiles[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};

QStringList addFontFiles()
{
    QStringList families;
    for (const char *file : kFontFiles) {
        const QString path = QString::fromLatin1(file);
        if (!QFile::exists(path)) {
            qCWarning(lcFonts) << "font file missing, its family stands in with system symbols:" << path;
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList added = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || added.isEmpty()) {
            qCWarning(lcFonts) << "font file could not be loaded:" << path;
            continue;
        }
        for (const QString &family : added)
            qCInfo(lcFonts).noquote() << QStringLiteral("loaded font family \"%1\" from %2").arg(family, path);
        families += added;
    }
    families.removeDuplicates();
    return families;
}

} // namespace

QStringList loadAppFonts()
{
    static const QStringList families = addFontFiles();
    return families;
}

} // namespace zv
