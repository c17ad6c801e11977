// zlib stream filter: deflate on writing, inflate on reading, one zlib
// stream per flush.
#include "stream/LcUZFilter.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "stream/LcUStreamSink.h"

namespace
{

LcUComponent s_component;
std::atomic<long long> s_reads_on_thread{0};

// What WriteFlush writes for the bytes of one zlib stream: a fresh deflate
// state (a reset one deflates the same), the strategy and dictionary of the
// stream, and one Z_FINISH over all of it. Above level 0 deflate's output
// does not depend on how its input was cut into calls.
class ZSegmentEncoder : public LcUStreamFilter::SegmentEncoder
{
public:
    ZSegmentEncoder(int level, int strategy, std::vector<unsigned char> dictionary)
        : m_level(level), m_strategy(strategy), m_dictionary(std::move(dictionary))
    {}

    Result Encode(const unsigned char *data, std::size_t size, std::vector<unsigned char> *out) const override
    {
        out->clear();
        if (size > 0xffffffffu)
            return eFAILED;
        z_stream z{};
        int result = deflateInit2(&z, m_level, Z_DEFLATED, 15, 8, m_strategy);
        if (result != Z_OK)
            return result == Z_MEM_ERROR ? eOUT_OF_MEMORY : eFAILED;
        if (!m_dictionary.empty() &&
            deflateSetDictionary(&z, m_dictionary.data(), (uInt)m_dictionary.size()) != Z_OK) {
            deflateEnd(&z);
            return eFAILED;
        }
        out->resize((std::size_t)deflateBound(&z, (uLong)size) + 16);
        z.next_in = const_cast<unsigned char *>(data);
        z.avail_in = (uInt)size;
        z.next_out = out->data();
        z.avail_out = (uInt)out->size();
        for (;;) {
            result = deflate(&z, Z_FINISH);
            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK && result != Z_BUF_ERROR) {
                deflateEnd(&z);
                out->clear();
                return eFAILED;
            }
            // The bound should hold; grow rather than trust it.
            std::size_t used = out->size() - z.avail_out;
            out->resize(out->size() * 2);
            z.next_out = out->data() + used;
            z.avail_out = (uInt)(out->size() - used);
        }
        out->resize(out->size() - z.avail_out);
        deflateEnd(&z);
        return eENCODED;
    }

private:
    int m_level;
    int m_strategy;
    std::vector<unsigned char> m_dictionary;
};

// What reading inflates from one segment's bytes, alone: a fresh inflate
// state per zlib stream, the dictionary and read limit of when it was made.
class ZSegmentDecoder : public LcUStreamFilter::SegmentDecoder
{
public:
    ZSegmentDecoder(std::vector<unsigned char> dictionary, long long limit)
        : m_dictionary(std::move(dictionary)), m_limit(limit)
    {}

