#pragma once

#include <QByteArray>
#include <QString>

namespace zv::test {

// The path of a file under tests/fixtures/ ("m3u/edge_cases.m3u"): found through ZV_SOURCE_DIR
// when set, else through the source folder this build was made from.
QString fixturePath(const QString &relative);
// Its bytes; empty when it cannot be read.
QByteArray readFixture(const QString &relative);

// The hexadecimal digest of `text` by a coreutils tool ("sha1sum", "sha256sum"), so expected
// values do not come from the code under test; empty when the tool does not answer.
QString referenceDigest(const QString &tool, const QString &text);

} // namespace zv::test
