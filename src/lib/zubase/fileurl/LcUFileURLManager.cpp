// The block cache and transfers behind LcUFileURL.
#include "fileurl/LcUFileURLManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "action/LcUActionQueue.h"
#include "action/LcUActionQueueLock.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURLBlock.h"
#include "fileurl/LcUFileURLCacheFile.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fileurl/LcUFileURLRecorder.h"
#include "fileurl/LcUFileURLStatusCB.h"
#include "fileurl/LcUFileURLStatusData.h"
#include "fileurl/LcUFileURLTransfer.h"
#include "fileurl/LcUURL.h"
#include "container/LcUVoidPtrDictIt.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPageOutProgress.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUStringBuffer.h"

namespace
{

constexpr uint64_t kBlock = LcUFileURL::kBlockSize;
constexpr int kQueueSize = 11;
// Blocks a bit array can count; larger remote files are refused.
constexpr uint64_t kMaxBlocks = 0x7FFFFFFF;

LcUFileURLRecorder *s_recorder = nullptr;
unsigned s_background_delay_ms = LcUFileURL::kIdleBeforeBackgroundMs;

uint64_t NowMs()
{
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

void *Key(uint64_t block) { return reinterpret_cast<void *>(uintptr_t(block + 1)); }

} // namespace

// Transfers: the worker part.

LcUFileURLTransfer::LcUFileURLTransfer(LcUFileURLManager *manager, EKind kind, LcUFileURLBlock *block)
    : m_manager(manager), m_kind(kind), m_block(block), m_handle(block->m_handle)
{
}

void LcUFileURLTransfer::DoAction(int threadIndex) { m_manager->RunTransfer(this, threadIndex); }

void LcUFileURLManager::RunTransfer(LcUFileURLTransfer *t, int threadIndex)
{
  if (t->m_kind == LcUFileURLTransfer::eDOWNLOAD)
  {
    if (threadIndex >= 0 && threadIndex < LcUFileURL::kDownloadThreads)
    {
      if (!m_http[threadIndex])
        m_http[threadIndex] = LcUFileURLHttp::OpenConnection();
      t->m_ok = LcUFileURLHttp::DownloadRange(m_http[threadIndex], t->m_url.GetString(), t->m_offset,
                                              uint32_t(kBlock), t->m_file_size, t->m_data, &t->m_bytes,
                                              &t->m_error);
    }
  }
  else if (t->m_kind == LcUFileURLTransfer::eREAD)
  {
    // A short block at the end of the file reads as its bytes and zeros.
    uint32_t done = 0;
    while (done < kBlock)
    {
      ssize_t n = pread(t->m_fd, t->m_data + done, kBlock - done, off_t(t->m_offset + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
      {
        t->m_error = errno ? errno : EINVAL;
        break;
      }
      if (n == 0)
        break;
      done += uint32_t(n);
    }
    if (done < kBlock)
      memset(t->m_data + done, 0, kBlock - done);
    t->m_bytes = done;
    t->m_ok = done > 0;
    if (!t->m_ok && !t->m_error)
      t->m_error = EINVAL;
  }
  else
  {
    // Only the bytes inside the file are written, so the last block does
    // not grow the file to a whole block.
    uint64_t want = t->m_file_size > t->m_offset ? t->m_file_size - t->m_offset : 0;
    if (want > kBlock)
      want = kBlock;
    uint64_t done = 0;
    while (done < want)
    {
      ssize_t n = pwrite(t->m_fd, t->m_data + done, size_t(want - done), off_t(t->m_offset + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
      {
        t->m_error = (n < 0 && errno) ? errno : EINVAL;
        break;
      }
      done += uint64_t(n);
    }
    t->m_bytes = uint32_t(done);
    t->m_ok = done == want;
  }
  {
    std::lock_guard<std::mutex> guard(m_finished_lock);
    m_finished.push_back(t);
  }
  m_finished_signal.notify_all();
}

// Construction.

LcUFileURLManager::LcUFileURLManager()
{
  m_io_queue = new LcUActionQueue(kQueueSize, 1, 0);
  m_download_queue = new LcUActionQueue(kQueueSize, LcUFileURL::kDownloadThreads, 0);
  m_last_on_demand_ms = NowMs();
  LcUPage::AddPageOut(this);
}

LcUFileURLManager::~LcUFileURLManager()
{
  while (!m_handles.empty())
    CloseURL(m_handles.back());
  LcUPage::RemovePageOut(this);
  // Anything still pending belongs to no handle now; let it finish.
  while (m_io_pending + m_downloads_pending > 0)
    ProcessFinished(1);
  delete m_io_queue;
  delete m_download_queue;
  for (void *&connection : m_http)
  {
    LcUFileURLHttp::CloseConnection(connection);
    connection = nullptr;
  }
  while (m_clean.m_first)
    FreeBlock(m_clean.m_first);
}

void LcUFileURLManager::SetRecorder(LcUFileURLRecorder *recorder) { s_recorder = recorder; }
LcUFileURLRecorder *LcUFileURLManager::GetRecorder() { return s_recorder; }
void LcUFileURLManager::SetBackgroundDelay(unsigned ms) { s_background_delay_ms = ms; }

int LcUFileURLManager::ConserveMemory() const { return LcUPage::ShouldConserveMemory(); }

// Unbuffered unless the pager asks to conserve address space.
int LcUFileURLManager::IsBuffered() const { return LcUPage::ShouldConserveAddressSpace(); }

// Opening and closing.

LcUFileURLHandle *LcUFileURLManager::OpenURL(const unsigned short *name, int flags)
{
  if (!name)
    return nullptr;
  LcUStringBuffer scheme, host, path;
  LcUFileURL::ECrackURLType kind = LcUFileURL::CrackURL(name, &scheme, &host, &path);
  if (kind == LcUFileURL::eOTHER)
    return nullptr;
  uint64_t size = 0;
  int readOnly = 0;
  if (!LcUFileURL::GetURLSize(name, &size, &readOnly))
    return nullptr;
  LcUFileURLHandle *h = new LcUFileURLHandle;
  h->m_manager = this;
  h->m_name = name;
  h->m_size = size;
  if (kind == LcUFileURL::eLOCAL)
  {
    std::string local;
    LcUFileURL::LocalPath(name, &local);
    h->m_writable = !(flags & LcUFileURL::eOPEN_READ_ONLY) && !readOnly;
    h->m_delete_on_close = (flags & LcUFileURL::eOPEN_TEMPORARY) != 0;
    h->m_fd = open(local.c_str(), (h->m_writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    LcUSysFilePosix::FromNative(local.c_str(), &h->m_local_path);
  }
  else
  {
    std::string url, cachePath;
    LcUFileURL::CanonicalURL(name, &url);
    uint64_t blocks = (size + kBlock - 1) / kBlock;
    if (blocks <= kMaxBlocks)
      h->m_fd = LcUFileURLCacheFile::CreateTemp(url, size, &cachePath);
    if (h->m_fd >= 0)
    {
      LcUSysFilePosix::FromNative(cachePath.c_str(), &h->m_local_path);
      h->m_writable = 1;
      h->m_delete_on_close = 1;
      flags |= LcUFileURL::eOPEN_TEMPORARY;
      h->m_remote = new LcUFileURLHandle::Remote;
      h->m_remote->m_block_count = blocks;
      h->m_remote->m_downloaded = LcUBitArray(int(blocks));
      h->m_remote->m_downloading = LcUBitArray(int(blocks));
      h->m_remote->m_url = url.c_str();
      m_last_on_demand_ms = NowMs();
    }
  }
  h->m_flags = flags;
  if (h->m_fd < 0)
  {
    delete h->m_remote;
    delete h;
    return nullptr;
  }
  if (flags & LcUFileURL::eOPEN_NEW_CONTENTS)
  {
    uint64_t bits = size / kBlock + 1;
    if (bits <= kMaxBlocks)
    {
      h->m_blank = LcUBitArray(int(bits));
      h->m_blank.SetAll();
      h->m_has_blank = 1;
    }
  }
  if (flags & LcUFileURL::eOPEN_WRITE_APPEND)
  {
    if (size == 0)
      StartAppendBlock(h, 0);
    else
      LcUError::Post(LcUError::eERROR, LcUFileURL::GetComponent(),
                     "eOPEN_WRITE_APPEND only implemented for initially empty files");
  }
  m_handles.push_back(h);
  if (s_recorder)
    s_recorder->RecordOpen(h, h->m_writable);
  ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 0);
  return h;
}

// Takes this handle's waiting transfers back from both queues. Transfers of
// other handles stay queued.
void LcUFileURLManager::DiscardQueued(LcUFileURLHandle *handle)
{
  for (LcUActionQueue *queue : {m_io_queue, m_download_queue})
  {
    std::vector<LcUFileURLTransfer *> taken;
    {
      LcUActionQueueLock lock(queue, LcUActionQueue::eDO_NOT_WAIT);
      LcUPtrVector<LcUAction> &waiting = queue->EditQueue();
      for (int i = 0; i < waiting.Size();)
      {
        LcUFileURLTransfer *t = static_cast<LcUFileURLTransfer *>(waiting[i]);
        if (t->m_handle == handle)
        {
          taken.push_back(t);
          waiting.Erase(waiting.Begin() + i);
        }
        else
          ++i;
      }
    }
    for (LcUFileURLTransfer *t : taken)
    {
      t->m_discarded = 1;
      Complete(t);
      delete t;
    }
  }
}

void LcUFileURLManager::WaitForHandle(LcUFileURLHandle *handle)
{
  while (handle->m_pending_actions > 0)
    ProcessFinished(1);
}

void LcUFileURLManager::DropQueues(LcUFileURLHandle *handle)
{
  for (std::deque<LcUFileURLBlock *> *queue : {&m_requests, &m_buffers})
  {
    std::deque<LcUFileURLBlock *> kept;
    std::vector<LcUFileURLBlock *> dropped;
    for (LcUFileURLBlock *b : *queue)
    {
      if (handle == nullptr || b->m_handle == handle)
        dropped.push_back(b);
      else
        kept.push_back(b);
    }
    queue->swap(kept);
    for (LcUFileURLBlock *b : dropped)
      Release(b);
  }
}

void LcUFileURLManager::CloseURL(LcUFileURLHandle *handle)
{
  auto it = std::find(m_handles.begin(), m_handles.end(), handle);
  if (!handle || it == m_handles.end())
    return;
  if (s_recorder)
    s_recorder->RecordClose(handle);
  m_handles.erase(it);
  ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 1);
  DiscardQueued(handle);
  WaitForHandle(handle);
  EndAppendBlock(handle);
  DropQueues(handle);
  DestroyHandle(handle);
}

void LcUFileURLManager::DestroyHandle(LcUFileURLHandle *handle)
{
  std::vector<LcUFileURLBlock *> blocks;
  for (LcUVoidPtrDictIt it = handle->m_blocks.Begin(); it.IsValid(); it.Next())
    blocks.push_back(static_cast<LcUFileURLBlock *>(it.GetValue()));
  for (LcUFileURLBlock *b : blocks)
  {
    // Unwritten data of a file that outlives the handle is written now.
    if (b->m_state == LcUFileURLBlock::eDIRTY && !handle->m_delete_on_close && b->m_data)
    {
      uint64_t off = b->m_index * kBlock;
      uint64_t want = handle->m_size > off ? handle->m_size - off : 0;
      if (want > kBlock)
        want = kBlock;
      uint64_t done = 0;
      while (done < want)
      {
        ssize_t n = pwrite(handle->m_fd, b->m_data + done, size_t(want - done), off_t(off + done));
        if (n < 0 && errno == EINTR)
          continue;
        if (n <= 0)
        {
          LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "WriteFile error %d",
                         n < 0 ? errno : EIO);
          break;
        }
        done += uint64_t(n);
      }
    }
    ListRemove(b);
    b->m_refs = 0;
    FreeBlock(b);
  }
  if (handle->m_fd >= 0)
    close(handle->m_fd);
  if (handle->m_delete_on_close)
    unlink(LcUSysFilePosix::ToNative(handle->m_local_path.GetString()).c_str());
  delete handle->m_remote;
  delete handle;
}

// Entries and memory.

LcUFileURLBlock *LcUFileURLManager::FindEntry(LcUFileURLHandle *handle, uint64_t block) const
{
  void *value = nullptr;
  if (handle->m_blocks.Find(Key(block), &value))
    return static_cast<LcUFileURLBlock *>(value);
  return nullptr;
}

int LcUFileURLManager::GetBlockState(LcUFileURLHandle *handle, uint64_t block) const
{
  LcUFileURLBlock *b = handle ? FindEntry(handle, block) : nullptr;
  return b ? b->m_state : -1;
}

LcUFileURLBlock *LcUFileURLManager::GetEntry(LcUFileURLHandle *handle, uint64_t block)
{
  LcUFileURLBlock *b = FindEntry(handle, block);
  if (b)
  {
    if (b->m_refs == 0)
      ListRemove(b);
    return b;
  }
  b = new LcUFileURLBlock;
  b->m_index = block;
  b->m_handle = handle;
  handle->m_blocks.Enter(Key(block), b);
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
  b->m_handle->m_blocks.Remove(Key(b->m_index));
  if (b->m_data)
    LcUMemory::DeallocRegion(b->m_data, unsigned(kBlock));
  delete b;
}

int LcUFileURLManager::GiveDataArea(LcUFileURLBlock *b)
{
  if (b->m_data)
    return 1;
  if (ConserveMemory() && m_clean.m_first)
  {
    LcUFileURLBlock *old = m_clean.m_first;
    ListRemove(old);
    b->m_data = old->m_data;
    old->m_data = nullptr;
    FreeBlock(old);
  }
  else
    b->m_data = static_cast<unsigned char *>(LcUMemory::AllocRegion(unsigned(kBlock)));
  return b->m_data != nullptr;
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
  if (b->m_state == LcUFileURLBlock::eDIRTY)
  {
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

// Announcing.

void LcUFileURLManager::Announce(LcUFileURLHandle *handle, uint64_t pos, uint64_t len, int isWrite)
{
  if (len == 0)
    return;
  uint64_t first = pos / kBlock, last = (pos + len - 1) / kBlock;
  LcUFileURLBlock *tail = !m_requests.empty() ? m_requests.back() : !m_buffers.empty() ? m_buffers.back() : nullptr;
  if (tail && tail->m_handle == handle && tail->m_index == first)
    ++first;
  for (uint64_t i = first; i <= last && i >= first; ++i)
  {
    LcUFileURLBlock *b = GetEntry(handle, i);
    if (isWrite && handle->m_has_blank && i < uint64_t(handle->m_blank.GetSize()) &&
        handle->m_blank.GetBit(int(i)) && b->m_state == LcUFileURLBlock::eINVALID && GiveDataArea(b))
    {
      memset(b->m_data, 0, kBlock);
      b->m_state = LcUFileURLBlock::eCLEAN;
    }
    ++b->m_refs;
    m_requests.push_back(b);
  }
}

void LcUFileURLManager::PrepareRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
  if (!handle)
    return;
  Announce(handle, pos, len, 0);
  Pump();
}

void LcUFileURLManager::PrepareWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
  if (!handle)
    return;
  Announce(handle, pos, len, 1);
  Pump();
}

// Transfers: the owner's part.

int LcUFileURLManager::StartLocal(LcUFileURLBlock *b, int isWrite)
{
  if (m_io_pending >= LcUFileURL::kMaxIOPending || !b->m_data)
    return 0;
  LcUFileURLTransfer *t =
      new LcUFileURLTransfer(this, isWrite ? LcUFileURLTransfer::eWRITE : LcUFileURLTransfer::eREAD, b);
  if (!t)
    return 0;
  t->m_fd = b->m_handle->m_fd;
  t->m_offset = b->m_index * kBlock;
  t->m_file_size = b->m_handle->m_size;
  t->m_data = b->m_data;
  if (!m_io_queue->AddAction(t, 0, LcUActionQueue::eREFUSE_WHEN_FULL))
  {
    delete t;
    return 0;
  }
  Reference(b);
  b->m_state = isWrite ? LcUFileURLBlock::eWRITING : LcUFileURLBlock::eREADING;
  ++m_io_pending;
  if (isWrite)
    ++m_writes_pending;
  ++b->m_handle->m_pending_actions;
  m_activity = 1;
  return 1;
}

int LcUFileURLManager::StartDownload(LcUFileURLBlock *b, int onDemand)
{
  LcUFileURLHandle::Remote *r = b->m_handle->m_remote;
  if (m_downloads_pending >= LcUFileURL::kMaxDownloadsPending || !b->m_data || !r)
    return 0;
  LcUFileURLTransfer *t = new LcUFileURLTransfer(this, LcUFileURLTransfer::eDOWNLOAD, b);
  if (!t)
    return 0;
  t->m_offset = b->m_index * kBlock;
  t->m_file_size = b->m_handle->m_size;
  t->m_data = b->m_data;
  t->m_url = r->m_url;
  if (!m_download_queue->AddAction(t, 0, LcUActionQueue::eREFUSE_WHEN_FULL))
  {
    delete t;
    return 0;
  }
  Reference(b);
  b->m_state = LcUFileURLBlock::eDOWNLOADING;
  r->m_downloading.SetBit(int(b->m_index));
  ++m_downloads_pending;
  ++b->m_handle->m_pending_actions;
  if (onDemand)
    m_last_on_demand_ms = NowMs();
  m_activity = 1;
  return 1;
}

void LcUFileURLManager::Complete(LcUFileURLTransfer *t)
{
  LcUFileURLBlock *b = t->m_block;
  LcUFileURLHandle *h = t->m_handle;
  --h->m_pending_actions;
  if (t->m_kind == LcUFileURLTransfer::eDOWNLOAD)
  {
    --m_downloads_pending;
    LcUFileURLHandle::Remote *r = h->m_remote;
    r->m_downloading.ClearBit(int(b->m_index));
    if (t->m_discarded)
      b->m_state = LcUFileURLBlock::eINVALID;
    else if (t->m_ok)
    {
      b->m_state = LcUFileURLBlock::eDIRTY;
      if (!r->m_downloaded.GetBit(int(b->m_index)))
      {
        r->m_downloaded.SetBit(int(b->m_index));
        ++r->m_downloaded_count;
      }
    }
    else
    {
      LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "DownloadFile block=%d FAILED(%d)",
                     int(b->m_index), t->m_error);
      b->m_state = LcUFileURLBlock::eINVALID;
    }
  }
  else
  {
    --m_io_pending;
    if (t->m_kind == LcUFileURLTransfer::eWRITE)
    {
      --m_writes_pending;
      if (t->m_discarded)
        b->m_state = LcUFileURLBlock::eDIRTY;
      else if (t->m_ok)
        b->m_state = LcUFileURLBlock::eCLEAN;
      else
      {
        LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "WriteFile error %d", t->m_error);
        b->m_state = LcUFileURLBlock::eDIRTY;
      }
    }
    else if (t->m_discarded)
      b->m_state = LcUFileURLBlock::eINVALID;
    else if (t->m_ok)
      b->m_state = LcUFileURLBlock::eCLEAN;
    else
    {
      LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "ReadFile error %d", t->m_error);
      b->m_state = LcUFileURLBlock::eINVALID;
    }
  }
  t->m_completed = 1;
  m_activity = 1;
  Release(b);
}

int LcUFileURLManager::ProcessFinished(int wait)
{
  std::vector<LcUFileURLTransfer *> done;
  {
    std::unique_lock<std::mutex> hold(m_finished_lock);
    if (wait && m_io_pending + m_downloads_pending > 0)
      m_finished_signal.wait(hold, [&] { return !m_finished.empty(); });
    done.swap(m_finished);
  }
  for (LcUFileURLTransfer *t : done)
  {
    Complete(t);
    if (t->m_queue_done)
      delete t;
  }
  // The queues hand the actions back; each is deleted once both sides are done.
  m_io_queue->ProcessResults();
  m_download_queue->ProcessResults();
  return int(done.size());
}

int LcUFileURLManager::HasRemoteWork() const
{
  if (m_downloads_pending > 0)
    return 1;
  for (LcUFileURLHandle *h : m_handles)
    if (h->m_remote && !h->m_remote->m_background_done && h->m_remote->m_downloaded_count < h->m_remote->m_block_count)
      return 1;
  return 0;
}

int LcUFileURLManager::BackgroundStep()
{
  if (m_downloads_pending > 0 || NowMs() - m_last_on_demand_ms < s_background_delay_ms)
    return 0;
  for (LcUFileURLHandle *h : m_handles)
  {
    LcUFileURLHandle::Remote *r = h->m_remote;
    if (!r || r->m_background_done || r->m_downloaded_count >= r->m_block_count)
      continue;
    // From the next background block to the end, then once from the start
    // for blocks whose on-demand download failed earlier.
    for (int pass = 0; pass < 2; ++pass)
    {
      uint64_t from = pass == 0 ? r->m_next_background : 0;
      uint64_t to = pass == 0 ? r->m_block_count : r->m_next_background;
      for (uint64_t i = from; i < to; ++i)
      {
        if (r->m_downloaded.GetBit(int(i)) || r->m_downloading.GetBit(int(i)) || FindEntry(h, i))
          continue;
        LcUFileURLBlock *b = GetEntry(h, i);
        if (!GiveDataArea(b) || !StartDownload(b, 0))
        {
          FreeBlock(b);
          return 0;
        }
        r->m_next_background = i + 1;
        return 1;
      }
    }
    // Nothing left that the background may fetch for this handle.
    r->m_background_done = 1;
  }
  return 0;
}

int LcUFileURLManager::StartWrites()
{
  int started = 0;
  while (m_dirty.m_first && m_io_pending < LcUFileURL::kMaxIOPending &&
         m_writes_pending < LcUFileURL::kMaxWritesPending && (ConserveMemory() || m_io_pending == 0))
  {
    LcUFileURLBlock *b = m_dirty.m_first;
    if (!StartLocal(b, 1))
      break;
    ++started;
  }
  return started;
}

int LcUFileURLManager::Pump()
{
  m_activity = 0;
  ProcessFinished(0);
  while (!m_requests.empty())
  {
    if (int(m_buffers.size()) >= LcUFileURL::kBufferQueueFloor && ConserveMemory())
      break;
    LcUFileURLBlock *b = m_requests.front();
    if (!GiveDataArea(b))
      break;
    if (b->m_state == LcUFileURLBlock::eINVALID)
    {
      LcUFileURLHandle::Remote *r = b->m_handle->m_remote;
      int started = (r && !r->m_downloaded.GetBit(int(b->m_index))) ? StartDownload(b, 1) : StartLocal(b, 0);
      if (!started)
        break;
    }
    m_requests.pop_front();
    m_buffers.push_back(b);
    m_activity = 1;
  }
  if (HasRemoteWork())
    BackgroundStep();
  StartWrites();
  if (m_activity)
    ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 0);
  return m_io_pending > 0 || HasRemoteWork();
}

