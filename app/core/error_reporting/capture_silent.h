#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace zv {

// Reports a handled error without telling the user. Callers rely on nothing but its return:
// it never fails and never throws. In this build it reports nowhere and returns at once.
//
//     } catch (...) {
//         captureSilent(std::current_exception(), {}, QStringLiteral("guide refresh"));
//     }
void captureSilent(std::exception_ptr error, const QString &stack, const QString &context) noexcept;
void captureSilent(const std::exception &error, const QString &stack, const QString &context) noexcept;

// Hears each report as it would leave: its context and the error's text. Tests use it to see
// what a report carries; none is set otherwise. Any thread.
using SilentReportListener = std::function<void(const QString &context, const QString &error)>;
void setSilentReportListener(SilentReportListener listener);

} // namespace zv
