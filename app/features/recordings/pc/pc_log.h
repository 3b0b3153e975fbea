#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <stdexcept>

namespace zv {

// The recorder engine's diagnostic lines: the recorder, its captures, the schedule store.
Q_DECLARE_LOGGING_CATEGORY(lcPcRecorder)

// Writes "PC-REC: " and the message. Stream addresses carry the panel's login and Qt's error
// texts repeat them, so every line passes scrubSecrets first. Name a recording as "#" + id.
void pcLog(const QString &message);

// A file could not be opened, written, flushed or deleted; the message is the system's own
// wording ("No space left on device"). `code` is the errno behind it, 0 when unknown.
class PcFileError : public std::runtime_error
{
public:
    explicit PcFileError(const QString &message, int code = 0);
    int code() const { return m_code; }

private:
    int m_code;
};

// Input that is not what it claims to be: a playlist that cannot be read, one over the size
// limit, a tag with a value that does not parse.
class PcFormatError : public std::runtime_error
{
public:
    explicit PcFormatError(const QString &message);
};

// The short wording of a caught error in PC-REC lines: "http: …", "timeout", "socket: …",
// "file: …", "format: …", else the error's type name. Call it with std::current_exception()
// inside a catch block.
QString pcWhy(std::exception_ptr error);

} // namespace zv
