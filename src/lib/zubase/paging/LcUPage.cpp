#include "paging/LcUPage.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>

#include "container/LcUPtrVector.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPageOut.h"
#include "paging/LcUPageOutObserver.h"
#include "paging/LcUPageOutProgress.h"
#include "paging/LcUPageSysMemory.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "thread/LcUCritical.h"
#include "thread/LcULock.h"

namespace
{

constexpr uint64_t kMB = 1ull << 20;
constexpr int kMaxLevel = 6;

constexpr double kProcessZoneFactor = 0.9;
constexpr uint64_t kProcessZoneOffset = 10 * kMB;
constexpr double kProcessTargetFactor = 0.8;
constexpr uint64_t kProcessTargetOffset = 20 * kMB;
constexpr double kAllocZoneFactor = 0.9;
constexpr uint64_t kAllocZoneOffset = 5 * kMB;
constexpr double kAllocTargetFactor = 0.8;
constexpr uint64_t kAllocTargetOffset = 10 * kMB;

// The process's counters are read at most this often (four times a
// second); between readings the figure follows the allocator's own count.
// Every read of a block or page asks whether to conserve memory, and a
// read of the process's status file for each cost a quarter of a render's
// main thread.
constexpr uint64_t kProcessReadIntervalMs = 250;

constinit LcUComponent s_component;

std::atomic<LcUPage::Clock> s_clock{nullptr};

uint64_t NowMs()
{
    if (LcUPage::Clock clock = s_clock.load())
        return clock();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

uint64_t ReadProcessMemory()
{
    uint64_t bytes;
    if (!LcUPageSysMemory::ReadProcessPrivate(&bytes)) {
        LcUError::Log("GetProcessMemoryInfo failed, last error is %d\n", errno);
        return 0;
    }
    return bytes;
}

unsigned Saturate(uint64_t bytes)
{
    return LcUPageSysMemory::Saturate(bytes);
}

// Megabytes of a byte count for the "%d" of a log line.
int MegabytesForLog(uint64_t bytes)
{
    uint64_t mb = bytes >> 20;
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
}

// The process-memory counter chosen before initialisation, when one was.
LcUPage::ProcessMemoryFunc s_chosen_func = nullptr;
int s_func_chosen = 0;

// f(limit, factor, offset): the larger of limit - offset and limit × factor,
// just limit × factor when the offset exceeds the limit.
uint64_t ZoneOf(uint64_t limit, double factor, uint64_t offset)
{
    uint64_t scaled = static_cast<uint64_t>(static_cast<double>(limit) * factor);
    if (offset > limit)
        return scaled;
    uint64_t below = limit - offset;
    return below > scaled ? below : scaled;
}

// A zone or target factor given by a caller: one strictly between 0 and 1,
// otherwise the fallback.
double FactorOr(double factor, double fallback)
{
    return factor > 0.0 && factor < 1.0 ? factor : fallback;
}

// A zone or target offset given by a caller: any but 0, which means the
// fallback.
uint64_t OffsetOr(unsigned offset, uint64_t fallback)
{
    return offset ? offset : fallback;
}

// Stops once a measurement is allowed and the process's private memory is
// below its zone.
class ProcessStopTest : public LcUPageOutProgress
{
public:
    ProcessStopTest() : LcUPageOutProgress(1) {}

protected:
    int IShouldStop(int check) override
    {
        return check && LcUPage::GetProcessPrivateMemoryUsage64() < LcUPage::GetProcessMemoryZone64();
    }
};

// Stops once allocated memory is below the allocator target.
class AllocStopTest : public LcUPageOutProgress
{
public:
    AllocStopTest() : LcUPageOutProgress(1) {}

protected:
    int IShouldStop(int) override
    {
        return LcUMemory::GetMemoryAllocated64() < LcUPage::GetAllocMemoryTarget64();
    }
};

// Every figure and limit is a 64-bit byte count; only the 32-bit getters of
// the interface saturate.
struct State
{
    uint64_t m_physical = 0;
    uint64_t m_address_space = 0;
    uint64_t m_memory_default = 0;        // M0
    uint64_t m_address_space_default = 0; // A

    int m_process_automatic = 1;
    uint64_t m_process_limit = 0;
    double m_process_zone_factor = kProcessZoneFactor;
    uint64_t m_process_zone_offset = kProcessZoneOffset;
    double m_process_target_factor = kProcessTargetFactor;
    uint64_t m_process_target_offset = kProcessTargetOffset;
    uint64_t m_process_zone = 0;
    uint64_t m_process_target = 0;

    int m_alloc_adaptive = 1;
    uint64_t m_alloc_limit = 0;
    double m_alloc_zone_factor = kAllocZoneFactor;
    uint64_t m_alloc_zone_offset = kAllocZoneOffset;
    double m_alloc_target_factor = kAllocTargetFactor;
    uint64_t m_alloc_target_offset = kAllocTargetOffset;
    uint64_t m_alloc_zone = 0;
    uint64_t m_alloc_target = 0;

    int m_alloc_lowered = 0;
    uint64_t m_alloc_at_adaptation = 0;
    int m_page_outs_in_progress = 0;
    int m_out_of_memory = 0;
    // The memory manager's count of failed allocations when the pager last
    // took them in.
    std::atomic<uint64_t> m_failed_seen{0};
    LcUPage::ProcessMemoryFunc m_func = nullptr;
    // The last reading of the process counter, the allocator's count and the
    // clock then; none while m_sampled is 0.
    int m_sampled = 0;
    uint64_t m_sample = 0;
    uint64_t m_sample_allocated = 0;
    uint64_t m_sampled_at = 0;

    LcUWideString *m_corrupt = nullptr;
    LcUPtrVector<LcUPageOut> *m_page_outs = nullptr;
    LcUPtrVector<LcUPageOutObserver> *m_observers = nullptr;
    ProcessStopTest *m_process_stop = nullptr;
    AllocStopTest *m_alloc_stop = nullptr;
};

State s;

// Guards the page-out and observer lists and the allocator limit's
// adaptation. Every LcUFileURL registers itself, and asks whether to conserve
// memory, from the thread that owns it, and documents are read on several
// threads at once. The lock is re-entrant, so that a page-out or an observer
// may register or remove itself, or ask again, while a page-out runs. Made on
// first need and never destroyed, so that it is there for any call, also one
// made while the process exits.
LcULock &RegistryLock()
{
    static LcULock *lock = new LcULock;
    return *lock;
}

// Guards the last reading of the process counter. Not the registry lock,
// which a page-out holds throughout: a status pane that shows the figure
// must not wait for one. Made on first need and never destroyed, as that
// lock is.
std::mutex &SampleLock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}

// The process's private memory: a reading of the counter not older than
// kProcessReadIntervalMs, moved by what the allocator took or gave back
// since. 0 without a counter.
uint64_t SampledProcessMemory()
{
    if (!s.m_func)
        return 0;
    std::lock_guard<std::mutex> guard(SampleLock());
    const uint64_t now = NowMs();
    const uint64_t allocated = LcUMemory::GetMemoryAllocated64();
    // A clock that went back counts as due, as one far ahead does.
    if (!s.m_sampled || now - s.m_sampled_at >= kProcessReadIntervalMs) {
        s.m_sample = s.m_func();
        s.m_sample_allocated = allocated;
        s.m_sampled_at = now;
        s.m_sampled = 1;
    }
    if (allocated >= s.m_sample_allocated)
        return s.m_sample + (allocated - s.m_sample_allocated);
    const uint64_t freed = s.m_sample_allocated - allocated;
    return s.m_sample > freed ? s.m_sample - freed : 0;
}

void ForgetSample()
{
    std::lock_guard<std::mutex> guard(SampleLock());
    s.m_sampled = 0;
}

void RecomputeAllocSide()
{
    s.m_alloc_zone = ZoneOf(s.m_alloc_limit, s.m_alloc_zone_factor, s.m_alloc_zone_offset);
    s.m_alloc_target = ZoneOf(s.m_alloc_limit, s.m_alloc_target_factor, s.m_alloc_target_offset);
}

void RecomputeProcessSide()
{
    s.m_process_zone = ZoneOf(s.m_process_limit, s.m_process_zone_factor, s.m_process_zone_offset);
    s.m_process_target = ZoneOf(s.m_process_limit, s.m_process_target_factor, s.m_process_target_offset);
    if (s.m_alloc_adaptive) {
        s.m_alloc_limit = s.m_process_zone;
        s.m_alloc_lowered = 0;
        RecomputeAllocSide();
    }
}

// Moves the allocator limit with the process's private memory u (adaptive
// mode only). Returns 1 when u is above the process limit, so that a
// page-out must watch the process rather than the allocator.
int AdaptAllocLimit()
{
    uint64_t u = LcUPage::GetProcessPrivateMemoryUsage64();
    if (u < s.m_process_target) {
        s.m_alloc_limit = s.m_process_zone;
        RecomputeAllocSide();
        s.m_alloc_lowered = 0;
    } else if (u > s.m_process_limit)
        return 1;
    else if (u > s.m_process_zone && !s.m_alloc_lowered) {
        s.m_alloc_limit = LcUMemory::GetMemoryAllocated64();
        RecomputeAllocSide();
        s.m_alloc_lowered = 1;
    }
    return 0;
}

// Step 1 of initialisation after P and V are known: defaults and modes.
void ResetPolicy(uint64_t physical, uint64_t addressSpace)
{
    s.m_physical = physical;
    s.m_address_space = addressSpace;
    s.m_memory_default = physical < 128 * kMB ? physical / 2 : physical - 64 * kMB;
    s.m_address_space_default = s.m_memory_default;
    s.m_process_zone_factor = kProcessZoneFactor;
    s.m_process_zone_offset = kProcessZoneOffset;
    s.m_process_target_factor = kProcessTargetFactor;
    s.m_process_target_offset = kProcessTargetOffset;
    s.m_alloc_zone_factor = kAllocZoneFactor;
    s.m_alloc_zone_offset = kAllocZoneOffset;
    s.m_alloc_target_factor = kAllocTargetFactor;
    s.m_alloc_target_offset = kAllocTargetOffset;
    s.m_process_automatic = 1;
    s.m_process_limit = s.m_memory_default;
    s.m_alloc_adaptive = 1;
    s.m_alloc_lowered = 0;
    s.m_alloc_at_adaptation = 0;
    s.m_out_of_memory = 0;
    s.m_failed_seen = LcUMemory::GetFailedAllocations();
    LcUPage::CalcDefaultProcessMemoryLimit();
    RecomputeProcessSide();
    if (!s.m_func)
        s.m_alloc_adaptive = 0;
}

// Measures the address space in 64-bit counts; logs and returns the total.
uint64_t MeasureAddressSpace(LcUPageSysMemory::AddressSpace *usage)
{
    LcUPageSysMemory::ReadAddressSpace(s.m_address_space, usage);
    uint64_t total = usage->Total();
    LcUError::Log(
        "LcUPage::CalcProcessAddressSpaceUsage (MB): private(%d), mapped(%d), image(%d), reserved(%d), "
        "free(%d), max contiguous free(%d), total(%d)\n",
        MegabytesForLog(usage->m_private), MegabytesForLog(usage->m_mapped), MegabytesForLog(usage->m_image),
        MegabytesForLog(usage->m_reserved), MegabytesForLog(usage->m_free),
        MegabytesForLog(usage->m_max_free), MegabytesForLog(total));
    return total;
}

// An allocation that found no memory since the pager last looked latches
// it out of memory, as a page-out that cannot free enough does: whatever
// failed for want of that block is then reported as out of memory. Only a
// started pager takes them in; failures before its start are not its own.
void TakeInFailedAllocations()
{
    if (!s.m_page_outs)
        return;
    uint64_t seen = s.m_failed_seen.load();
    const uint64_t failed = LcUMemory::GetFailedAllocations();
    if (failed != seen && s.m_failed_seen.compare_exchange_strong(seen, failed))
        s.m_out_of_memory = 1;
}

void TellEnd(LcUPage::PageOutStatus status)
{
    if (!s.m_observers)
        return;
    for (int i = 0; i < s.m_observers->Size(); ++i)
        (*s.m_observers)[i]->EndPageOut(status);
}

} // namespace

