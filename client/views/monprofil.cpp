#include "monprofil.h"
