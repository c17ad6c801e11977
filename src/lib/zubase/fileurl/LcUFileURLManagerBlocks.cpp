// LcUFileURLManager's block entries and their memory: finding and creating
// a file's entries, the 64 KB data areas, the reference counts that move an
// unused block onto the clean or dirty list, and the page-out that gives
// memory back to the pager.
#include "fileurl/LcUFileURLManager.h"

#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLHandle.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPageOutProgress.h"

namespace
{

constexpr uint64_t kBlock = LcUFileURL::kBlockSize;

} // namespace

LcUFileURLBlock *LcUFileURLManager::FindEntry(LcUFileURLHandle *handle, uint64_t block) const
{
    void *value = nullptr;
    if (handle->m_blocks.Find(BlockKey(block), &value))
        return static_cast<LcUFileURLBlock *>(value);
    return nullptr;
}

int LcUFileURLManager::GetBlockState(LcUFileURLHandle *handle, uint64_t block) const
{
    Hold hold(this);
    LcUFileURLBlock *b = handle ? FindEntry(handle, block) : nullptr;
    return b ? b->m_state : -1;
}

LcUFileURLBlock *LcUFileURLManager::GetEntry(LcUFileURLHandle *handle, uint64_t block)
{
    LcUFileURLBlock *b = FindEntry(handle, block);
    if (b) {
        if (b->m_refs == 0)
            ListRemove(b);
        return b;
    }
    b = new LcUFileURLBlock;
    b->m_index = block;
    b->m_handle = handle;
    handle->m_blocks.Enter(BlockKey(block), b);
    return b;
}

void LcUFileURLManager::ListAppend(List &list, int which, LcUFileURLBlock *b)
{
    b->m_list = which;
    b->m_prev = list.m_last;
    b->m_next = nullptr;
    if (list.m_last)
        list.m_last->m_next = b;
    else
        list.m_first = b;
    list.m_last = b;
    (which == LcUFileURLBlock::eCLEAN_LIST ? m_clean_count : m_dirty_count)++;
}

void LcUFileURLManager::ListRemove(LcUFileURLBlock *b)
{
    if (b->m_list == LcUFileURLBlock::eNO_LIST)
        return;
    List &list = b->m_list == LcUFileURLBlock::eCLEAN_LIST ? m_clean : m_dirty;
    (b->m_list == LcUFileURLBlock::eCLEAN_LIST ? m_clean_count : m_dirty_count)--;
    if (b->m_prev)
        b->m_prev->m_next = b->m_next;
    else
        list.m_first = b->m_next;
    if (b->m_next)
        b->m_next->m_prev = b->m_prev;
    else
        list.m_last = b->m_prev;
    b->m_prev = b->m_next = nullptr;
    b->m_list = LcUFileURLBlock::eNO_LIST;
}

void LcUFileURLManager::FreeBlock(LcUFileURLBlock *b)
{
    ListRemove(b);
    b->m_handle->m_blocks.Remove(BlockKey(b->m_index));
    if (b->m_data)
        LcUMemory::DeallocRegion(b->m_data, unsigned(kBlock));
    delete b;
}

int LcUFileURLManager::GiveDataArea(LcUFileURLBlock *b)
{
    if (b->m_data)
        return kDataArea;
    if (ConserveMemory() && m_clean.m_first) {
        LcUFileURLBlock *old = m_clean.m_first;
        ListRemove(old);
        b->m_data = old->m_data;
        old->m_data = nullptr;
        FreeBlock(old);
        return kDataArea;
    }
    b->m_data = static_cast<unsigned char *>(LcUMemory::AllocRegion(unsigned(kBlock)));
    if (!b->m_data)
        return 0;
    return LcUMemory::AllocRegionIsZeroed() ? kFreshDataArea : kDataArea;
}

void LcUFileURLManager::Reference(LcUFileURLBlock *b)
{
    if (b->m_refs++ == 0)
        ListRemove(b);
}

void LcUFileURLManager::Release(LcUFileURLBlock *b)
{
    if (--b->m_refs > 0)
        return;
    b->m_refs = 0;
    if (b->m_state == LcUFileURLBlock::eDIRTY) {
        ListAppend(m_dirty, LcUFileURLBlock::eDIRTY_LIST, b);
        return;
    }
    auto tooMany = [&] {
        return m_clean_count + int(m_buffers.size()) > LcUFileURL::kBufferQueueFloor &&
               (IsBuffered() || ConserveMemory());
    };
    while (tooMany() && m_clean.m_first)
        FreeBlock(m_clean.m_first);
    if (b->m_state != LcUFileURLBlock::eCLEAN || !b->m_data || tooMany())
        FreeBlock(b);
    else
        ListAppend(m_clean, LcUFileURLBlock::eCLEAN_LIST, b);
}

int LcUFileURLManager::PageOut(LcUPage::Context, LcUPage::Action, int, int level,
                               LcUPageOutProgress *progress)
{
    if (level != 0 && level != 6)
        return 0;
    // Any thread may ask: the cache is changed only under its lock. Asked
    // through the pager, whose lock the caller then holds, asking the pager
    // again cannot block, so the lock is kept throughout.
    Hold hold(this);
    int was_paging_out = m_paging_out;
    m_paging_out = 1;
    // While the owner has let go of the lock midway through a call it may
    // hold finished transfers of its own that no wait here would see: then
    // this page-out does not wait for writes.
    int can_block = progress && progress->CanBlock() && !m_parked;
    int result = 1;
    while (m_clean.m_first) {
        FreeBlock(m_clean.m_first);
        if (progress && progress->ShouldStop(1)) {
            m_paging_out = was_paging_out;
            return level == 6;
        }
    }
    if (level == 0)
        result = 0;
    while (level == 6 && (m_dirty.m_first || m_writes_pending > 0)) {
        while (m_dirty.m_first && m_io_pending < LcUFileURL::kMaxIOPending)
            if (!StartLocal(m_dirty.m_first, 1))
                break;
        ProcessFinished(can_block && m_io_pending > 0);
        // Written blocks released meanwhile are freed rather than kept.
        while (m_clean.m_first)
            FreeBlock(m_clean.m_first);
        if (progress && progress->ShouldStop(1))
            break;
        if (!can_block && m_io_pending > 0)
            break;
    }
    m_paging_out = was_paging_out;
    return result;
}