LcUComponent *LcUPage::GetComponent()
{
    return &s_component;
}

int LcUPage::Initialise()
{
    LcUComponent::Start start(&s_component, "LcUPage", nullptr);
    if (!start.IsFirst())
        return 1;
    LcUError::Initialise();
    LcUString::Initialise();
    uint64_t physical = 0;
    uint64_t address_space = 0;
    LcUPageSysMemory::ReadPhysicalMemory(&physical);
    LcUPageSysMemory::ReadAddressSpaceLimit(&address_space);
    // The counter stands in for a system function bound by name: without a
    // readable counter the allocator limit stays fixed.
    uint64_t probe;
    if (s_func_chosen)
        s.m_func = s_chosen_func;
    else
        s.m_func = LcUPageSysMemory::ReadProcessPrivate(&probe) ? ReadProcessMemory : nullptr;
    s.m_page_outs_in_progress = 0;
    ForgetSample();
    ResetPolicy(physical, address_space);
    s.m_page_outs = new LcUPtrVector<LcUPageOut>;
    s.m_observers = new LcUPtrVector<LcUPageOutObserver>;
    s.m_process_stop = new ProcessStopTest;
    s.m_alloc_stop = new AllocStopTest;
    static const unsigned short empty[1] = {0};
    s.m_corrupt = new LcUWideString(empty);
    return 1;
}

