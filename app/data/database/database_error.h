#pragma once

#include <QString>

#include <stdexcept>

namespace zv {

// A failed database statement, or a database that could not be opened or was closed.
// `code` is SQLite's extended result code (0 when the failure did not come from SQLite).
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_code(code) {}

    int code() const { return m_code; }
    // The primary result code, such as SQLITE_CONSTRAINT or SQLITE_BUSY.
    int primaryCode() const { return m_code & 0xff; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_code;
};

// A write refused by the query layer before any SQL ran: a required column is missing, a
// NOT NULL column is given NULL, or a value breaks a length rule.
class InvalidDataError : public DatabaseError
{
public:
    InvalidDataError(const QString &column, const QString &reason)
        : DatabaseError(QStringLiteral("Invalid data for %1: %2").arg(column, reason))
        , m_column(column), m_reason(reason) {}

    const QString &column() const { return m_column; }
    const QString &reason() const { return m_reason; }

private:
    QString m_column;
    QString m_reason;
};

} // namespace zv
