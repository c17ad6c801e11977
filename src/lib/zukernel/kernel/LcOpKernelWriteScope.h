// LcOpKernelWriteScope: the kernel's own write lock on parts for the span
// of one of its file operations (load, clear, append, save). It has no
// holder, so nothing is recorded for undo; with force it revokes every
// conflicting lock without asking. Closing it tells every watcher of the
// parts at once (no edit batching, none of the kernel's own bookkeeping)
// and releases the lock. A refused scope holds no lock and tells nobody.
#pragma once

class LcOpKernel;
class LcOpLock;

class LcOpKernelWriteScope
{
public:
    LcOpKernelWriteScope(LcOpKernel *kernel, unsigned parts, int force);
    ~LcOpKernelWriteScope() { Close(); }
    LcOpKernelWriteScope(const LcOpKernelWriteScope &) = delete;
    LcOpKernelWriteScope &operator=(const LcOpKernelWriteScope &) = delete;

    int IsLocked() const { return m_lock != nullptr; }
    void Close();

private:
    LcOpKernel *m_kernel;
    unsigned m_parts;
    LcOpLock *m_lock;
};