int LcUPage::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    delete s.m_page_outs;
    delete s.m_observers;
    delete s.m_process_stop;
    delete s.m_alloc_stop;
    delete s.m_corrupt;
    s.m_page_outs = nullptr;
    s.m_observers = nullptr;
    s.m_process_stop = nullptr;
    s.m_alloc_stop = nullptr;
    s.m_corrupt = nullptr;
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUPage::IsInitialised()
{
    return s_component.IsInitialised();
}

unsigned LcUPage::GetPhysicalMemory()
{
    return Saturate(s.m_physical);
}

uint64_t LcUPage::GetPhysicalMemory64()
{
    return s.m_physical;
}

unsigned LcUPage::GetPhysicalMemoryMB()
{
    return Saturate(s.m_physical >> 20);
}

unsigned LcUPage::GetVirtualAddressSpace()
{
    return Saturate(s.m_address_space);
}

uint64_t LcUPage::GetVirtualAddressSpace64()
{
    return s.m_address_space;
}

unsigned LcUPage::GetVirtualAddressSpaceMB()
{
    return Saturate(s.m_address_space >> 20);
}

unsigned LcUPage::GetProcessPrivateMemoryUsage()
{
    return Saturate(GetProcessPrivateMemoryUsage64());
}

uint64_t LcUPage::GetProcessPrivateMemoryUsage64()
{
    return SampledProcessMemory();
}

