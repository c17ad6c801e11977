// LcOpCommentPlugin: a plug-in that supplies comments and tags from a source
// outside the review document (an issue tracker, a site's mark-up store).
// Begin gives an iterator over the source's items for a review state;
// NotifyLock gives a lock through which the source tells the caller when its
// items change. The review walks the registered plug-ins of this kind to
// keep new comment identities above every identity a source already uses.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOpCommentIt;
class LcOpLock;
class LcOpNotify;
class LcOpState;
class LcUWideStringBuffer;

class LcOpCommentPlugin : public LcOpPlugin
{
public:
    LcOpCommentPlugin(unsigned bits, const char *name, int version);
    LcOpCommentPlugin(const LcOpCommentPlugin &other) = default;
    LcOpCommentPlugin &operator=(const LcOpCommentPlugin &other) = default;

    // The name of the source as users see it.
    void GetUserString(LcUWideStringBuffer *out) { IGetUserString(out); }
    // A new iterator on the first item for the state; the caller deletes it.
    LcOpCommentIt *Begin(LcOpState *state) { return IBegin(state); }
    // A lock that notifies when the source's items change; the caller keeps
    // it while it shows the items.
    LcOpLock *NotifyLock(LcOpState *state, LcOpNotify *notify) { return INotifyLock(state, notify); }

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_COMMENT; }

    // Component "LcOpCommentPlugin"; starts LcOpPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    virtual void IGetUserString(LcUWideStringBuffer *out) = 0;
    virtual LcOpCommentIt *IBegin(LcOpState *state) = 0;
    virtual LcOpLock *INotifyLock(LcOpState *state, LcOpNotify *notify) = 0;
};
