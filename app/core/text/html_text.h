#pragma once

#include <QString>

namespace zv {

// Plain text with line breaks from the HTML fragments that feeds and providers put into
// descriptions: br and closing block tags end lines, other tags become spaces, the common named
// references and numeric references are decoded (a reference to 0, to a surrogate or beyond
// U+10FFFF stays as written), spaces are folded and trimmed. Pure; any thread.
QString htmlToText(const QString &html);

} // namespace zv