unsigned LcUPage::CalcProcessAddressSpaceUsage(unsigned *privateBytes, unsigned *mapped, unsigned *image,
                                               unsigned *reserved, unsigned *free)
{
    LcUPageSysMemory::AddressSpace usage;
    uint64_t total = MeasureAddressSpace(&usage);
    if (privateBytes)
        *privateBytes = Saturate(usage.m_private);
    if (mapped)
        *mapped = Saturate(usage.m_mapped);
    if (image)
        *image = Saturate(usage.m_image);
    if (reserved)
        *reserved = Saturate(usage.m_reserved);
    if (free)
        *free = Saturate(usage.m_free);
    return Saturate(total);
}

void LcUPage::CalcDefaultProcessMemoryLimit()
{
    LcUPageSysMemory::AddressSpace usage;
    uint64_t total = MeasureAddressSpace(&usage);
    s.m_address_space_default = s.m_memory_default;
    if (total < s.m_address_space)
        LcUError::Post(LcUError::eWARNING, &s_component, "CalcProcessAddressSpaceUsage returned %d",
                       static_cast<int>(Saturate(total)));
    else {
        uint64_t taken = usage.m_mapped + usage.m_image + 256ull * kMB;
        s.m_address_space_default = total > taken ? total - taken : 0;
    }
    if (s.m_process_automatic) {
        uint64_t a = s.m_address_space_default;
        s.m_process_limit = s.m_memory_default < a ? s.m_memory_default : a;
        LcUError::Log("LcUPage::CalcDefaultProcessMemoryLimit %d MB (%d Memory, %d Address Space)\n",
                      MegabytesForLog(s.m_process_limit), MegabytesForLog(s.m_memory_default),
                      MegabytesForLog(a));
        RecomputeProcessSide();
    }
}

