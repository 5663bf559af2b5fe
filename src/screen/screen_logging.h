#pragma once

#include <QLoggingCategory>

/// The screen's messages (its fonts); QT_LOGGING_RULES="vintor.screen=false" hides them.
Q_DECLARE_LOGGING_CATEGORY(lcScreen)
