#include "recherche.h"
