#pragma once

#include <QString>

#include <exception>

namespace zv {

// Reports a handled error without telling the user. Callers rely on nothing but its return:
// it never fails and never throws. In this build it reports nowhere and returns at once.
//
//     } catch (...) {
//         captureSilent(std::current_exception(), {}, QStringLiteral("guide refresh"));
//     }
void captureSilent(std::exception_ptr error, const QString &stack, const QString &context) noexcept;
void captureSilent(const std::exception &error, const QString &stack, const QString &context) noexcept;

} // namespace zv
