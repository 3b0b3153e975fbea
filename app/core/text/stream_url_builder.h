#pragma once

#include <QString>

namespace zv {

// Stream addresses of Xtream-Codes panels, built in one place for every user of them.
class StreamUrlBuilder
{
public:
    // The canonical form of a panel base address: trimmed, the scheme written in lower case
    // ("http://" put in front when there is no http or https scheme), no trailing slashes.
    // The rest keeps its case. Never fails; a missing host is not checked.
    static QString normaliseBase(const QString &url);
};

} // namespace zv
