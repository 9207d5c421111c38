#pragma once
// The logging category of the pages.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcModules)
