// Blocking queues and stacks of single values, and channels of coded
// messages over a queue. Each push and pop is one critical section on the
// container's lock cell; a pop waits on not-empty while it is empty, a push
// to a full bounded one on not-full.
//
// The kit's thread services run every thread in the caller's, so a wait
// that nobody else can end would never return. Before waiting, the
// container asks the farm's workers whether another thread is running; when
// none is, the call answers 0x20000022 at once and changes nothing.
#include "limemman.h"
#include "mt_vars.h"

#include <cstring>

namespace
{

// The cell shared by both containers. In a queue the next links close a ring, so a queued node
// never has a null next; in a stack they lead down to the bottom node, whose next is null.
struct Node
{
    Node *next;
    void *value;
};

// One coded message in transit. The record comes from the thread state's message free list, while
// its data is a separate block that the record owns until a pop or a failed push takes it away.
struct Message
{
    LtInt32 code;
    // Null for a message of size 0.
    void *data;
    LtNat32 size;
    // The size of the block behind data, which can exceed size when the block is a reused spare.
    LtNat32 capacity;
};

static_assert(sizeof(Message) <= 32, "the farm's message free list holds 32-byte records");

// Waits on signal while blocked() holds; false when nobody could end the wait.
template <typename Blocked>
bool WaitWhile(void *signal, void *lock, Blocked blocked)
{
    // The test runs again after each wake-up, since another thread may have taken the value or the
    // room first. The caller enters with the lock held and unlocks it itself after either result.
    while (blocked()) {
        if (!RlMultiThreadGetWorkers().othersRunning())
            return false;
        LiThreadDebugWait(signal, lock, 1);
    }
    return true;
}

} // namespace

// A ring needs only one end pointer: last gives the newest node and last->next the oldest, so both
// push and pop take constant time. last is null exactly when count is 0.
struct RlMultiThreadQueue
{
    void *lock;
    void *notEmpty;
    void *notFull;
    // Recomputed by each push and cleared by each pop, under the lock; it is what a push waits on.
    bool full;
    // The ring's last node; its successor is the first.
    Node *last;
    LtNat32 count;
    // 0 means unbounded: full then stays false and a push never waits.
    LtNat32 capacity;
    RlFreeList *nodes;
};

// Unlike the queue, the stack takes each node from the general allocator, so destroying it has to
// walk the nodes.
struct RlMultiThreadStack
{
    void *lock;
    void *notEmpty;
    void *notFull;
    bool full;
    Node *bottom;
    Node *top;
    LtNat32 count;
    LtNat32 capacity;
};

// The queue carries pointers to Message records and has its own lock; the channel's lock guards
// the spare buffer and its size.
struct RlMultiThreadChannel
{
    RlMultiThreadQueue *queue;
    void *argument;
    void *lock;
    // One spare data buffer, so that a steady stream of equal-sized
    // messages allocates nothing after the first.
    void *spare;
    LtNat32 spareSize;
};

namespace
{

// The lock and both signals, or none of them.
bool MakeCells(void *&lock, void *&notEmpty, void *&notFull)
{
    lock = LiThreadLockCreate();
    notEmpty = LiThreadSignalCreate();
    notFull = LiThreadSignalCreate();
    // All three are attempted before the test, so a failure may leave any mix of them; the ones
    // that were made are given back one by one.
    if (lock && notEmpty && notFull)
        return true;
    if (lock)
        LiThreadLockDestroy(lock);
    if (notEmpty)
        LiThreadSignalDestroy(notEmpty);
    if (notFull)
        LiThreadSignalDestroy(notFull);
    return false;
}

LtStatus FreeCells(void *lock, void *notEmpty, void *notFull)
{
    // The bitwise or does not short-circuit, so all three are destroyed even if one reports an
    // error, and the error bits are merged.
    return LiThreadLockDestroy(lock) | LiThreadSignalDestroy(notEmpty) | LiThreadSignalDestroy(notFull);
}

} // namespace

RlMultiThreadQueue *LiMultiThreadQueueCreate(LtNat32 capacity)
{
    auto *q = static_cast<RlMultiThreadQueue *>(LiAllocate(sizeof(RlMultiThreadQueue)));
    if (!q)
        return nullptr;
    std::memset(q, 0, sizeof *q);
    q->capacity = capacity;
    q->nodes = LiFreeListCreate(kRlMultiThreadNodeList, sizeof(Node));
    // MakeCells cleans up after itself on failure, which leaves just the free list and the queue
    // record to release here.
    if (!q->nodes || !MakeCells(q->lock, q->notEmpty, q->notFull)) {
        if (q->nodes)
            LiFreeListDestroy(q->nodes);
        LiDeallocate(q);
        return nullptr;
    }
    return q;
}

