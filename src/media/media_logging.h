#pragma once

#include <QLoggingCategory>

/// The sound's messages; QT_LOGGING_RULES="vintor.sound=false" hides them.
Q_DECLARE_LOGGING_CATEGORY(lcSound)
