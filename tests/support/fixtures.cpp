#include "support/fixtures.h"

#include <QDir>
#include <QFile>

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

} // namespace zv::test
