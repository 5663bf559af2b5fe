/*
 * Defines the category under which the sound code logs warnings.
 */
#include "media_logging.h"

Q_LOGGING_CATEGORY(lcSound, "vintor.sound")