// Values still queued are not freed, as the queue knows them only as pointers. An owner that must
// release them drains the queue first, as LiMultiThreadChannelDestroy does.
LtStatus LiMultiThreadQueueDestroy(RlMultiThreadQueue *queue)
{
    if (!queue)
        return 0;
    // The nodes still queued go with the free list.
    LtStatus status = LiFreeListDestroy(queue->nodes);
    status |= FreeCells(queue->lock, queue->notEmpty, queue->notFull);
    LiDeallocate(queue);
    return status;
}

LtStatus LiMultiThreadQueuePush(void *value, RlMultiThreadQueue *queue)
{
    if (!queue)
        return 0x20000012;
    LiThreadDebugLock(queue->lock, "queue push");
    if (!WaitWhile(queue->notFull, queue->lock, [queue] { return queue->full; })) {
        LiThreadDebugUnlock(queue->lock, "queue push");
        return kRlMultiThreadWouldBlock;
    }
    auto *node = static_cast<Node *>(LiFreeListAllocate(queue->nodes));
    // Nothing has been linked or counted yet, so running out of memory leaves the queue as it was.
    if (!node) {
        LiThreadDebugUnlock(queue->lock, "queue push");
        return 6;
    }
    node->value = value;
    // The new node goes between the old last and the first. With A alone, A points to itself;
    // pushing B sets B->next to A and A->next to B, and last becomes B, so last->next is still A,
    // the oldest.
    if (queue->last) {
        node->next = queue->last->next;
        queue->last->next = node;
    } else {
        node->next = node;
    }
    queue->last = node;
    ++queue->count;
    // With capacity 2, the first push leaves count 1 and full false; the second makes count 2 and
    // full true, and a third has to wait.
    queue->full = queue->capacity != 0 && queue->count >= queue->capacity;
    // Room is left, so the wake-up is passed on to another push that may be waiting.
    if (!queue->full)
        LiThreadSignal(queue->notFull, 1);
    LiThreadSignal(queue->notEmpty, 1);
    LiThreadDebugUnlock(queue->lock, "queue push");
    return 0;
}

LtStatus LiMultiThreadQueuePop(void **value, RlMultiThreadQueue *queue)
{
    // Cleared before any check, so the caller reads null after a failed pop. A null can also be a
    // pushed value, so the status decides.
    if (value)
        *value = nullptr;
    if (!value || !queue)
        return 0x20000012;
    LiThreadDebugLock(queue->lock, "queue pop");
    if (!WaitWhile(queue->notEmpty, queue->lock, [queue] { return queue->count == 0; })) {
        LiThreadDebugUnlock(queue->lock, "queue pop");
        return kRlMultiThreadWouldBlock;
    }
    // count is not 0 here, so last is not null.
    Node *first = queue->last->next;
    if (first == queue->last)
        queue->last = nullptr;
    else
        queue->last->next = first->next;
    *value = first->value;
    // The value has to be read out before this, since the node goes back to the free list.
    LiFreeListDeallocate(queue->nodes, first);
    --queue->count;
    queue->full = false;
    // One push may have woken this pop while more values remain, so the next waiting pop is woken
    // in turn.
    if (queue->count)
        LiThreadSignal(queue->notEmpty, 1);
    LiThreadSignal(queue->notFull, 1);
    LiThreadDebugUnlock(queue->lock, "queue pop");
    return 0;
}

LtNat32 LiMultiThreadQueueLength(RlMultiThreadQueue *queue)
{
    return queue ? queue->count : 0;
}

RlMultiThreadStack *LiMultiThreadStackCreate(LtNat32 capacity)
{
    auto *s = static_cast<RlMultiThreadStack *>(LiAllocate(sizeof(RlMultiThreadStack)));
    if (!s)
        return nullptr;
    std::memset(s, 0, sizeof *s);
    s->capacity = capacity;
    if (!MakeCells(s->lock, s->notEmpty, s->notFull)) {
        LiDeallocate(s);
        return nullptr;
    }
    return s;
}