void LcUPage::LogMemStats()
{
    LcUPageSysMemory::AddressSpace usage;
    MeasureAddressSpace(&usage);
    LcUError::Log("Process memory (MB): %u (limit %u), Alloc memory (MB): %u (limit %u)\n",
                  Saturate(GetProcessPrivateMemoryUsage64() >> 20), Saturate(s.m_process_limit >> 20),
                  Saturate(LcUMemory::GetMemoryAllocated64() >> 20), Saturate(s.m_alloc_limit >> 20));
}

void LcUPage::SetProcessMemoryLimit(unsigned limit)
{
    SetProcessMemoryLimit64(limit);
}

void LcUPage::SetProcessMemoryLimit64(uint64_t limit)
{
    if (limit == 0) {
        s.m_process_automatic = 1;
        CalcDefaultProcessMemoryLimit();
        return;
    }
    s.m_process_automatic = 0;
    s.m_process_limit = limit;
    RecomputeProcessSide();
}

unsigned LcUPage::GetProcessMemoryLimit()
{
    return Saturate(s.m_process_limit);
}

uint64_t LcUPage::GetProcessMemoryLimit64()
{
    return s.m_process_limit;
}

int LcUPage::IsProcessMemoryLimitAutomatic()
{
    return s.m_process_automatic ? 1 : 0;
}

void LcUPage::SetProcessMemoryZoneFactor(double factor)
{
    s.m_process_zone_factor = FactorOr(factor, kProcessZoneFactor);
    RecomputeProcessSide();
}

double LcUPage::GetProcessMemoryZoneFactor()
{
    return s.m_process_zone_factor;
}

void LcUPage::SetProcessMemoryZoneOffset(unsigned offset)
{
    s.m_process_zone_offset = OffsetOr(offset, kProcessZoneOffset);
    RecomputeProcessSide();
}

unsigned LcUPage::GetProcessMemoryZoneOffset()
{
    return Saturate(s.m_process_zone_offset);
}

void LcUPage::SetProcessMemoryTargetFactor(double factor)
{
    s.m_process_target_factor = FactorOr(factor, kProcessTargetFactor);
    RecomputeProcessSide();
}

double LcUPage::GetProcessMemoryTargetFactor()
{
    return s.m_process_target_factor;
}

void LcUPage::SetProcessMemoryTargetOffset(unsigned offset)
{
    s.m_process_target_offset = OffsetOr(offset, kProcessTargetOffset);
    RecomputeProcessSide();
}

unsigned LcUPage::GetProcessMemoryTargetOffset()
{
    return Saturate(s.m_process_target_offset);
}

unsigned LcUPage::GetProcessMemoryZone()
{
    return Saturate(s.m_process_zone);
}

uint64_t LcUPage::GetProcessMemoryZone64()
{
    return s.m_process_zone;
}

unsigned LcUPage::GetProcessMemoryTarget()
{
    return Saturate(s.m_process_target);
}

uint64_t LcUPage::GetProcessMemoryTarget64()
{
    return s.m_process_target;
}

void LcUPage::SetAllocMemoryLimit(unsigned limit)
{
    SetAllocMemoryLimit64(limit);
}

void LcUPage::SetAllocMemoryLimit64(uint64_t limit)
{
    if (limit == 0) {
        s.m_alloc_adaptive = 1;
        RecomputeProcessSide();
        return;
    }
    s.m_alloc_adaptive = 0;
    s.m_alloc_limit = limit;
    RecomputeAllocSide();
}

unsigned LcUPage::GetAllocMemoryLimit()
{
    return Saturate(s.m_alloc_limit);
}

uint64_t LcUPage::GetAllocMemoryLimit64()
{
    return s.m_alloc_limit;
}

