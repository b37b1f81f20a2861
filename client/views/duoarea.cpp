#include "duoarea.h"