// The nodes are freed but the values they hold are not; those stay with whoever pushed them.
LtStatus LiMultiThreadStackDestroy(RlMultiThreadStack *stack)
{
    if (!stack)
        return 0;
    for (Node *n = stack->top; n;) {
        // The link is read before its node is freed.
        Node *next = n->next;
        LiDeallocate(n);
        n = next;
    }
    LtStatus status = FreeCells(stack->lock, stack->notEmpty, stack->notFull);
    LiDeallocate(stack);
    return status;
}

LtStatus LiMultiThreadStackPush(void *value, RlMultiThreadStack *stack)
{
    if (!stack)
        return 0x20000012;
    LiThreadDebugLock(stack->lock, "stack push");
    if (!WaitWhile(stack->notFull, stack->lock, [stack] { return stack->full; })) {
        LiThreadDebugUnlock(stack->lock, "stack push");
        return kRlMultiThreadWouldBlock;
    }
    auto *node = static_cast<Node *>(LiAllocate(sizeof(Node)));
    if (!node) {
        LiThreadDebugUnlock(stack->lock, "stack push");
        return 6;
    }
    node->value = value;
    node->next = stack->top;
    stack->top = node;
    if (!stack->bottom)
        stack->bottom = node;
    ++stack->count;
    stack->full = stack->capacity != 0 && stack->count >= stack->capacity;
    LiThreadSignal(stack->notEmpty, 1);
    LiThreadDebugUnlock(stack->lock, "stack push");
    return 0;
}

LtStatus LiMultiThreadStackPop(void **value, RlMultiThreadStack *stack)
{
    if (value)
        *value = nullptr;
    if (!value || !stack)
        return 0x20000012;
    LiThreadDebugLock(stack->lock, "stack pop");
    if (!WaitWhile(stack->notEmpty, stack->lock, [stack] { return stack->count == 0; })) {
        LiThreadDebugUnlock(stack->lock, "stack pop");
        return kRlMultiThreadWouldBlock;
    }
    Node *top = stack->top;
    stack->top = top->next;
    if (!stack->top)
        stack->bottom = nullptr;
    *value = top->value;
    LiDeallocate(top);
    --stack->count;
    stack->full = false;
    LiThreadSignal(stack->notFull, 1);
    LiThreadDebugUnlock(stack->lock, "stack pop");
    return 0;
}

LtNat32 LiMultiThreadStackLength(RlMultiThreadStack *stack)
{
    return stack ? stack->count : 0;
}

RlMultiThreadChannel *LiMultiThreadChannelCreate(void *argument)
{
    auto *c = static_cast<RlMultiThreadChannel *>(LiAllocate(sizeof(RlMultiThreadChannel)));
    if (!c)
        return nullptr;
    std::memset(c, 0, sizeof *c);
    c->argument = argument;
    // Capacity 0 makes the queue unbounded, so a channel push does not wait for room.
    c->queue = LiMultiThreadQueueCreate(0);
    c->lock = LiThreadLockCreate();
    if (!c->queue || !c->lock) {
        // Either part may be the one that failed; destroying a null queue does nothing and answers
        // 0.
        LiMultiThreadQueueDestroy(c->queue);
        if (c->lock)
            LiThreadLockDestroy(c->lock);
        LiDeallocate(c);
        return nullptr;
    }
    return c;
}

LtStatus LiMultiThreadChannelDestroy(RlMultiThreadChannel *channel)
{
    if (!channel)
        return 0;
    RlMultiThreadState *st = RlMultiThreadCurrent();
    // Messages never popped give back their data and their records.
    void *value = nullptr;
    // The count is tested first because a pop on an empty queue would wait or answer would-block.
    while (channel->queue->count && LiMultiThreadQueuePop(&value, channel->queue) == 0) {
        auto *m = static_cast<Message *>(value);
        LiDeallocate(m->data);
        if (st && st->messages)
            LiFreeListDeallocate(st->messages, m);
    }
    LtStatus status = LiMultiThreadQueueDestroy(channel->queue);
    status |= LiThreadLockDestroy(channel->lock);
    LiDeallocate(channel->spare);
    LiDeallocate(channel);
    return status;
}

