// A double raised to an unsigned integer power by repeated squaring.
#include "ss_state.h"

double LiIntPower(double x, uint32_t n)
{
    double result = 1.0;
    while (n > 0) {
        if (n & 1u)
            result *= x;
        n >>= 1;
        x *= x;
    }
    return result;
}
