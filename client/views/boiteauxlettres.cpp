#include "boiteauxlettres.h"