void LcUPage::SetAllocMemoryZoneFactor(double factor)
{
    s.m_alloc_zone_factor = FactorOr(factor, kAllocZoneFactor);
    RecomputeAllocSide();
}

double LcUPage::GetAllocMemoryZoneFactor()
{
    return s.m_alloc_zone_factor;
}

void LcUPage::SetAllocMemoryZoneOffset(unsigned offset)
{
    s.m_alloc_zone_offset = OffsetOr(offset, kAllocZoneOffset);
    RecomputeAllocSide();
}

unsigned LcUPage::GetAllocMemoryZoneOffset()
{
    return Saturate(s.m_alloc_zone_offset);
}

void LcUPage::SetAllocMemoryTargetFactor(double factor)
{
    s.m_alloc_target_factor = FactorOr(factor, kAllocTargetFactor);
    RecomputeAllocSide();
}

double LcUPage::GetAllocMemoryTargetFactor()
{
    return s.m_alloc_target_factor;
}

void LcUPage::SetAllocMemoryTargetOffset(unsigned offset)
{
    s.m_alloc_target_offset = OffsetOr(offset, kAllocTargetOffset);
    RecomputeAllocSide();
}

unsigned LcUPage::GetAllocMemoryTargetOffset()
{
    return Saturate(s.m_alloc_target_offset);
}

unsigned LcUPage::GetAllocMemoryZone()
{
    return Saturate(s.m_alloc_zone);
}

uint64_t LcUPage::GetAllocMemoryZone64()
{
    return s.m_alloc_zone;
}

unsigned LcUPage::GetAllocMemoryTarget()
{
    return Saturate(s.m_alloc_target);
}

uint64_t LcUPage::GetAllocMemoryTarget64()
{
    return s.m_alloc_target;
}

void LcUPage::AddPageOut(LcUPageOut *pageOut)
{
    LcUCritical guard(RegistryLock());
    if (s.m_page_outs)
        s.m_page_outs->PushBack(pageOut);
}

void LcUPage::RemovePageOut(LcUPageOut *pageOut)
{
    LcUCritical guard(RegistryLock());
    if (!s.m_page_outs)
        return;
    int i = s.m_page_outs->Find(pageOut);
    if (i >= 0)
        s.m_page_outs->Erase(s.m_page_outs->Begin() + i);
}

void LcUPage::AddPageOutObserver(LcUPageOutObserver *observer)
{
    LcUCritical guard(RegistryLock());
    if (s.m_observers)
        s.m_observers->PushBack(observer);
}

void LcUPage::RemovePageOutObserver(LcUPageOutObserver *observer)
{
    LcUCritical guard(RegistryLock());
    if (!s.m_observers)
        return;
    int i = s.m_observers->Find(observer);
    if (i >= 0)
        s.m_observers->Erase(s.m_observers->Begin() + i);
}

int LcUPage::ShouldConserveMemory()
{
    LcUCritical guard(RegistryLock());
    if (s.m_page_outs_in_progress)
        return 1;
    uint64_t allocated = LcUMemory::GetMemoryAllocated64();
    uint64_t last = s.m_alloc_at_adaptation;
    uint64_t difference = allocated > last ? allocated - last : last - allocated;
    if (difference > s.m_alloc_zone_offset) {
        if (s.m_alloc_adaptive)
            AdaptAllocLimit();
        s.m_alloc_at_adaptation = allocated;
    }
    return allocated > s.m_alloc_target;
}

int LcUPage::ShouldConserveAddressSpace()
{
    uint64_t bound = s.m_process_automatic ? s.m_memory_default : s.m_process_limit;
    return s.m_address_space_default < bound;
}

namespace
{
thread_local int t_paging_out = 0;
} // namespace

int LcUPage::IsPagingOutOnThisThread()
{
    return t_paging_out > 0;
}

