/*
 * Holds the one definition of the logging category the header declares.
 */
#include "screen_logging.h"

Q_LOGGING_CATEGORY(lcScreen, "vintor.screen")