int LcUFileURLManager::OnIdle()
{
  m_waiting = 0;
  if (Pump())
    return 1;
  ThrottledUpdateStatus(LcUFileURL::eUPDATE_IDLE, 1);
  return 0;
}

// Finding blocks for reads and writes.

void LcUFileURLManager::WaitWhileBusy(LcUFileURLBlock *b, int forWrite)
{
  while (b->m_state == LcUFileURLBlock::eREADING || b->m_state == LcUFileURLBlock::eDOWNLOADING ||
         (forWrite && b->m_state == LcUFileURLBlock::eWRITING))
    ProcessFinished(1);
}

LcUFileURLBlock *LcUFileURLManager::FindForAccess(LcUFileURLHandle *handle, uint64_t block, int isWrite,
                                                  uint64_t restLength)
{
  for (int round = 0; round < 2; ++round)
  {
    int dropped = 0;
    while (!m_buffers.empty())
    {
      LcUFileURLBlock *b = m_buffers.front();
      m_buffers.pop_front();
      if (b->m_handle == handle && b->m_index == block)
      {
        if (dropped >= 2)
          LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "Skipped %d blocks in buffer", dropped);
        return b;  // the queue's reference passes to the caller
      }
      Release(b);
      ++dropped;
    }
    if (dropped >= 2)
      LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "Skipped %d blocks in buffer", dropped);
    dropped = 0;
    while (!m_requests.empty())
    {
      LcUFileURLBlock *b = m_requests.front();
      if (b->m_handle == handle && b->m_index == block)
      {
        if (dropped >= 2)
          LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "Skipped %d blocks in requests", dropped);
        // Not started yet: wait until its queue has room and start it.
        while (!m_requests.empty() && m_requests.front() == b)
        {
          Pump();
          if (!m_requests.empty() && m_requests.front() == b)
          {
            if (m_io_pending + m_downloads_pending == 0)
            {
              // Nothing to wait for (no memory for a data area): give up on it.
              m_requests.pop_front();
              Release(b);
              return nullptr;
            }
            ProcessFinished(1);
          }
        }
        break;  // now in the buffer queue
      }
      m_requests.pop_front();
      Release(b);
      ++dropped;
    }
    if (!m_buffers.empty() && m_buffers.front()->m_handle == handle && m_buffers.front()->m_index == block)
    {
      LcUFileURLBlock *b = m_buffers.front();
      m_buffers.pop_front();
      return b;
    }
    if (dropped >= 2)
      LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "Skipped %d blocks in requests", dropped);
    if (round == 0)
    {
      Announce(handle, block * kBlock, restLength, isWrite);
      // Announce may skip the first block when it repeats the last request.
      if (m_requests.empty() && m_buffers.empty())
        return nullptr;
      Pump();
    }
  }
  return nullptr;
}

