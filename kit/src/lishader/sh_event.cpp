// Event handlers and the event table of the shading context. The table
// takes no lock: render threads only walk it, and handlers are registered
// and unregistered while no render runs.
#include "lishader.h"
#include "limemman.h"

#include <cstring>

namespace
{

// Returned for a null handler, an event number out of range or a missing context or table.
constexpr LtStatus kBad = 0x20000012;

// Thread contexts are copied from the main one together with this pointer, so they reach the same
// table and see the same handlers.
RlEventTable *Table()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlEventTable *>(c->eventState) : nullptr;
}

// Searches the list of all handlers and not the event lists, because a handler registered with no
// callbacks is on no event list.
bool Registered(const RlEventTable *table, const RlEventHandler *handler)
{
    for (const RlEventHandler *h = table->all; h; h = h->next)
        if (h == handler)
            return true;
    return false;
}

} // namespace

RlEventHandler *LiEventHandlerCreate(void)
{
    auto *handler = static_cast<RlEventHandler *>(LiAllocate(sizeof(RlEventHandler)));
    if (handler)
        std::memset(handler, 0, sizeof(*handler));
    return handler;
}

LtStatus LiEventHandlerDestroy(RlEventHandler *handler)
{
    if (!handler)
        return 0;
    // A handler destroyed while registered would stay on the lists that
    // render threads walk: it leaves them first.
    if (RlEventTable *table = Table(); table && Registered(table, handler))
        LiEventHandlerUnregister(handler);
    // The destructor runs while the handler's memory is still valid and must not free it. The
    // handler is freed whatever status the destructor returns.
    LtStatus status = handler->destructor ? handler->destructor(handler) : 0;
    LiDeallocate(handler);
    return status;
}

LtStatus LiEventHandlerCallBackSet(RlEventHandler *handler, LtNat32 event, RlEventCallBack callback)
{
    if (!handler || event >= kRlEventCount)
        return kBad;
    // This changes the callback but not the lists. A callback set for a new event after
    // registration is not called until the handler is unregistered and registered again; replacing
    // one that was set at registration takes effect at once.
    handler->callbacks[event] = callback;
    return 0;
}

RlEventCallBack LiEventHandlerCallBackGet(RlEventHandler *handler, LtNat32 event)
{
    // Null stands for an empty callback as well as for a null handler or a bad event number.
    return handler && event < kRlEventCount ? handler->callbacks[event] : nullptr;
}

LtStatus LiEventHandlerDataSet(RlEventHandler *handler, LtNat32 event, void *data)
{
    if (!handler || event >= kRlEventCount)
        return kBad;
    // RlEventDispatch does not pass this pointer on: a callback receives the data of the signal
    // instead.
    handler->data[event] = data;
    return 0;
}

void *LiEventHandlerDataGet(RlEventHandler *handler, LtNat32 event)
{
    return handler && event < kRlEventCount ? handler->data[event] : nullptr;
}

LtStatus LiEventHandlerDestructorSet(RlEventHandler *handler, RlEventDestructor destructor)
{
    if (!handler)
        return kBad;
    handler->destructor = destructor;
    return 0;
}

LtStatus LiEventHandlerRegister(RlEventHandler *handler)
{
    RlEventTable *table = Table();
    // The links live inside the handler, so it can be on each list only once. Appending the last
    // handler of a list again would link it to itself, and the walk would never end.
    if (!handler || !table || Registered(table, handler))
        return kBad;
    // The handler joins the lists of the events whose callbacks are set
    // now, at their ends, so each list runs in registration order.
    for (LtNat32 event = 0; event < kRlEventCount; ++event) {
        if (!handler->callbacks[event])
            continue;
        handler->links[event] = nullptr;
        RlEventHandler **at = &table->heads[event];
        while (*at)
            at = &(*at)->links[event];
        *at = handler;
    }
    // This list grows at its front, unlike the event lists. With A then B registered for one
    // event, the event runs A, B while the list of all handlers reads B, A.
    handler->next = table->all;
    table->all = handler;
    return 0;
}

LtStatus LiEventHandlerUnregister(RlEventHandler *handler)
{
    RlEventTable *table = Table();
    if (!handler || !table || !Registered(table, handler))
        return kBad;
    for (RlEventHandler **at = &table->all; *at; at = &(*at)->next)
        if (*at == handler) {
            *at = handler->next;
            break;
        }
    handler->next = nullptr;
    // Every event list is searched, whatever callbacks are set now, because a callback may have
    // been cleared since the handler joined the list.
    for (LtNat32 event = 0; event < kRlEventCount; ++event)
        for (RlEventHandler **at = &table->heads[event]; *at; at = &(*at)->links[event])
            if (*at == handler) {
                *at = handler->links[event];
                handler->links[event] = nullptr;
                break;
            }
    return 0;
}

// A failing callback does not stop the walk, and the last nonzero status is returned: 5, 0, 7
// gives 7, and 5, 0 gives 5. Without a context or table there is nobody to call and the answer is
// 0.
LtStatus RlEventDispatch(RlShadingContext *context, LtNat32 event, void *data)
{
    if (event >= kRlEventCount)
        return kBad;
    const auto *table = context ? static_cast<const RlEventTable *>(context->eventState) : nullptr;
    if (!table)
        return 0;
    LtStatus result = 0;
    for (RlEventHandler *h = table->heads[event]; h;) {
        // The link is taken first: a callback may not change the lists, but
        // the walk must not depend on what it leaves in the handler.
        RlEventHandler *next = h->links[event];
        // The callback may have been cleared after registration while the handler stayed on the
        // list.
        if (RlEventCallBack callback = h->callbacks[event])
            if (LtStatus status = callback(context, event, data))
                result = status;
        h = next;
    }
    return result;
}

LtStatus LiEventSignal(LtNat32 event, void *data)
{
    if (event >= kRlEventCount)
        return kBad;
    return RlEventDispatch(RlShadingContextGet(), event, data);
}

RlEventHandler *RlEventFirstHandler(void)
{
    RlEventTable *table = Table();
    // The newest registration comes first, and the caller goes on through next.
    return table ? table->all : nullptr;
}

LtStatus RlEventInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    // A second call keeps the existing table and its handlers.
    if (c->eventState)
        return 0;
    auto *table = static_cast<RlEventTable *>(LiAllocate(sizeof(RlEventTable)));
    if (!table)
        return 0x20000006;
    std::memset(table, 0, sizeof(*table));
    c->eventState = table;
    return 0;
}

// Destroys the handlers that are still registered along with the table, so their owners must not
// use them afterwards. The last failing destructor's status is returned.
LtStatus RlEventTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    auto *table = c ? static_cast<RlEventTable *>(c->eventState) : nullptr;
    if (!table)
        return 0;
    LtStatus result = 0;
    RlEventHandler *all = table->all;
    // The table is emptied before the handlers go, so LiEventHandlerDestroy no longer finds them
    // registered and skips the unlinking, and a destructor that signals an event reaches no freed
    // handler.
    std::memset(table, 0, sizeof(*table));
    for (RlEventHandler *h = all; h;) {
        // Read before the handler that holds it is freed.
        RlEventHandler *next = h->next;
        if (LtStatus status = LiEventHandlerDestroy(h))
            result = status;
        h = next;
    }
    LiDeallocate(table);
    c->eventState = nullptr;
    return result;
}

LtStatus RlEventThreadRelease(RlShadingContext *)
{
    // A thread's context only borrows the shared table, so there is nothing of its own to free.
    return 0;
}
