#include "player/pb_format.h"

namespace zv {

QString pbRedact(const QString &text)
{
    return text;
}

std::optional<QString> pbMpvLogType(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}

QString pbHost(const QString &)
{
    return QStringLiteral("?");
}

QString pbContainer(const QString &)
{
    return QStringLiteral("-");
}

std::optional<std::int64_t> pbByteSize(const std::optional<QString> &)
{
    return std::nullopt;
}

QString pbTok(const std::optional<QString> &text, int max)
{
    return text ? text->left(max) : QStringLiteral("-");
}

QString pbUaTok(const std::optional<QString> &text)
{
    return text ? text->left(48) : QStringLiteral("-");
}

std::optional<std::int64_t> pbInt(const std::optional<QString> &)
{
    return std::nullopt;
}

std::optional<double> pbDouble(const std::optional<QString> &)
{
    return std::nullopt;
}

std::optional<bool> pbYesNo(const std::optional<QString> &)
{
    return std::nullopt;
}

QString pbCaller(const QList<std::source_location> &)
{
    return QStringLiteral("?");
}

} // namespace zv
