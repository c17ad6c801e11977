// tkScriptActivity: which review states have a script running against them
// now. A script parser counts itself active from Run until Stop or a kill
// (its event handlers may run at any time in between) and for every call
// into a script's code, for the review state behind the object its host
// added as m_state. While a state has an active script, the control of that
// state treats its callers as untrusted (tkControl::GetInterfaceSafetyOptions),
// as a page's script host would ask of it: a call that reaches the control
// while a script runs against it may come from that script. Controls of
// other states are not affected.
//
// A parser whose object is no review state of this module (or none) counts
// for every state: what its script can reach is not known.
#pragma once

#include <map>
#include <mutex>

class LcOpState;

class tkScriptActivity
{
public:
    // `owner`: the state the script runs against; null for one not known.
    static void Enter(const LcOpState *owner)
    {
        std::lock_guard<std::mutex> lock(Lock());
        ++Counts()[owner];
    }
    static void Leave(const LcOpState *owner)
    {
        std::lock_guard<std::mutex> lock(Lock());
        auto it = Counts().find(owner);
        if (it != Counts().end() && --it->second <= 0)
            Counts().erase(it);
    }
    // How many scripts are active against `state`, those of no known state
    // included.
    static int CountFor(const LcOpState *state)
    {
        std::lock_guard<std::mutex> lock(Lock());
        int n = 0;
        for (const auto &entry : Counts())
            if (entry.first == state || entry.first == nullptr)
                n += entry.second;
        return n;
    }
    static bool IsActiveFor(const LcOpState *state) { return CountFor(state) > 0; }
    // Whether any script is active in the process.
    static bool IsActive()
    {
        std::lock_guard<std::mutex> lock(Lock());
        return !Counts().empty();
    }

    // Active for the life of the scope.
    class Scope
    {
    public:
        explicit Scope(const LcOpState *owner) : m_owner(owner) { Enter(owner); }
        ~Scope() { Leave(m_owner); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const LcOpState *m_owner;
    };

private:
    static std::mutex &Lock()
    {
        static std::mutex m;
        return m;
    }
    static std::map<const LcOpState *, int> &Counts()
    {
        static std::map<const LcOpState *, int> counts;
        return counts;
    }
};
