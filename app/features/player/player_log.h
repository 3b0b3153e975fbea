/*
 * Declares the player's logging category and spells a bool as text.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace zv
