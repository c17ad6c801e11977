#pragma once
// The interface of a queue of traversal work: items in order, plus a pending
// high code (taken before the items) and a pending low code (taken once the
// items are gone).

class LcUComponent;

class LcOcTraversalQueue
{
public:
    LcOcTraversalQueue() = default;
    LcOcTraversalQueue(const LcOcTraversalQueue &) = delete;
    LcOcTraversalQueue &operator=(const LcOcTraversalQueue &) = delete;
    virtual ~LcOcTraversalQueue();
    // Returns once the queue is drained and its consumer waits for more.
    virtual void Flush() = 0;
    virtual void EnterLow(int code) = 0;
    virtual void EnterHigh(int code) = 0;
    virtual void Enter(void *item) = 0;
    // A code (nonzero), or 0 with *item set to the next item.
    virtual int Remove(void **item) = 0;
    // Drops every item; pending codes stay.
    virtual void Clear() = 0;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
