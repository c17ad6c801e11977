// tkScriptActivity: whether a script runs in this process now. A script
// parser counts itself active from Run until Stop or a kill (its event
// handlers may run at any time in between) and for every call into a
// script's code. While any script is active the control treats its callers
// as untrusted (tkControl::GetInterfaceSafetyOptions), as a page's script
// host would ask of it: a call that reaches the control while a script runs
// may come from that script.
#pragma once

#include <atomic>

class tkScriptActivity
{
public:
    static void Enter() { Count().fetch_add(1, std::memory_order_acq_rel); }
    static void Leave() { Count().fetch_sub(1, std::memory_order_acq_rel); }
    static bool IsActive() { return Count().load(std::memory_order_acquire) > 0; }

    // Active for the life of the scope.
    class Scope
    {
    public:
        Scope() { Enter(); }
        ~Scope() { Leave(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

private:
    static std::atomic<int> &Count()
    {
        static std::atomic<int> count{0};
        return count;
    }
};
