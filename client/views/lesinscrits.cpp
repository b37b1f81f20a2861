#include "lesinscrits.h"