LcUFileURL::EStatus LcUFileURLManager::Read(LcUFileURLHandle *handle, LcUFileURL::EType type, uint64_t pos,
                                             void *data, uint32_t len)
{
  Pump();
  if (!handle || (!data && len))
    return LcUFileURL::eFAILED;
  if (type == LcUFileURL::eTEST)
  {
    LcUFileURL::EStatus s = TestRead(handle, pos, len);
    if (s == LcUFileURL::eWOULD_BLOCK)
    {
      m_waiting = 1;
      return s;
    }
  }
  handle->m_read_total += len;
  if (len == 0)
    return LcUFileURL::eDONE;
  if (pos > handle->m_size || handle->m_size - pos < len)
    return LcUFileURL::eFAILED;
  unsigned char *out = static_cast<unsigned char *>(data);
  uint64_t p = pos, end = pos + len;
  while (p < end)
  {
    uint64_t block = p / kBlock;
    LcUFileURLBlock *b = FindForAccess(handle, block, 0, end - block * kBlock);
    if (!b)
      return LcUFileURL::eFAILED;
    WaitWhileBusy(b, 0);
    if ((b->m_state != LcUFileURLBlock::eCLEAN && b->m_state != LcUFileURLBlock::eDIRTY &&
         b->m_state != LcUFileURLBlock::eWRITING) ||
        !b->m_data)
    {
      Release(b);
      return LcUFileURL::eFAILED;
    }
    uint64_t off = p - block * kBlock;
    uint64_t n = std::min<uint64_t>(kBlock - off, end - p);
    memcpy(out + (p - pos), b->m_data + off, size_t(n));
    Release(b);
    p += n;
  }
  ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 0);
  return LcUFileURL::eDONE;
}

