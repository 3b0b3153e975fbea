/*
 * Locates and reads test data on disk, and gets digests from an external tool for tests to compare
 * against.
 */
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace zv::test {

QString fixturePath(const QString &relative)
{
    QString root = qEnvironmentVariable("ZV_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(ZV_TEST_SOURCE_DIR);
    return QDir(root).filePath(QStringLiteral("tests/fixtures/") + relative);
}

QByteArray readFixture(const QString &relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString referenceDigest(const QString &tool, const QString &text)
{
    QProcess process;
    process.start(tool);
    process.write(text.toUtf8());
    // The tool reads to the end of its input, so without this it would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(10'000))
        return {};
    const QByteArray out = process.readAllStandardOutput();
    // Output such as "ab12  -" is cut at its first space, leaving "ab12".
    return QString::fromLatin1(out.left(out.indexOf(' ')));
}

} // namespace zv::test
