#pragma once

#include <QLoggingCategory>

/// The window's messages, and those of the records it plays back; each area is switched on and
/// off by its name in QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
Q_DECLARE_LOGGING_CATEGORY(lcReplay)
