#include "voirprofil.h"
