/*
 * Defines the shell's log category and turns the exception being handled into a type name.
 */
#include "core/shell/shell_log.h"

#include <QString>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace zv {

Q_LOGGING_CATEGORY(lcShell, "zv.shell")

QString currentErrorTypeName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    // Null outside a catch block.
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    // The demangler allocates with malloc, so the buffer is released with free; if it fails, the
    // mangled name is returned.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                           &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

} // namespace zv
