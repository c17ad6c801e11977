// The render queue of session views and its render thread: the application
// thread queues render requests and wraps entity changes in a counted edit
// lock, one render-queue thread renders the queued requests in order, and
// every other thread renders synchronously but never beside a queued
// render. The queue starts disabled (a push renders at once); action 0 of
// RlRenderQueueAction enables it, and the first push on the application
// thread after that starts the thread.
#pragma once

#include "lisystem.h"

struct RlSessionViewRecord;

// Request flags that steer the queue (the low bits are the view's render
// selectors).
enum : LtNat32
{
    kRlQueueRender = 0x19,
    kRlQueueRedisplay = 0x04,
    kRlQueueReplaced = 0x1D,
    kRlQueueUpdate = 0x02,
    kRlQueueFront = 0x20000,
    kRlQueueInterrupt = 0x40000,
    kRlQueueEmpty = 0x80000,
    kRlQueueNoInterrupt = 0x200000,
    kRlQueueSynchronous = 0x800000,
};

// Edit lock options.
enum : LtNat32
{
    kRlEditWait = 0x01,
    kRlEditEmpty = 0x02,
    kRlEditDrop = 0x04,
    kRlEditRestart = 0x08,
};

// Queues a render request of the view (or renders it at once, see above).
LI_EXPORT LtStatus RlRenderQueuePush(RlSessionViewRecord *record, LtNat32 request);
// Removes the queued requests of the view (all of them for none).
LI_EXPORT LtStatus RlRenderQueueDropView(RlSessionViewRecord *record);
// The actions of LiRenderQueueAction; `data` is a kit value or none.
LI_EXPORT LtStatus RlRenderQueueAction(LtNat32 action, void *data);
LI_EXPORT LtStatus RlRenderQueueLockForEdit(LtNat32 options);
LI_EXPORT LtStatus RlRenderQueueUnlockForEdit(void);
// 1 while the queue is enabled.
int RlRenderQueueIsEnabled();
// Whether a render should stop at its next interrupt check.
bool RlRenderQueueInterruptRequested();
// Shuts the queue down at the session manager's termination and leaves it
// disabled.
LI_EXPORT LtStatus RlRenderQueueTerminate(void);

// What renders a request: RlSessionViewExecute unless a test gives its
// own. Answers the previous one.
typedef LtStatus (*RlRenderQueueExecuteFunc)(RlSessionViewRecord *record, LtNat32 request);
LI_EXPORT RlRenderQueueExecuteFunc RlRenderQueueSetExecute(RlRenderQueueExecuteFunc execute);
// The application thread's edit lock depth: 0 outside a lock, and 0 while
// the queue is disabled or has no thread (the lock does nothing then).
LI_EXPORT LtNat32 RlRenderQueueEditDepth(void);
