#include "coupdecoeur.h"