    int Decode(const unsigned char *data, std::size_t size, std::size_t most,
               std::vector<unsigned char> *out) const override
    {
        out->clear();
        if (m_limit > 0 && (unsigned long long)m_limit < most)
            most = (std::size_t)m_limit;
        // Deflate gives at most 1032 bytes for each byte it reads, so a
        // segment whose stored size claims more than its data can give is
        // refused by the output check below without the claim being
        // allocated first.
        constexpr std::size_t kMostPerByte = 1032;
        if (size < (SIZE_MAX - kMostPerByte) / kMostPerByte)
            most = std::min(most, size * kMostPerByte + kMostPerByte);
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return 0;
        out->resize(most);
        std::size_t at = 0;     // input consumed
        std::size_t filled = 0; // output produced
        int open = 0;           // inside a zlib stream
        int ok = 1;
        while (ok) {
            if (at == size || (!open && data[at] == 0))
                break; // the data end; sound only between zlib streams
            open = 1;
            const std::size_t in = std::min<std::size_t>(size - at, 0x40000000u);
            // One byte of room beyond most tells output past it.
            unsigned char spare = 0;
            const int room = filled < most;
            z.next_in = const_cast<unsigned char *>(data + at);
            z.avail_in = (uInt)in;
            z.next_out = room ? out->data() + filled : &spare;
            z.avail_out = room ? (uInt)std::min<std::size_t>(most - filled, 0x40000000u) : 1u;
            int result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_NEED_DICT) {
                if (m_dictionary.empty() ||
                    inflateSetDictionary(&z, m_dictionary.data(), (uInt)m_dictionary.size()) != Z_OK) {
                    ok = 0;
                    break;
                }
                result = Z_OK;
            }
            const std::size_t consumed = in - z.avail_in;
            const std::size_t produced =
                room ? (std::size_t)std::min<std::size_t>(most - filled, 0x40000000u) - z.avail_out
                     : 1u - z.avail_out;
            if (!room && produced > 0) {
                ok = 0; // more than most
                break;
            }
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                ok = 0;
                break;
            }
            if (consumed == 0 && produced == 0 && result != Z_STREAM_END) {
                ok = 0;
                break;
            }
            at += consumed;
            filled += produced;
            if (result == Z_STREAM_END) {
                inflateReset(&z);
                open = 0;
            }
        }
        inflateEnd(&z);
        if (!ok || open) {
            out->clear();
            return 0;
        }
        out->resize(filled);
        return 1;
    }

private:
    std::vector<unsigned char> m_dictionary;
    long long m_limit;
};

} // namespace

struct LcUZFilter::State
{
    z_stream deflater{};
    z_stream inflater{};
    int deflating = 0;
    int inflating = 0;
};

// The thread that deflates a zlib stream's blocks while the writer fills
// the next ones. Between a flush and the next block it waits, so the
// writing thread may then use the deflater itself; the deflated bytes wait
// here until the writing thread hands them on.
struct LcUZFilter::Background
{
    // Blocks the writer may fill besides the filter's own buffer: enough
    // that it never waits while the thread has work.
    static constexpr int kExtraBlocks = 3;

    z_stream *z = nullptr;
    int block_size = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    // Under the mutex: blocks to deflate in order, blocks free for the
    // writer, what came out, and whether a block is being deflated.
    std::deque<std::pair<unsigned char *, int>> queue;
    std::vector<unsigned char *> free;
    std::vector<unsigned char> deflated;
    int busy = 0;
    int stop = 0;
    int failed = 0;
    // The writing thread's own: the extra blocks, and the bytes it is
    // handing on.
    std::vector<unsigned char *> extra;
    std::vector<unsigned char> handing;

    void Run()
    {
        std::vector<unsigned char> out;
        for (;;) {
            std::pair<unsigned char *, int> block;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stop || !queue.empty(); });
                if (stop)
                    return;
                block = queue.front();
                queue.pop_front();
                busy = 1;
            }
            const int ok = DeflateBlock(block.first, block.second, &out);
            {
                std::lock_guard<std::mutex> lock(mutex);
                deflated.insert(deflated.end(), out.begin(), out.end());
                free.push_back(block.first);
                busy = 0;
                if (!ok)
                    failed = 1;
            }
            settled.notify_all();
        }
    }

    // What the writing thread's deflate of the block gives, without a flush.
    int DeflateBlock(unsigned char *in, int count, std::vector<unsigned char> *out)
    {
        out->clear();
        z->next_in = in;
        z->avail_in = (uInt)count;
        for (;;) {
            const std::size_t used = out->size();
            out->resize(used + (std::size_t)block_size);
            z->next_out = out->data() + used;
            z->avail_out = (uInt)block_size;
            const int result = deflate(z, Z_NO_FLUSH);
            out->resize(out->size() - z->avail_out);
            if (result == Z_STREAM_ERROR)
                return 0;
            if (z->avail_in == 0 && z->avail_out > 0)
                return 1;
        }
    }
};

