#pragma once
// ZuglBufferPool: the buffer objects that geometry keeps in one OpenGL
// context, and the names to delete there.
//
// A ZuglContext makes a pool when its OpenGL context has buffer objects; a
// geometry that uploads its vertices holds a count on the pool it uploaded
// into and draws from its block only through that pool's context. Blocks of
// many geometries share large buffers (a driver draws faster from a few
// large buffers than from one small buffer a geometry); a buffer goes when
// its last block is released. A geometry may release its block on any
// thread and while any context is current: an emptied buffer's name is
// queued, and the owning context deletes it the next time it begins or ends
// a render (OpenGL names may be deleted only where they live).
//
// The pool knows its OpenGL context by a marker buffer holding a cookie of
// its own, so a context that was destroyed and replaced by another (even at
// the same address) is never taken for it: the new context either lacks the
// name or holds something else under it.
//
// The bytes of live blocks are reported to the memory manager as external
// memory, from the upload until the geometry lets them go.
//
// A block is written where nothing drawn reads it yet, so the write never
// waits for drawing (a software rasteriser would otherwise finish every draw
// still reading the shared buffer first): straight into the buffer when the
// context keeps its buffers mapped (GL_ARB_buffer_storage: mapped once,
// persistent and coherent, when made), else through an unsynchronised
// mapping of the block's range, else as plain sub-data.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class ZuglBufferPool
{
public:
    // The buffer-object entry points of the context (bound by the caller
    // only when the extension is in the extension string).
    struct Procs
    {
        void (*gen)(int n, unsigned *names) = nullptr;
        void (*del)(int n, const unsigned *names) = nullptr;
        void (*bind)(unsigned target, unsigned name) = nullptr;
        void (*data)(unsigned target, std::intptr_t size, const void *data, unsigned usage) = nullptr;
        void (*sub_data)(unsigned target, std::intptr_t offset, std::intptr_t size,
                         const void *data) = nullptr;
        void (*get_sub_data)(unsigned target, std::intptr_t offset, std::intptr_t size, void *data) = nullptr;
        unsigned char (*is_buffer)(unsigned name) = nullptr;
        // Optional (GL_ARB_map_buffer_range): both or neither.
        void *(*map_range)(unsigned target, std::intptr_t offset, std::intptr_t size,
                           unsigned access) = nullptr;
        unsigned char (*unmap)(unsigned target) = nullptr;
        // Optional (GL_ARB_buffer_storage), used with map_range.
        void (*storage)(unsigned target, std::intptr_t size, const void *data, unsigned flags) = nullptr;
        int IsComplete() const { return gen && del && bind && data && sub_data && get_sub_data && is_buffer; }
        int CanMapRanges() const { return map_range && unmap; }
    };

    // A pool of the current context with its marker made; null when the
    // marker cannot be made. The caller holds the one count.
    static ZuglBufferPool *Create(const Procs &procs);

    void Ref() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Unref();

    const Procs &GetProcs() const { return m_procs; }

    // Whether the current OpenGL context is this pool's (its marker buffer
    // holds the cookie). Only while the pool is alive.
    int IsCurrent() const;
    // The owner (a ZuglContext) goes: queued names are forgotten and no
    // buffer of the pool is used again.
    void Kill();
    int IsAlive() const { return m_alive.load(std::memory_order_acquire); }

    // Shared buffers hold this many bytes (a larger block gets a buffer of
    // its own).
    static constexpr std::int64_t kBufferBytes = 4 << 20;

    // One array of a block: bytes from data.
    struct Piece
    {
        const void *data;
        std::int64_t bytes;
    };
    // Where a block lies.
    struct Block
    {
        unsigned name = 0; // the buffer, 0 when there is no block
        std::int64_t offset = 0;
        std::int64_t bytes = 0;
        unsigned char *mapped = nullptr; // the buffer's start when mapped for good
    };
    // Places the pieces one after the other (each on a 16-byte boundary,
    // the first also on a multiple of firstAlign bytes, so that a vertex
    // array's elements have whole indices from the buffer's start) into a
    // buffer: the block with the offset of the first piece; offsets (n of
    // them, may be null) get each piece's offset. No block (name 0, nothing
    // changed) when OpenGL refuses the memory. The pool's context must be
    // current.
    Block Place(const Piece *pieces, int n, std::int64_t *offsets, std::int64_t firstAlign = 16);
    // Place in two steps, for contents that depend on where they land:
    // Reserve finds the block for pieces of these sizes (offsets gets each
    // piece's offset, n at most kMaxPieces) without writing; Fill writes the
    // pieces there. Nothing is reserved when Reserve gives no block.
    static constexpr int kMaxPieces = 8;
    Block Reserve(const std::int64_t *bytes, int n, std::int64_t *offsets, std::int64_t firstAlign = 16);
    void Fill(const Block &block, const Piece *pieces, int n, const std::int64_t *offsets);
    // Lets a block go (any thread); a buffer left without blocks is queued
    // for the owner to delete, or forgotten when the pool is dead. The
    // block's bytes leave the external memory.
    void Release(const Block &block);
    // Deletes the queued names; the pool's context must be current.
    void DeletePending();

    // Bytes of live blocks (placed and not released), and the shared
    // buffers they lie in.
    std::int64_t GetBytes() const { return m_bytes.load(std::memory_order_relaxed); }
    int GetNumBuffers() const;

private:
    struct Buffer
    {
        unsigned name;
        std::int64_t size;
        std::int64_t used;     // bytes handed out from the start
        std::int64_t live;     // bytes of blocks not released
        unsigned char *mapped; // the whole buffer, mapped for good; or null
    };

    explicit ZuglBufferPool(const Procs &procs) : m_procs(procs) {}
    ~ZuglBufferPool();
    // A buffer of size bytes (contents undefined) bound nowhere: its name,
    // or 0.
    unsigned MakeBuffer(unsigned target, const void *data, std::int64_t size);
    // A shared buffer of size bytes: mapped for good into *mapped when the
    // context keeps buffers mapped, else as MakeBuffer (*mapped null).
    unsigned MakeSharedBuffer(std::int64_t size, unsigned char **mapped);
    // Writes the pieces at their offsets into the bound array buffer, whose
    // range [at, at + size) no draw uses yet.
    void Write(const Piece *pieces, int n, const std::int64_t *at, std::int64_t start, std::int64_t size);

    Procs m_procs;
    std::atomic<int> m_refs{1};
    std::atomic<int> m_alive{1};
    std::atomic<std::int64_t> m_bytes{0};
    unsigned m_marker = 0;
    std::uint32_t m_cookie[2] = {0, 0};
    mutable std::mutex m_lock;
    std::vector<unsigned> m_pending;
    std::vector<Buffer> m_buffers; // the last one is filled next
};
