// Shader events: numbered moments of shading (a thread starts, a polygon
// becomes current, a ray is traced) that event handlers follow. A handler
// carries one callback and one data word per event; registering it puts it
// on the list of every event whose callback is set at that moment, and a
// signal calls those callbacks in registration order. The event table hangs
// off the shading context and is shared by every render thread's copy.
#pragma once

#include "lisystem.h"

struct RlShadingContext;

constexpr LtNat32 kRlEventCount = 28;

typedef LtStatus (*RlEventCallBack)(RlShadingContext *context, LtNat32 event, void *data);
struct RlEventHandler;
typedef LtStatus (*RlEventDestructor)(RlEventHandler *handler);

struct RlEventHandler
{
    RlEventCallBack callbacks[kRlEventCount];
    void *data[kRlEventCount];
    RlEventHandler *links[kRlEventCount];
    RlEventDestructor destructor;
    RlEventHandler *next;
};

// One list head per event, then the list of all registered handlers
// (newest first).
struct RlEventTable
{
    RlEventHandler *heads[kRlEventCount];
    RlEventHandler *all;
};

LI_EXPORT RlEventHandler *LiEventHandlerCreate(void);
// Calls the destructor and frees the handler, unregistering it first when
// it is still registered.
LI_EXPORT LtStatus LiEventHandlerDestroy(RlEventHandler *handler);
LI_EXPORT LtStatus LiEventHandlerCallBackSet(RlEventHandler *handler, LtNat32 event,
                                             RlEventCallBack callback);
LI_EXPORT RlEventCallBack LiEventHandlerCallBackGet(RlEventHandler *handler, LtNat32 event);
LI_EXPORT LtStatus LiEventHandlerDataSet(RlEventHandler *handler, LtNat32 event, void *data);
LI_EXPORT void *LiEventHandlerDataGet(RlEventHandler *handler, LtNat32 event);
LI_EXPORT LtStatus LiEventHandlerDestructorSet(RlEventHandler *handler, RlEventDestructor destructor);
LI_EXPORT LtStatus LiEventHandlerRegister(RlEventHandler *handler);
LI_EXPORT LtStatus LiEventHandlerUnregister(RlEventHandler *handler);
LI_EXPORT LtStatus LiEventSignal(LtNat32 event, void *data);
// The signal for a given shading context, for callers that pass fixed
// event numbers (anything above 27 calls nothing and answers 0x20000012).
LI_EXPORT LtStatus RlEventDispatch(RlShadingContext *context, LtNat32 event, void *data);
LI_EXPORT RlEventHandler *RlEventFirstHandler(void);
// The module's initialise and terminate steps, and the release of a render
// thread's copy (which shares the main table).
LI_EXPORT LtStatus RlEventInitialise(void);
LI_EXPORT LtStatus RlEventTerminate(void);
LI_EXPORT LtStatus RlEventThreadRelease(RlShadingContext *copy);