// The data is copied, so the caller may reuse its own buffer on return. A message of size 0
// carries just its code, and data may then be null.
LtStatus LiMultiThreadChannelPush(LtInt32 code, const void *data, LtNat32 size, RlMultiThreadChannel *channel)
{
    if (!channel || (size && !data))
        return 0x20000012;
    RlMultiThreadState *st = RlMultiThreadCurrent();
    auto *m = st && st->messages ? static_cast<Message *>(LiFreeListAllocate(st->messages)) : nullptr;
    if (!m)
        return 6;
    // The zeroed data pointer is what later shows whether the spare was taken.
    std::memset(m, 0, sizeof *m);
    if (size) {
        LiThreadDebugLock(channel->lock, "channel push");
        // A spare of 100 bytes serves a message of 60: capacity becomes 100 and size 60. Clearing
        // the slot under the lock keeps two messages from sharing one block.
        if (channel->spare && channel->spareSize >= size) {
            m->data = channel->spare;
            m->capacity = channel->spareSize;
            channel->spare = nullptr;
            channel->spareSize = 0;
        }
        LiThreadDebugUnlock(channel->lock, "channel push");
        if (!m->data) {
            m->data = LiAllocate(size);
            m->capacity = size;
        }
        // A message whose data has nowhere to go is not queued.
        if (!m->data) {
            LiFreeListDeallocate(st->messages, m);
            return 0x20000006;
        }
        std::memcpy(m->data, data, size);
    }
    m->code = code;
    m->size = size;
    LtStatus status = LiMultiThreadQueuePush(m, channel->queue);
    // The queue took nothing on failure, so the data and the record are still owned here.
    if (status) {
        LiDeallocate(m->data);
        LiFreeListDeallocate(st->messages, m);
    }
    return status;
}

// The caller's buffer is reused from pop to pop and grows as needed. It must be null or a block
// that LiReallocate accepts, and it stays the caller's to free. A message of size 0 leaves buffer
// and capacity untouched.
LtStatus LiMultiThreadChannelPop(LtInt32 *code, void **buffer, LtNat32 *capacity,
                                 RlMultiThreadChannel *channel)
{
    if (code)
        *code = 0;
    if (!code || !buffer || !capacity || !channel)
        return 0x20000012;
    RlMultiThreadState *st = RlMultiThreadCurrent();
    void *value = nullptr;
    LtStatus status = LiMultiThreadQueuePop(&value, channel->queue);
    if (status)
        return status;
    auto *m = static_cast<Message *>(value);
    *code = m->code;
    if (m->size) {
        // With a capacity of 50, a message of 80 grows the buffer to 80; a later one of 60 fits,
        // and capacity stays 80. So capacity tells the buffer's size, not the message's.
        if (*capacity < m->size || !*buffer) {
            void *grown = LiReallocate(*buffer, m->size);
            // The old buffer and capacity are kept, but the message has already left the queue:
            // its code is reported and its data is dropped.
            if (!grown)
                status = 0x20000006;
            else
                *buffer = grown, *capacity = m->size;
        }
        if (!status)
            std::memcpy(*buffer, m->data, m->size);
        LiThreadDebugLock(channel->lock, "channel pop");
        // The block becomes the spare if the slot is empty, recorded with its full capacity rather
        // than the message's size. Nulling m->data keeps the deallocation below from freeing it.
        if (!channel->spare) {
            channel->spare = m->data;
            channel->spareSize = m->capacity;
            m->data = nullptr;
        }
        LiThreadDebugUnlock(channel->lock, "channel pop");
        LiDeallocate(m->data);
    }
    if (st && st->messages)
        LiFreeListDeallocate(st->messages, m);
    return status;
}

LtStatus LiMultiThreadChannelFlush(LtMultiThreadFlushFunc handler, void **buffer, LtNat32 *capacity,
                                   RlMultiThreadChannel *channel, void *userData)
{
    if (!handler || !buffer || !capacity || !channel)
        return 0x20000012;
    LtStatus status = 0;
    // The count is taken once, so messages the handler itself pushes wait for a later flush and
    // cannot keep this loop going.
    for (LtNat32 n = channel->queue->count; n; --n) {
        LtInt32 code = 0;
        LtStatus popped = LiMultiThreadChannelPop(&code, buffer, capacity, channel);
        status |= popped;
        // The failure codes of the pop, such as 0x20000022 and 0x20000006, have bit 2 set. The
        // handler is not called for that message and later ones stay queued, whereas a failing
        // handler only adds its bits to the result.
        if (popped & 2)
            break;
        status |= handler(code, *buffer, userData);
    }
    return status;
}
