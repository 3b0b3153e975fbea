#include "features/recordings/pc/pc_paths.h"

#include "state/recording_lines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zv {

namespace {

const QLatin1Char kSep('/');

// The folder part and the name of a normalised path; the folder of "/x" is "/".
struct Split
{
    QString parent;
    QString name;
};

std::optional<Split> splitPath(const QString &path)
{
    const QString normalised = pcNormaliseFolder(path);
    const qsizetype slash = normalised.lastIndexOf(kSep);
    if (slash < 0)
        return std::nullopt;
    return Split{slash == 0 ? QString(kSep) : normalised.left(slash), normalised.mid(slash + 1)};
}

QString canonicalDirectory(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

} // namespace

std::optional<QString> pcRecordingsFolderIn(const QString &moviesLocation)
{
    if (moviesLocation.isEmpty() || !QDir::isAbsolutePath(moviesLocation))
        return std::nullopt;
    const QString base = pcNormaliseFolder(moviesLocation);
    return (base == QString(kSep) ? QString() : base) + QStringLiteral("/ZelvoView");
}

std::optional<QString> pcDefaultRecordingsFolder()
{
    return pcRecordingsFolderIn(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
}

QString pcNormaliseFolder(const QString &path)
{
    QString out = path;
    while (out.size() > 1 && out.endsWith(kSep))
        out.chop(1);
    return out;
}

QString pcRecordingStamp(qint64 startMs)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(startMs, Qt::LocalTime);
    const QDate d = at.date();
    const QTime t = at.time();
    return QStringLiteral("%1-%2-%3_%4%5")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString pcPartPath(const QString &folder, const QString &title, qint64 startMs, int partIndex)
{
    QString name = recordingNamePrefix(title) + u'_' + pcRecordingStamp(startMs);
    if (partIndex > 0)
        name += QStringLiteral("_part") + QString::number(partIndex + 1);
    const QString base = pcNormaliseFolder(folder);
    return (base == QString(kSep) ? base : base + kSep) + name + QStringLiteral(".ts");
}

bool pcIsHls(const QString &url)
{
    QString path = url.section(u'?', 0, 0);
    path = path.section(u'#', 0, 0);
    return path.endsWith(QStringLiteral(".m3u8"), Qt::CaseInsensitive);
}

bool pcIsInsideFolder(const QString &folder, const QString &path)
{
    if (!QDir::isAbsolutePath(folder) || !QDir::isAbsolutePath(path))
        return false;
    const std::optional<Split> split = splitPath(path);
    if (!split || split->name.isEmpty() || split->name == QLatin1String(".") || split->name == QLatin1String(".."))
        return false;
    const QString ours = canonicalDirectory(pcNormaliseFolder(folder));
    return !ours.isEmpty() && canonicalDirectory(split->parent) == ours;
}

bool pcSameFile(const QString &a, const QString &b)
{
    const std::optional<Split> x = splitPath(a);
    const std::optional<Split> y = splitPath(b);
    if (!x || !y || x->name.isEmpty() || x->name != y->name)
        return false;
    if (x->parent == y->parent)
        return true;
    const QString left = canonicalDirectory(x->parent);
    return !left.isEmpty() && left == canonicalDirectory(y->parent);
}

bool pcIsRecordingFileName(const QString &name)
{
    return name.endsWith(QStringLiteral(".ts"), Qt::CaseInsensitive);
}

PcDeleteResult pcDeleteRecordingFile(const QString &folder, const QString &path)
{
    if (!pcIsInsideFolder(folder, path))
        return {PcDeleteOutcome::outsideFolder, {}};
    const QFileInfo entry(pcNormaliseFolder(path));
    if (!pcIsRecordingFileName(entry.fileName()))
        return {PcDeleteOutcome::notRecording, {}};
    // QFileInfo follows links; a link is judged as itself, so a dangling one can go too.
    if (!entry.isSymLink()) {
        if (!entry.exists())
            return {PcDeleteOutcome::missing, {}};
        if (entry.isDir())
            return {PcDeleteOutcome::notRecording, {}};
    }
    // unlink() removes a link itself and refuses directories.
    if (::unlink(QFile::encodeName(entry.filePath()).constData()) == 0)
        return {PcDeleteOutcome::deleted, {}};
    const int code = errno;
    if (code == ENOENT)
        return {PcDeleteOutcome::missing, {}};
    return {PcDeleteOutcome::failed, QString::fromLocal8Bit(std::strerror(code))};
}

} // namespace zv