void LcUFileURLManager::StartAppendBlock(LcUFileURLHandle *handle, uint64_t block)
{
  LcUFileURLBlock *b = GetEntry(handle, block);
  if (!GiveDataArea(b))
  {
    if (b->m_refs == 0)
      FreeBlock(b);
    return;
  }
  memset(b->m_data, 0, kBlock);
  b->m_state = LcUFileURLBlock::eCLEAN;
  Reference(b);
  handle->m_append = b;
}

void LcUFileURLManager::EndAppendBlock(LcUFileURLHandle *handle)
{
  if (!handle->m_append)
    return;
  LcUFileURLBlock *b = handle->m_append;
  handle->m_append = nullptr;
  Release(b);
}

void LcUFileURLManager::EndAppend(LcUFileURLHandle *handle)
{
  if (handle)
    EndAppendBlock(handle);
}

LcUFileURL::EStatus LcUFileURLManager::Write(LcUFileURLHandle *handle, LcUFileURL::EType type, uint64_t pos,
                                              const void *data, uint32_t len)
{
  Pump();
  if (!handle || (!data && len) || !handle->m_writable)
    return LcUFileURL::eFAILED;
  int appending = handle->m_append && pos == handle->m_size;
  if (type == LcUFileURL::eTEST && !appending)
  {
    LcUFileURL::EStatus s = TestWrite(handle, pos, len);
    if (s == LcUFileURL::eWOULD_BLOCK)
      return s;
  }
  const unsigned char *in = static_cast<const unsigned char *>(data);
  uint64_t p = pos, end = pos + len;
  if (end < pos)
    return LcUFileURL::eFAILED;
  while (p < end)
  {
    uint64_t block = p / kBlock;
    uint64_t off = p - block * kBlock;
    uint64_t n = std::min<uint64_t>(kBlock - off, end - p);
    if (appending)
    {
      LcUFileURLBlock *b = handle->m_append;
      if (!b || b->m_index != block || !b->m_data)
        return LcUFileURL::eFAILED;
      memcpy(b->m_data + off, in + (p - pos), size_t(n));
      b->m_state = LcUFileURLBlock::eDIRTY;
      handle->m_size += n;
      if (off + n == kBlock)
      {
        EndAppendBlock(handle);
        StartAppendBlock(handle, block + 1);
      }
    }
    else
    {
      LcUFileURLBlock *b = FindForAccess(handle, block, 1, end - block * kBlock);
      if (!b)
        return LcUFileURL::eFAILED;
      WaitWhileBusy(b, 1);
      if ((b->m_state != LcUFileURLBlock::eCLEAN && b->m_state != LcUFileURLBlock::eDIRTY) || !b->m_data)
      {
        Release(b);
        return LcUFileURL::eFAILED;
      }
      memcpy(b->m_data + off, in + (p - pos), size_t(n));
      b->m_state = LcUFileURLBlock::eDIRTY;
      if (p + n > handle->m_size)
        handle->m_size = p + n;
      Release(b);
    }
    if (handle->m_has_blank && block < uint64_t(handle->m_blank.GetSize()))
      handle->m_blank.ClearBit(int(block));
    p += n;
  }
  if (type == LcUFileURL::eWAIT && m_dirty_count > LcUFileURL::kMaxDirtyConserving && ConserveMemory())
    WriteAllDirty(1);
  return LcUFileURL::eDONE;
}

