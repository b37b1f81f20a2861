/*
 * Defines the logging category shared by the photo code.
 */
#include "photolog.h"

Q_LOGGING_CATEGORY(lcPhoto, "velunor.photo")