// The thread that inflates a read's data ahead of the reader. It runs the
// loop Fill runs, block after block, into blocks of its own; where Fill
// calls the next sink the thread asks the reading thread, which answers
// from ReadLock and makes the call itself, so the sink sees what it sees
// without the thread. An input block used up is asked for at once: its
// bytes are processed then, as Fill processes them after each inflate, and
// the next block's lock result is held until the inflater wants it.
struct LcUZFilter::ReadAhead
{
    // Inflated blocks between the reader and the thread.
    static constexpr int kBlocks = 6;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;    // to the thread: a block freed, an answer, stop
    std::condition_variable settled; // to the reader: a block, an ask, the end

    z_stream *z = nullptr;
    int block_size = 0;
    std::vector<unsigned char> dictionary;
    long long limit = 0;
    long long inflated = 0;
    int member_open = 0;
    int end_of_data = 0;

    // The thread allocates nothing: free holds at most every block (its
    // room reserved), ready is a ring of as many.
    std::vector<unsigned char *> blocks;
    std::vector<unsigned char *> free;
    std::pair<unsigned char *, int> ready[kBlocks] = {};
    int ready_first = 0;
    int ready_count = 0;
    // The ask: process that many bytes of the input held, then lock the next.
    int asking = 0;
    int process = 0;
    // Its answer.
    int answered = 0;
    int process_ok = 1;
    int lock_ok = 1;
    const unsigned char *answer_in = nullptr;
    int answer_avail = 0;
    // The thread's end: 1 when the data ended, -1 when the read failed;
    // tail bytes of the input held are processed then.
    int ended = 0;
    int tail = 0;
    int memory_failed = 0;
    int stop = 0;

    // The thread's own: the input held and how much of it inflate used.
    int holding = 0;
    int held_lock_ok = 1;
    const unsigned char *held = nullptr;
    int held_size = 0;
    int used = 0;

    void Run()
    {
        for (;;) {
            unsigned char *block = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stop || !free.empty(); });
                if (stop)
                    return;
                block = free.back();
                free.pop_back();
            }
            int filled = 0;
            const int result = FillBlock(block, &filled);
            int end = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (result > 0 && filled > 0)
                    ready[(ready_first + ready_count++) % kBlocks] = {block, filled};
                else
                    free.push_back(block);
                if (result < 0)
                    return;
                if (result == 0 || end_of_data) {
                    end = ended = result ? 1 : -1;
                    tail = holding && held_lock_ok ? used : 0;
                }
            }
            settled.notify_all();
            if (end)
                return;
        }
    }

    // The next input through the reader: process what was used of the
    // input held and lock the next. 1 when processed, 0 when that failed,
    // -1 when stopped.
    int Ask(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        asking = 1;
        process = count;
        answered = 0;
        settled.notify_all();
        wake.wait(lock, [this] { return stop || answered; });
        if (stop)
            return -1;
        holding = process_ok;
        held_lock_ok = lock_ok;
        held = answer_in;
        held_size = answer_avail;
        used = 0;
        return process_ok;
    }

    // Fill's ReadLock of the next sink.
    int Lock(const unsigned char **in, int *avail)
    {
        if (!holding) {
            const int asked = Ask(0);
            if (asked <= 0)
                return asked;
        }
        if (!held_lock_ok)
            return 0;
        *in = held ? held + used : nullptr;
        *avail = held ? held_size - used : 0;
        return 1;
    }

    // Fill's ReadProcess: an input used up is processed and the next locked.
    int Process(int count)
    {
        used += count;
        if (used < held_size)
            return 1;
        return Ask(used);
    }

    // Fill on the thread: 1 when the block is full or the data ended, 0
    // when the read failed, -1 when stopped.
    int FillBlock(unsigned char *block, int *filledOut)
    {
        int filled = 0;
        int result = 1;
        while (filled < block_size && !end_of_data) {
            const unsigned char *in = nullptr;
            int avail = 0;
            const int locked = Lock(&in, &avail);
            if (locked <= 0) {
                result = locked;
                break;
            }
            if (!in || avail == 0) {
                if (member_open) {
                    result = 0;
                    break;
                }
                end_of_data = 1;
                break;
            }
            if (!member_open && in[0] == 0) {
                end_of_data = 1;
                break;
            }
            member_open = 1;
            z->next_in = const_cast<unsigned char *>(in);
            z->avail_in = (uInt)avail;
            z->next_out = block + filled;
            z->avail_out = (uInt)(block_size - filled);
            int inflated_result = inflate(z, Z_NO_FLUSH);
            if (inflated_result == Z_NEED_DICT) {
                if (dictionary.empty() ||
                    inflateSetDictionary(z, dictionary.data(), (uInt)dictionary.size()) != Z_OK) {
                    result = 0;
                    break;
                }
                inflated_result = Z_OK;
            }
            const int consumed = avail - (int)z->avail_in;
            const int produced = (block_size - filled) - (int)z->avail_out;
            const int processed = Process(consumed);
            if (processed <= 0) {
                result = processed;
                break;
            }
            if (inflated_result == Z_MEM_ERROR) {
                memory_failed = 1;
                result = 0;
                break;
            }
            if (inflated_result != Z_OK && inflated_result != Z_STREAM_END &&
                inflated_result != Z_BUF_ERROR) {
                result = 0;
                break;
            }
            if (consumed == 0 && produced == 0 && inflated_result != Z_STREAM_END) {
                result = 0;
                break;
            }
            filled += produced;
            inflated += produced;
            if (limit > 0 && inflated > limit) {
                result = 0;
                break;
            }
            if (inflated_result == Z_STREAM_END) {
                inflateReset(z);
                member_open = 0;
            }
        }
        *filledOut = filled;
        return result;
    }
};

