#pragma once
// LcUAction: one unit of work of an LcUActionQueue. DoAction runs on a worker
// thread and only does the work; ProcessResult runs later on the thread that
// owns the queue and completes it there. CancelAction is called on the owner's
// thread while DoAction may be running on a worker, so an action that honours
// it keeps its stop flag atomic.
//
// Actions are allocated through LcUMemory; deleting one gives back the size of
// its actual class.

#include <cstddef>

class LcUAction
{
public:
    LcUAction() = default;
    LcUAction(const LcUAction &) = delete;
    LcUAction &operator=(const LcUAction &) = delete;
    virtual ~LcUAction() = default;

    // The work, on worker thread `threadIndex` (0 to the queue's thread count - 1).
    virtual void DoAction(int threadIndex) = 0;
    // Completes the action on the owner's thread: non-zero tells the queue to
    // delete it, 0 that it belongs to someone else again.
    virtual int ProcessResult() = 0;
    // Asks a running action to stop early; does nothing by default.
    virtual void CancelAction() {}

    // Null when memory is exhausted (the constructor is then not run).
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size) noexcept;
};
