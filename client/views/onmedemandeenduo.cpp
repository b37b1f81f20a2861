#include "onmedemandeenduo.h"
