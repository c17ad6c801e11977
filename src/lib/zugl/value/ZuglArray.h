// ZuglArray: the untyped storage of the drawing layer's vertex arrays: a
// block of bytes from the memory manager (4-byte alignment) and its size.
// The block is null when the size is 0. The array owns the block; it cannot
// be copied. The typed arrays (ZuglArrayf, ZuglArray3f, ...) wrap one each.
// A small block made while a memory pool is in use on the thread
// (LcUMemoryPool::Use: a document's pages being decoded) comes from that
// pool and goes back to it.
#pragma once

class LcUMemoryPool;

class ZuglArray
{
public:
    ZuglArray() = default;
    ~ZuglArray();
    ZuglArray(const ZuglArray &) = delete;
    ZuglArray &operator=(const ZuglArray &) = delete;

    // Component "ZuglArray".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    int GetSize() const { return m_size; }
    void *GetData() { return m_data; }
    const void *GetData() const { return m_data; }
    // Resizes the block, keeping its leading bytes; 0 frees it. Returns 0
    // (array unchanged) for a negative size or when memory is exhausted.
    int SetSize(int bytes);
    // Same size and the same bytes (or the same block).
    int Equals(const ZuglArray &other) const;
    // Exchanges the blocks of two arrays.
    void Swap(ZuglArray &other);

private:
    // A block of bytes bytes, from the thread's pool when it has one and
    // the size is one it serves; *pool says where it came from.
    static void *Take(int bytes, LcUMemoryPool **pool);
    static void Give(void *data, int bytes, LcUMemoryPool *pool);

    int m_size = 0;
    void *m_data = nullptr;
    LcUMemoryPool *m_pool = nullptr;
};
