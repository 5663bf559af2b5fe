/*
 * Defines the window and replay logging categories that the header declares.
 */
#include "app_logging.h"

Q_LOGGING_CATEGORY(lcWindow, "vintor.window")
Q_LOGGING_CATEGORY(lcReplay, "vintor.replay")
