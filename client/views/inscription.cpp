#include "inscription.h"
