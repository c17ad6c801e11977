// LcOpNotify: the interface of every lock holder and watcher of the review
// state. A holder is told of changes that its watch locks cover, asked to
// give a lock up for a conflicting request (RevokeOk) and told when it is
// gone (Revoke). The default forms of the typed notifications fall back to
// the plain Notify with the parts concerned.
#pragma once

#include "state/LcOpPluginEnum.h"

class LcOaFragment;
class LcOaNode;
class LcOpDelta;
class LcOpElementClass;
class LcOpLock;
class LcOpStateEvent;

class LcOpNotify : public LcOpPluginEnum
{
public:
    LcOpNotify() = default;
    // Nothing is copied: a holder's locks stay its own.
    LcOpNotify(const LcOpNotify &) {}
    LcOpNotify &operator=(const LcOpNotify &) { return *this; }
    virtual ~LcOpNotify();

    virtual void Notify(unsigned parts, Access access) = 0;
    virtual void NotifyNode(const LcOaNode *node, unsigned parts, Access access);
    virtual void NotifyFragment(const LcOaFragment *fragment, unsigned parts, Access access);
    // With a class that has a part: Notify(parts | that part); else nothing.
    virtual void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access);
    virtual void NotifyEvent(const LcOpStateEvent *event, Access access);
    // A shadow class with a part: Notify(parts | part) for lock type 0,
    // nothing otherwise; every other case NotifyElement.
    virtual void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                             Access access);
    // Whether the holder gives the lock up for a conflicting request.
    virtual int RevokeOk(LcOpLock *lock) = 0;
    // The lock is gone; the holder must not pass it to Unlock.
    virtual void Revoke(LcOpLock *lock) = 0;
};
