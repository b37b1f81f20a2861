#pragma once

#include <stdexcept>

class Utilitaires {
public:
    /// value rounded to that many decimals, a half going up (0.125 with 2 gives 0.13).
    /// Throws std::invalid_argument when decimals is below 1.
    static double floatVirgule(double value, int decimals);
};
