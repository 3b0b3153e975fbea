#include "features/recordings/pc/pc_log.h"

#include "core/async/timeout.h"
#include "core/crash/scrub_secrets.h"
#include "core/http/http_error.h"
#include "core/shell/shell_log.h"

#include <filesystem>
#include <system_error>

namespace zv {

Q_LOGGING_CATEGORY(lcPcRecorder, "zv.recordings.pc")

void pcLog(const QString &message)
{
    qCDebug(lcPcRecorder).noquote() << scrubSecrets(QStringLiteral("PC-REC: ") + message);
}

PcFileError::PcFileError(const QString &message, int code)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

PcFormatError::PcFormatError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

bool isSocketKind(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectionRefused:
    case HttpErrorKind::HostNotFound:
    case HttpErrorKind::RemoteClosed:
    case HttpErrorKind::Tls:
        return true;
    default:
        return false;
    }
}

// The system's wording of an errno-style code, else the error's own message.
QString systemWording(const std::error_code &code, const char *fallback)
{
    const std::string text = code ? code.message() : std::string();
    return QString::fromStdString(text.empty() ? std::string(fallback) : text);
}

} // namespace

QString pcWhy(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown");
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        if (e.isTimeout())
            return QStringLiteral("timeout");
        if (isSocketKind(e.kind()))
            return QStringLiteral("socket: ") + e.message();
        return QStringLiteral("http: ") + e.message();
    } catch (const TimeoutError &) {
        return QStringLiteral("timeout");
    } catch (const PcFileError &e) {
        return QStringLiteral("file: ") + QString::fromStdString(e.what());
    } catch (const std::filesystem::filesystem_error &e) {
        return QStringLiteral("file: ") + systemWording(e.code(), e.what());
    } catch (const std::system_error &e) {
        return QStringLiteral("file: ") + systemWording(e.code(), e.what());
    } catch (const PcFormatError &e) {
        return QStringLiteral("format: ") + QString::fromStdString(e.what());
    } catch (...) {
        return currentErrorTypeName();
    }
}

} // namespace zv
