#pragma once
// LcResourceScope: made on entry to every exported framework function and
// every handler reachable from outside. It makes the resource folder that
// the module registered (LfSetResourceHandle) the calling thread's current
// one and restores the previous one on every return.

class LcResourceScope
{
public:
    LcResourceScope();
    ~LcResourceScope();
    LcResourceScope(const LcResourceScope &) = delete;
    LcResourceScope &operator=(const LcResourceScope &) = delete;

    // The calling thread's current resource folder (empty outside a scope).
    static const char *Current();

private:
    // The registered folder never changes once set, so the scope keeps
    // pointers: entering one allocates nothing.
    const char *m_saved;
};

// Registers the resource folder once: 16 when one is already registered
// (the first stays), 0 otherwise.
unsigned LfSetResourceHandle(const char *folder);
// The registered folder, or null.
const char *LfGetResourceHandle();
