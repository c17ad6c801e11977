// Projection of vertices through the evaluated view without clipping:
// screen x, y and z divided by w (0 when w is 0), and w beside them.
#include "hl_state.h"

#include "liview.h"

void RlHiddenLineProject(const double *world, double *screen)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    const double *m = s->worldToScreen;
    double h[4];
    for (int j = 0; j < 4; ++j)
        h[j] = world[0] * m[j] + world[1] * m[4 + j] + world[2] * m[8 + j] + m[12 + j];
    const double inv = h[3] != 0 ? 1 / h[3] : 0;
    for (int j = 0; j < 3; ++j)
        screen[j] = h[j] * inv;
    screen[3] = h[3];
}
