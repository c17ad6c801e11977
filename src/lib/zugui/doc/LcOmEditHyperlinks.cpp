#include "doc/LcOmEditHyperlinks.h"

namespace
{
int g_calls = 0;
LcOpState *g_state = nullptr;
const LcOaPathLink *g_item = nullptr;
} // namespace

void LcOmEditHyperlinks(LcOpState *state, const LcOaPathLink *item)
{
    ++g_calls;
    g_state = state;
    g_item = item;
}

int LcOmEditHyperlinksCalls(LcOpState **state, const LcOaPathLink **item)
{
    if (state)
        *state = g_state;
    if (item)
        *item = g_item;
    return g_calls;
}