void LcUFileURLManager::WriteAllDirty(int wait)
{
  for (;;)
  {
    while (m_dirty.m_first && m_io_pending < LcUFileURL::kMaxIOPending)
      if (!StartLocal(m_dirty.m_first, 1))
        break;
    if (!wait || m_io_pending == 0)
      break;
    ProcessFinished(1);
    if (!m_dirty.m_first && m_writes_pending == 0)
      break;
  }
}

// Tests.

LcUFileURL::EStatus LcUFileURLManager::Test(LcUFileURLHandle *handle, uint64_t pos, uint32_t len, int isWrite)
{
  Pump();
  m_waiting = 0;
  if (!handle)
    return LcUFileURL::eFAILED;
  if (len == 0)
    return LcUFileURL::eDONE;
  uint64_t first = pos / kBlock, last = (pos + len - 1) / kBlock;
  for (uint64_t i = first; i <= last && i >= first; ++i)
  {
    LcUFileURLBlock *found = nullptr;
    for (LcUFileURLBlock *b : m_buffers)
      if (b->m_handle == handle && b->m_index == i)
      {
        found = b;
        break;
      }
    if (!found)
    {
      if (!m_requests.empty())
      {
        if (int(m_buffers.size()) < LcUFileURL::kBufferQueueFloor || !ConserveMemory())
        {
          m_waiting = 1;
          return LcUFileURL::eWOULD_BLOCK;
        }
        return LcUFileURL::eFAILED;
      }
      LcUError::Post(LcUError::eWARNING, LcUFileURL::GetComponent(), "Testing for unprepared block %d, is_write(%d)",
                     int(i), isWrite);
      return LcUFileURL::eFAILED;
    }
    int s = found->m_state;
    if (s == LcUFileURLBlock::eINVALID || s == LcUFileURLBlock::eREADING || s == LcUFileURLBlock::eDOWNLOADING ||
        (isWrite && s == LcUFileURLBlock::eWRITING))
    {
      m_waiting = 1;
      return LcUFileURL::eWOULD_BLOCK;
    }
  }
  return LcUFileURL::eDONE;
}

