/*
 * Rounds a number to a given number of decimals by scaling, flooring and scaling back.
 */
#include "utilitaires.h"

#include <cmath>

double Utilitaires::floatVirgule(double value, int decimals)
{
    if (decimals < 1)
        throw std::invalid_argument("La décimale doit être supérieure ou égale à 1");
    const double m = std::pow(10.0, decimals);
    // Negative halves go up too: -0.125 with 2 gives -0.12.
    return std::floor(value * m + 0.5) / m;
}