LcUPage::PageOutStatus LcUPage::PageOut(Context context, Action action, LcUPageOutProgress *progress)
{
    // Held throughout, so that no page-out leaves (and is destroyed) while
    // it may still be asked.
    LcUCritical guard(RegistryLock());
    TakeInFailedAllocations();
    if (s.m_out_of_memory)
        return ePAGE_OUT_FAILED;
    if (!s.m_page_outs)
        return ePAGE_OUT_NOT_NEEDED;

    int process_over = s.m_alloc_adaptive ? AdaptAllocLimit() : 0;
    LcUPageOutProgress *stop = nullptr;
    if (process_over)
        stop = s.m_process_stop;
    else if (LcUMemory::GetMemoryAllocated64() >= s.m_alloc_limit)
        stop = s.m_alloc_stop;
    else
        stop = progress;
    if (!stop) {
        TellEnd(ePAGE_OUT_NOT_NEEDED);
        return ePAGE_OUT_NOT_NEEDED;
    }

    // Memory is short: the memory manager's spare pages go back first.
    LcUMemory::ReleaseSparePages();
    for (int i = 0; i < s.m_observers->Size(); ++i)
        (*s.m_observers)[i]->BeginPageOut();
    ++s.m_page_outs_in_progress;
    stop->Reset();

    // Page-outs that have nothing more to give; kept by address so that one
    // that registers or removes itself while it runs cannot shift the record.
    LcUPtrVector<LcUPageOut> finished;
    int stopped = 0;
    ++t_paging_out;
    for (int level = 0; level <= kMaxLevel && !stopped; ++level) {
        int all_finished = 1;
        for (int i = 0; i < s.m_page_outs->Size(); ++i) {
            LcUPageOut *page_out = (*s.m_page_outs)[i];
            if (finished.Find(page_out) >= 0)
                continue;
            if (page_out->PageOut(context, action, 0, level, stop))
                finished.PushBack(page_out);
            else
                all_finished = 0;
            if (stop->IsStopped()) {
                stopped = 1;
                break;
            }
        }
        if (all_finished)
            break;
    }
    --t_paging_out;

    --s.m_page_outs_in_progress;
    if (!stopped) {
        LcUError::Log("Page out failed - out of memory\n");
        s.m_out_of_memory = 1;
        TellEnd(ePAGE_OUT_FAILED);
        LogMemStats();
        return ePAGE_OUT_FAILED;
    }
    if (s.m_alloc_adaptive && stop == s.m_process_stop) {
        s.m_alloc_limit = LcUMemory::GetMemoryAllocated64();
        RecomputeAllocSide();
        s.m_alloc_lowered = 1;
    }
    LcUError::Log("Page out succeeded\n");
    TellEnd(ePAGE_OUT_SUCCEEDED);
    return ePAGE_OUT_SUCCEEDED;
}

void LcUPage::SetPageFileCorrupt(const unsigned short *name)
{
    LcUStringBuffer text;
    LcUWideString::ExtractMultiString(name, &text);
    LcUError::Log("Page file corrupt: %s\n", text.GetString() ? text.GetString() : "");
    if (s.m_corrupt)
        s.m_corrupt->SetString(name);
}

const unsigned short *LcUPage::GetPageFileCorrupt()
{
    return s.m_corrupt ? s.m_corrupt->GetString() : nullptr;
}

void LcUPage::ClearPageFileCorrupt()
{
    static const unsigned short empty[1] = {0};
    if (s.m_corrupt)
        s.m_corrupt->SetString(empty);
}

int LcUPage::IsOutOfMemory()
{
    TakeInFailedAllocations();
    return s.m_out_of_memory;
}

void LcUPage::ClearOutOfMemory()
{
    s.m_failed_seen = LcUMemory::GetFailedAllocations();
    s.m_out_of_memory = 0;
}

void LcUPage::SetProcessMemoryFunc(ProcessMemoryFunc func)
{
    s_chosen_func = func;
    s_func_chosen = 1;
    s.m_func = func;
    ForgetSample();
}

LcUPage::ProcessMemoryFunc LcUPage::GetDefaultProcessMemoryFunc()
{
    return ReadProcessMemory;
}

void LcUPage::SetMachineMemory(uint64_t physical, uint64_t addressSpace)
{
    ForgetSample();
    ResetPolicy(physical, addressSpace);
}

void LcUPage::SetClock(Clock clock)
{
    s_clock = clock;
    ForgetSample();
}
