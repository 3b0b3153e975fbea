/*
 * Declares lcDatabase so that its includers can log under one shared Qt category.
 */
#pragma once

#include <QLoggingCategory>

namespace zv {
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
}