LcUZFilter::LcUZFilter(int bufferSize, int level)
    : m_block_size(bufferSize < 64 ? 64 : (bufferSize > (1 << 24) ? (1 << 24) : (bufferSize + 7) & ~7)),
      m_level(level < -1 || level > 9 ? -1 : level)
{}

LcUZFilter::~LcUZFilter()
{
    Release();
}

int LcUZFilter::Initialise()
{
    if (s_component.Initialise("LcUZFilter", "LcUZFilter.cpp")) {
        LcUError::Initialise();
        LcUStreamSink::Initialise();
    }
    return 1;
}

int LcUZFilter::Terminate()
{
    if (s_component.Terminate()) {
        LcUStreamSink::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcUZFilter::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcUZFilter::SetStrategy(int strategy)
{
    m_strategy = strategy < eDEFAULT_STRATEGY || strategy > eFIXED ? eDEFAULT_STRATEGY : strategy;
}

void LcUZFilter::SetDictionary(const unsigned char *bytes, int size)
{
    if (!bytes || size <= 0)
        m_dictionary.clear();
    else
        m_dictionary.assign(bytes, bytes + size);
}

const char *LcUZFilter::GetName() const
{
    return "libzlib";
}

int LcUZFilter::Fail(int zlibResult)
{
    Release();
    if (zlibResult == Z_MEM_ERROR)
        LcUMemory::ReportExternalAllocFailure();
    return 0;
}

void LcUZFilter::Release()
{
    StopBackground();
    StopReadAhead();
    m_blocks = 0;
    if (m_state) {
        if (m_state->deflating)
            deflateEnd(&m_state->deflater);
        if (m_state->inflating)
            inflateEnd(&m_state->inflater);
        delete m_state;
        m_state = nullptr;
    }
    if (m_buffer) {
        DeallocBlock(m_buffer, m_block_size);
        m_buffer = nullptr;
    }
    m_out = nullptr;
    m_out_size = m_out_used = 0;
    m_pending = 0;
    m_read_pos = m_read_length = 0;
    m_member_open = 0;
    m_end_of_data = 0;
}

// ---------------------------------------------------------------------------
// Writing

std::shared_ptr<const LcUStreamFilter::SegmentEncoder> LcUZFilter::MakeSegmentEncoder() const
{
    if (m_level == 0)
        return nullptr;
    return std::make_shared<ZSegmentEncoder>(m_level, m_strategy, m_dictionary);
}

int LcUZFilter::IsHoldingWriteState() const
{
    return m_buffer && m_state && m_state->deflating && !m_state->inflating && !m_background && !m_pending &&
           !m_out;
}

std::shared_ptr<const LcUStreamFilter::SegmentDecoder> LcUZFilter::MakeSegmentDecoder() const
{
    return std::make_shared<ZSegmentDecoder>(m_dictionary, m_read_limit);
}

int LcUZFilter::WriteBegin(const LcUWriteStream *)
{
    if (m_keep_write_state && IsHoldingWriteState()) {
        // The last stream's deflater was reset at the flush that ended its
        // last zlib stream, or never took a byte: it goes on at the level
        // it has and the strategy it was last set to.
        m_blocks = 0;
        m_locked = nullptr;
        TakeMemberSettings();
        return 1;
    }
    Release();
    m_buffer = AllocBlock(m_block_size);
    m_state = new State;
    if (!m_buffer)
        return Fail();
    if (int result = deflateInit2(&m_state->deflater, m_level, Z_DEFLATED, 15, 8, m_strategy); result != Z_OK)
        return Fail(result);
    m_applied_strategy = m_strategy;
    m_state->deflating = 1;
    TakeMemberSettings();
    return 1;
}

void LcUZFilter::TakeMemberSettings()
{
    m_member_strategy = m_strategy;
    m_member_dictionary = m_dictionary;
}

int LcUZFilter::StartMember()
{
    z_stream &z = m_state->deflater;
    // Nothing was deflated since the stream began or was reset, so the
    // parameters change without output.
    if (m_member_strategy != m_applied_strategy) {
        if (deflateParams(&z, m_level, m_member_strategy) != Z_OK)
            return 0;
        m_applied_strategy = m_member_strategy;
    }
    if (!m_member_dictionary.empty() &&
        deflateSetDictionary(&z, m_member_dictionary.data(), (uInt)m_member_dictionary.size()) != Z_OK)
        return 0;
    return 1;
}

int LcUZFilter::WriteLock(unsigned char **block, int *size)
{
    if (!m_buffer || !m_state || !m_state->deflating)
        return 0;
    if (m_background && !m_locked) {
        // The next free block; deflated bytes are handed on while waiting
        // for one.
        Background &bg = *m_background;
        for (;;) {
            if (!HandOnDeflated(0))
                return 0;
            std::unique_lock<std::mutex> lock(bg.mutex);
            if (bg.failed)
                return 0;
            if (!bg.free.empty()) {
                m_locked = bg.free.back();
                bg.free.pop_back();
                break;
            }
            bg.settled.wait(lock, [&bg] { return bg.failed || !bg.free.empty(); });
        }
    }
    *block = m_background ? m_locked : m_buffer;
    *size = m_block_size;
    return 1;
}

int LcUZFilter::StartBackground()
{
    // Without the blocks or the thread, the stream is deflated here.
    auto *bg = new Background;
    bg->z = &m_state->deflater;
    bg->block_size = m_block_size;
    for (int i = 0; i < Background::kExtraBlocks; ++i) {
        unsigned char *block = AllocBlock(m_block_size);
        if (!block)
            break;
        bg->extra.push_back(block);
        bg->free.push_back(block);
    }
    if ((int)bg->extra.size() == Background::kExtraBlocks) {
        try {
            bg->thread = std::thread([bg] { bg->Run(); });
        } catch (const std::system_error &) {
        }
    }
    if (!bg->thread.joinable()) {
        for (unsigned char *block : bg->extra)
            DeallocBlock(block, m_block_size);
        delete bg;
        return 0;
    }
    m_background = bg;
    m_locked = nullptr;
    return 1;
}

void LcUZFilter::StopBackground()
{
    if (!m_background)
        return;
    Background *bg = m_background;
    m_background = nullptr;
    {
        std::lock_guard<std::mutex> lock(bg->mutex);
        bg->stop = 1;
    }
    bg->wake.notify_all();
    bg->thread.join();
    for (unsigned char *block : bg->extra)
        DeallocBlock(block, m_block_size);
    delete bg;
    m_locked = nullptr;
}

int LcUZFilter::HandOnDeflated(int wait)
{
    Background &bg = *m_background;
    {
        std::unique_lock<std::mutex> lock(bg.mutex);
        if (wait)
            bg.settled.wait(lock, [&bg] { return bg.failed || (bg.queue.empty() && !bg.busy); });
        if (bg.failed)
            return 0;
        bg.handing.swap(bg.deflated);
    }
    // Into the next sink's blocks as deflate would have put them: each one
    // passed on once full, the last one held for more.
    LcUStreamSink *next = GetSink();
    const std::size_t size = bg.handing.size();
    std::size_t at = 0;
    int ok = next != nullptr || size == 0;
    while (ok && at < size) {
        if (!m_out) {
            if (!next->WriteLock(&m_out, &m_out_size) || !m_out || m_out_size <= 0) {
                m_out = nullptr;
                ok = 0;
                break;
            }
            m_out_used = 0;
        }
        const std::size_t n = std::min(size - at, (std::size_t)(m_out_size - m_out_used));
        std::memcpy(m_out + m_out_used, bg.handing.data() + at, n);
        m_out_used += (int)n;
        at += n;
        if (m_out_used == m_out_size && !PushOutput())
            ok = 0;
    }
    bg.handing.clear();
    return ok;
}

int LcUZFilter::PushOutput()
{
    if (!m_out)
        return 1;
    LcUStreamSink *next = GetSink();
    int used = m_out_used;
    m_out = nullptr;
    m_out_size = m_out_used = 0;
    return next && next->WriteProcess(used);
}

int LcUZFilter::Deflate(int flush)
{
    LcUStreamSink *next = GetSink();
    if (!next)
        return 0;
    z_stream &z = m_state->deflater;
    for (;;) {
        if (!m_out) {
            if (!next->WriteLock(&m_out, &m_out_size) || !m_out || m_out_size <= 0) {
                m_out = nullptr;
                return 0;
            }
            m_out_used = 0;
        }
        z.next_out = m_out + m_out_used;
        z.avail_out = (uInt)(m_out_size - m_out_used);
        int result = deflate(&z, flush);
        m_out_used = m_out_size - (int)z.avail_out;
        if (result == Z_STREAM_ERROR)
            return 0;
        if (m_out_used == m_out_size && !PushOutput())
            return 0;
        if (flush == Z_FINISH) {
            if (result == Z_STREAM_END)
                return 1;
        } else if (z.avail_in == 0 && z.avail_out > 0) {
            return 1;
        }
    }
}

int LcUZFilter::WriteProcess(int count)
{
    if (!m_buffer || !m_state || !m_state->deflating || count < 0 || count > m_block_size)
        return 0;
    if (count == 0)
        return 1;
    // A zlib stream's first block is deflated here, so that a short stream
    // starts no thread; the thread takes the blocks after it, and stays for
    // the later zlib streams until writing ends. Without a thread, here.
    if (!m_background && m_write_thread && m_level != 0 && m_blocks == 1)
        StartBackground();
    if (!m_pending && !StartMember())
        return 0;
    ++m_blocks;
    if (m_background) {
        // The thread has deflated every block before a flush, so it is
        // waiting while StartMember above changes the deflater.
        Background &bg = *m_background;
        {
            std::lock_guard<std::mutex> lock(bg.mutex);
            bg.queue.emplace_back(m_locked ? m_locked : m_buffer, count);
        }
        m_locked = nullptr;
        m_pending = 1;
        bg.wake.notify_one();
        return HandOnDeflated(0);
    }
    z_stream &z = m_state->deflater;
    z.next_in = m_buffer;
    z.avail_in = (uInt)count;
    m_pending = 1;
    return Deflate(Z_NO_FLUSH);
}

int LcUZFilter::WriteFlush()
{
    if (!m_state || !m_state->deflating)
        return 0;
    // Every block handed to the thread is deflated and its bytes are in
    // the next sink's blocks; the thread waits, and the stream ends here.
    if (m_background && !HandOnDeflated(1))
        return 0;
    m_blocks = 0;
    if (m_pending) {
        z_stream &z = m_state->deflater;
        z.next_in = m_buffer;
        z.avail_in = 0;
        if (!Deflate(Z_FINISH) || !PushOutput())
            return 0;
        deflateReset(&z);
        m_pending = 0;
    }
    // The next zlib stream begins here: it takes the settings of now.
    TakeMemberSettings();
    return LcUStreamFilter::WriteFlush();
}

int LcUZFilter::WriteEnd()
{
    int lost = m_pending || m_out;
    if (!lost && m_keep_write_state && m_state && m_state->deflating) {
        // Held for the next stream; a thread ends with this one.
        StopBackground();
        m_blocks = 0;
        return 1;
    }
    Release();
    return !lost;
}

// ---------------------------------------------------------------------------
// Reading

int LcUZFilter::ReadBegin(const LcUReadStream *)
{
    Release();
    m_buffer = AllocBlock(m_block_size);
    m_state = new State;
    if (!m_buffer)
        return Fail();
    if (int result = inflateInit(&m_state->inflater); result != Z_OK)
        return Fail(result);
    m_state->inflating = 1;
    m_inflated = 0;
    return 1;
}

int LcUZFilter::Fill()
{
    LcUStreamSink *next = GetSink();
    if (!next)
        return 0;
    z_stream &z = m_state->inflater;
    int filled = 0;
    while (filled < m_block_size && !m_end_of_data) {
        const unsigned char *in = nullptr;
        int avail = 0;
        if (!next->ReadLock(&in, &avail) || avail < 0)
            return 0;
        if (!in || avail == 0) {
            // The data may end only between zlib streams.
            if (m_member_open)
                return 0;
            m_end_of_data = 1;
            break;
        }
        if (!m_member_open && in[0] == 0) {
            m_end_of_data = 1;
            break;
        }
        m_member_open = 1;
        z.next_in = const_cast<unsigned char *>(in);
        z.avail_in = (uInt)avail;
        z.next_out = m_buffer + filled;
        z.avail_out = (uInt)(m_block_size - filled);
        int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_NEED_DICT) {
            // Only the dictionary held is offered; zlib refuses it when its
            // Adler-32 is not the one the stream asks for.
            if (m_dictionary.empty() ||
                inflateSetDictionary(&z, m_dictionary.data(), (uInt)m_dictionary.size()) != Z_OK)
                return 0;
            result = Z_OK;
        }
        int consumed = avail - (int)z.avail_in;
        int produced = (m_block_size - filled) - (int)z.avail_out;
        if (!next->ReadProcess(consumed))
            return 0;
        if (result == Z_MEM_ERROR) {
            // zlib takes its window at the first output.
            LcUMemory::ReportExternalAllocFailure();
            return 0;
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return 0;
        // Every step moves: otherwise the data can never finish.
        if (consumed == 0 && produced == 0 && result != Z_STREAM_END)
            return 0;
        filled += produced;
        m_inflated += produced;
        if (m_read_limit > 0 && m_inflated > m_read_limit)
            return 0;
        if (result == Z_STREAM_END) {
            inflateReset(&z);
            m_member_open = 0;
        }
    }
    m_read_pos = 0;
    m_read_length = filled;
    return 1;
}

int LcUZFilter::ReadLock(const unsigned char **block, int *size)
{
    if (!m_buffer || !m_state || !m_state->inflating)
        return 0;
    if (m_read_pos == m_read_length) {
        if (m_read_ahead) {
            if (!TakeReadAhead())
                return 0;
        } else {
            if (!Fill())
                return 0;
            // The data go on past a full block: the thread inflates the
            // rest while this one is read.
            if (m_read_thread && !m_end_of_data && m_read_length == m_block_size)
                StartReadAhead();
        }
    }
    if (m_read_pos == m_read_length) {
        *block = nullptr;
        *size = 0;
        return 1;
    }
    *block = (m_read_block ? m_read_block : m_buffer) + m_read_pos;
    *size = m_read_length - m_read_pos;
    return 1;
}

int LcUZFilter::StartReadAhead()
{
    auto *ra = new ReadAhead;
    ra->z = &m_state->inflater;
    ra->block_size = m_block_size;
    ra->dictionary = m_dictionary;
    ra->limit = m_read_limit;
    ra->inflated = m_inflated;
    ra->member_open = m_member_open;
    ra->free.reserve(ReadAhead::kBlocks);
    for (int i = 0; i < ReadAhead::kBlocks; ++i) {
        unsigned char *block = AllocBlock(m_block_size);
        if (!block)
            break;
        ra->blocks.push_back(block);
        ra->free.push_back(block);
    }
    if ((int)ra->blocks.size() == ReadAhead::kBlocks) {
        try {
            ra->thread = std::thread([ra] { ra->Run(); });
        } catch (const std::system_error &) {
        }
    }
    if (!ra->thread.joinable()) {
        // Without the blocks or the thread, the data are inflated here.
        for (unsigned char *block : ra->blocks)
            DeallocBlock(block, m_block_size);
        delete ra;
        return 0;
    }
    m_read_ahead = ra;
    ++s_reads_on_thread;
    return 1;
}

long long LcUZFilter::GetReadsInflatedOnThread()
{
    return s_reads_on_thread;
}

int LcUZFilter::TakeReadAhead()
{
    ReadAhead &ra = *m_read_ahead;
    LcUStreamSink *next = GetSink();
    std::unique_lock<std::mutex> lock(ra.mutex);
    if (m_read_block) {
        ra.free.push_back(m_read_block);
        m_read_block = nullptr;
        ra.wake.notify_all();
    }
    m_read_pos = m_read_length = 0;
    for (;;) {
        if (ra.asking) {
            // The thread's call of the next sink, made here.
            const int process = ra.process;
            lock.unlock();
            int processOk = process == 0 || (next && next->ReadProcess(process));
            int lockOk = 0;
            const unsigned char *in = nullptr;
            int avail = 0;
            if (processOk)
                lockOk = next && next->ReadLock(&in, &avail) && avail >= 0;
            lock.lock();
            ra.process_ok = processOk;
            ra.lock_ok = lockOk;
            ra.answer_in = in;
            ra.answer_avail = avail;
            ra.asking = 0;
            ra.answered = 1;
            ra.wake.notify_all();
            continue;
        }
        if (ra.ready_count > 0) {
            m_read_block = ra.ready[ra.ready_first].first;
            m_read_length = ra.ready[ra.ready_first].second;
            ra.ready_first = (ra.ready_first + 1) % ReadAhead::kBlocks;
            --ra.ready_count;
            m_inflated += m_read_length;
            return 1;
        }
        if (ra.ended) {
            const int tail = ra.tail;
            const int failed = ra.ended < 0;
            const int memory = ra.memory_failed;
            ra.tail = 0;
            ra.memory_failed = 0;
            lock.unlock();
            if (tail > 0 && !(next && next->ReadProcess(tail)))
                return 0;
            if (failed) {
                if (memory)
                    LcUMemory::ReportExternalAllocFailure();
                return 0;
            }
            m_end_of_data = 1;
            return 1;
        }
        ra.settled.wait(lock);
    }
}

void LcUZFilter::StopReadAhead()
{
    if (!m_read_ahead)
        return;
    ReadAhead *ra = m_read_ahead;
    m_read_ahead = nullptr;
    {
        std::lock_guard<std::mutex> lock(ra->mutex);
        ra->stop = 1;
    }
    ra->wake.notify_all();
    ra->thread.join();
    for (unsigned char *block : ra->blocks)
        DeallocBlock(block, m_block_size);
    delete ra;
    m_read_block = nullptr;
}

int LcUZFilter::ReadProcess(int count)
{
    if (count < 0 || count > m_read_length - m_read_pos)
        return 0;
    m_read_pos += count;
    return 1;
}

int LcUZFilter::ReadEnd()
{
    Release();
    return 1;
}
