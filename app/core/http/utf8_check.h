#pragma once

#include <QByteArrayView>

namespace zv {

// True when `bytes` is well-formed UTF-8 as RFC 3629 defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF and no sequence cut short at the end.
bool isStrictUtf8(QByteArrayView bytes);

} // namespace zv
