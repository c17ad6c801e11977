/*
 * Counts live scopes in one atomic, so nested or overlapping scopes keep Waiting() true.
 */
#include "Utils/LcGuiWaitScope.h"

#include <atomic>

namespace
{
std::atomic<int> g_waiting{0};
}

LcGuiWaitScope::LcGuiWaitScope()
{
    g_waiting.fetch_add(1);
}

LcGuiWaitScope::~LcGuiWaitScope()
{
    g_waiting.fetch_sub(1);
}

bool LcGuiWaitScope::Waiting()
{
    return g_waiting.load() > 0;
}