LcUFileURL::EStatus LcUFileURLManager::TestRead(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
  return Test(handle, pos, len, 0);
}

LcUFileURL::EStatus LcUFileURLManager::TestWrite(LcUFileURLHandle *handle, uint64_t pos, uint32_t len)
{
  return Test(handle, pos, len, 1);
}

void LcUFileURLManager::CancelPreparedRequests(LcUFileURLHandle *) { CancelAllPreparedRequests(); }

void LcUFileURLManager::CancelAllPreparedRequests() { DropQueues(nullptr); }

void LcUFileURLManager::ReadStatusHint(LcUFileURLHandle *handle, int64_t n)
{
  if (!handle)
    return;
  if (n < 0 && uint64_t(-n) > handle->m_read_total)
    handle->m_read_total = 0;
  else
    handle->m_read_total += uint64_t(n);
}

// Status.

void LcUFileURLManager::GetStatus(LcUFileURLStatusData *data)
{
  if (!data)
    return;
  *data = LcUFileURLStatusData();
  uint64_t readTotal = 0, sizeTotal = 0, blocks = 0, downloaded = 0;
  int anySize = 0;
  for (LcUFileURLHandle *h : m_handles)
  {
    readTotal += h->m_read_total;
    sizeTotal += h->m_size;
    anySize |= h->m_size != 0;
    if (h->m_remote)
    {
      blocks += h->m_remote->m_block_count;
      downloaded += h->m_remote->m_downloaded_count;
    }
  }
  data->m_read_fraction = sizeTotal ? double(readTotal) / double(sizeTotal) : 0.0;
  data->m_download_fraction = blocks ? double(downloaded) / double(blocks) : 0.0;
  int frontReady = !m_buffers.empty() && (m_buffers.front()->m_state == LcUFileURLBlock::eCLEAN ||
                                          m_buffers.front()->m_state == LcUFileURLBlock::eDIRTY);
  if (data->m_read_fraction > 0.0 && (m_io_pending > 0 || !m_requests.empty()))
    data->m_local_state = (!m_waiting && frontReady) ? 2 : 3;
  else
    data->m_local_state = anySize ? 1 : 0;
  if (blocks == 0)
    data->m_remote_state = 0;
  else if (m_downloads_pending > 0 || !m_requests.empty())
    data->m_remote_state = (!m_waiting && frontReady) ? 2 : 3;
  else
    data->m_remote_state = 1;
}

void LcUFileURLManager::SetStatusCB(LcUFileURLStatusCB *callback)
{
  m_status_cb = callback;
  ThrottledUpdateStatus(LcUFileURL::eUPDATE_NORMAL, 1);
}

void LcUFileURLManager::ThrottledUpdateStatus(LcUFileURL::EUpdateType type, int force)
{
  uint64_t tick = NowMs() / LcUFileURL::kStatusSlotMs;
  if (!force && tick == m_status_tick)
    return;
  m_status_tick = tick;
  if (!m_status_cb)
    return;
  LcUFileURLStatusData data;
  GetStatus(&data);
  m_status_cb->UpdateStatus(type, &data);
}

// Page-out.

int LcUFileURLManager::PageOut(LcUPage::Context, LcUPage::Action, int, int level, LcUPageOutProgress *progress)
{
  if (level != 0 && level != 6)
    return 0;
  while (m_clean.m_first)
  {
    FreeBlock(m_clean.m_first);
    if (progress && progress->ShouldStop(1))
      return level == 6;
  }
  if (level == 0)
    return 0;
  while (m_dirty.m_first || m_writes_pending > 0)
  {
    while (m_dirty.m_first && m_io_pending < LcUFileURL::kMaxIOPending)
      if (!StartLocal(m_dirty.m_first, 1))
        break;
    ProcessFinished(progress && progress->CanBlock() && m_io_pending > 0);
    // Written blocks released meanwhile are freed rather than kept.
    while (m_clean.m_first)
      FreeBlock(m_clean.m_first);
    if (progress && progress->ShouldStop(1))
      break;
    if (!(progress && progress->CanBlock()) && m_io_pending > 0)
      break;
  }
  return 1;
}
