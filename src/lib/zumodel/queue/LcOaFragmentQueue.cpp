// The fragment queue: paging geometry in ahead of the fragments that need
// it and handing fragments on in order as it arrives.
#include "queue/LcOaFragmentQueue.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "fragment/LcOaFragment.h"
#include "memory/LcUMemory.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"

namespace
{

LcUComponent s_component;

// Geometry a processed entry used is paged out again as soon as the
// allocated memory exceeds the paging zone by this much, so that a frame
// that pages in more than memory allows does not push everything else out.
constexpr std::uint64_t kPageOutSlack = 0x40000;

int IsInMemory(const LcOaFragment *fragment)
{
    const ZuglGeomRef *ref = fragment->GetGeomRef();
    // Loaded, or drawn from a block kept without it.
    return ref && ref->IsDrawable();
}

int IsMemoryShort()
{
    return LcUMemory::GetMemoryAllocated64() > LcUPage::GetAllocMemoryZone64() + kPageOutSlack;
}

} // namespace

int LcOaFragmentQueue::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOaFragmentQueue", "LcOaFragmentQueue.cpp");
    if (start.IsFirst())
        LcUError::Initialise();
    return 1;
}

int LcOaFragmentQueue::Terminate()
{
    if (s_component.Terminate())
        LcUError::Terminate();
    return 1;
}

int LcOaFragmentQueue::IsInitialised()
{
    return s_component.IsInitialised();
}

LcOaFragmentQueue::LcOaFragmentQueue(LcUPage::Action action, ProcessMethod method, void *data, int max_size)
    : m_action(action), m_method(method), m_data(data), m_max_size(max_size > 0 ? max_size : 1),
      m_arena(sizeof(Entry), alignof(Entry))
{}

LcOaFragmentQueue::~LcOaFragmentQueue()
{
    Clear();
    m_arena.Release();
}

LcOaFragmentQueue::GeometryKey LcOaFragmentQueue::KeyOf(const ZuglGeomRef *ref)
{
    GeometryKey key;
    if (!ref)
        return key;
    if (ref->GetPageId() != 0) {
        key.m_file = ref->GetPageFile();
        key.m_id = ref->GetPageId();
        // A page id names a page whatever the file: the id alone keys it.
        if (!key.m_file)
            key.m_file = &s_component;
    } else {
        key.m_id = reinterpret_cast<std::uintptr_t>(ref->LoadedGeometry());
    }
    return key;
}

LcOaFragmentQueue::Entry *LcOaFragmentQueue::NewEntry(LcOaFragment *fragment)
{
    Entry *entry = static_cast<Entry *>(m_arena.Alloc());
    if (!entry)
        return nullptr;
    entry->m_next = nullptr;
    entry->m_fragment = fragment;
    entry->m_locked = nullptr;
    entry->m_key = GeometryKey();
    return entry;
}

void LcOaFragmentQueue::Append(Entry *entry)
{
    if (m_tail)
        m_tail->m_next = entry;
    else
        m_head = entry;
    m_tail = entry;
    ++m_size;
    entry->m_key = KeyOf(entry->m_fragment->GetGeomRef());
    if (!entry->m_key.IsNone())
        ++m_queued[entry->m_key];
}

void LcOaFragmentQueue::Unlock(Entry *entry)
{
    if (!entry->m_locked)
        return;
    entry->m_fragment->GetGeomRef()->UnlockGeometry(entry->m_locked);
    entry->m_locked = nullptr;
}

void LcOaFragmentQueue::Retire(Entry *entry, int page_out)
{
    if (!entry->m_key.IsNone()) {
        auto counted = m_queued.find(entry->m_key);
        if (counted != m_queued.end() && --counted->second <= 0)
            m_queued.erase(counted);
    }
    Unlock(entry);
    ZuglGeomRef *ref = entry->m_fragment->GetGeomRef();
    if (page_out && ref && IsMemoryShort())
        ref->PageOut();
    m_arena.Dealloc(entry);
}

int LcOaFragmentQueue::IsQueuedGeometry(const ZuglGeomRef *ref, const Entry *stop) const
{
    for (const Entry *e = m_head; e && e != stop; e = e->m_next) {
        const ZuglGeomRef *other = e->m_fragment->GetGeomRef();
        if (other && other->IsSameGeometry(ref))
            return 1;
    }
    return 0;
}

void LcOaFragmentQueue::Add(LcOaFragment *fragment, ProcessType type, int wait)
{
    ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
    if (!ref)
        return;
    if (ZuglGeomPageFile *file = ref->GetPageFile())
        file->Pump();
    if (!ref->IsDrawable()) {
        ref->RequestGeometry(m_action, ZuglGeomRef::eREQUEST_CACHE_ONLY, nullptr);
        const GeometryKey key = KeyOf(ref);
        if (!ref->LoadedGeometry() && (key.IsNone() || m_queued.find(key) == m_queued.end()))
            ref->PrepareGeometry();
    }
    Entry *entry = NewEntry(fragment);
    if (!entry) {
        // No memory for an entry: hand the fragment on at once, waiting when
        // the caller may wait, rather than lose it.
        LcUError::Post(LcUError::eWARNING, &s_component, "LcOaFragmentQueue: no memory for a queue entry");
        const int here =
            ref->IsDrawable() || ref->RequestGeometry(m_action, ZuglGeomRef::eREQUEST_NO_WAIT, nullptr);
        if (here && ref->IsDrawable())
            m_method(ePROCESS_NOW, fragment, m_data);
        else if (type == ePROCESS_WAIT)
            m_method(ePROCESS_WAIT, fragment, m_data);
        else if (type == ePROCESS_SKIP && !here)
            ++m_skipped;
        return;
    }
    if (ref->LoadedGeometry())
        entry->m_locked = ref->LockGeometry();
    Append(entry);
    if (m_size > m_max_size) {
        while (m_size > m_max_size && Process(type, wait)) {
        }
    } else {
        Process(ePROCESS_POLL, 0);
    }
}

void LcOaFragmentQueue::AddCancel(LcOaFragment *fragment)
{
    if (!fragment)
        return;
    if (Entry *entry = NewEntry(fragment))
        Append(entry);
}

int LcOaFragmentQueue::Process(ProcessType type, int skip_ahead)
{
    Entry *head = m_head;
    if (!head)
        return 0;
    LcOaFragment *fragment = head->m_fragment;
    ZuglGeomRef *ref = fragment->GetGeomRef();
    int processed = 0;
    // A poll leaves a page that is being decoded on other threads to them;
    // otherwise its decode is waited for (or done here when not begun).
    const ZuglGeomRef::RequestType request =
        type == ePROCESS_POLL ? ZuglGeomRef::eREQUEST_POLL : ZuglGeomRef::eREQUEST_NO_WAIT;
    if (ref && !ref->IsDrawable() && !ref->RequestGeometry(m_action, request, nullptr)) {
        // The oldest geometry is still on its way: draw a later fragment
        // whose geometry is here rather than wait, when allowed.
        if (skip_ahead) {
            for (Entry *prev = head, *e = head->m_next; e; prev = e, e = e->m_next) {
                if (!IsInMemory(e->m_fragment))
                    continue;
                m_method(ePROCESS_NOW, e->m_fragment, m_data);
                prev->m_next = e->m_next;
                if (m_tail == e)
                    m_tail = prev;
                --m_size;
                Retire(e, 1);
                return 1;
            }
        }
        if (type == ePROCESS_POLL)
            return 0;
        if (type == ePROCESS_SKIP) {
            m_head = head->m_next;
            if (!m_head)
                m_tail = nullptr;
            --m_size;
            ++m_skipped;
            Retire(head, 0);
            return 0;
        }
        if (type == ePROCESS_WAIT) {
            if (!m_method(ePROCESS_WAIT, fragment, m_data))
                return 0;
            processed = 1;
            ref->GetGeometry(0);
        }
    }

    m_head = head->m_next;
    if (!m_head)
        m_tail = nullptr;
    --m_size;
    if (!IsInMemory(fragment)) {
        // The page failed to read, or there was nothing to read: the
        // fragment has nothing to draw or compare with.
        ++m_dropped;
        Retire(head, 0);
        return 0;
    }
    if (!processed)
        m_method(ePROCESS_NOW, fragment, m_data);
    auto shared = head->m_key.IsNone() ? m_queued.end() : m_queued.find(head->m_key);
    if (!head->m_locked && shared != m_queued.end() && shared->second > 1) {
        // Fragments further on that share this geometry hold it before the
        // page-out below can let it go.
        for (Entry *e = m_head; e; e = e->m_next) {
            ZuglGeomRef *other = e->m_fragment->GetGeomRef();
            if (e->m_locked || !other || !other->IsSameGeometry(ref))
                continue;
            other->RequestGeometry(m_action, ZuglGeomRef::eREQUEST_CACHE_ONLY, nullptr);
            if (other->LoadedGeometry())
                e->m_locked = other->LockGeometry();
        }
    }
    Retire(head, 1);
    return 1;
}

int LcOaFragmentQueue::Drain(ProcessType type, int skip_ahead)
{
    while (m_head) {
        if (!Process(type, skip_ahead))
            return 0;
    }
    return 1;
}

void LcOaFragmentQueue::Cancel()
{
    for (Entry *e = m_head; e; e = e->m_next) {
        ZuglGeomRef *ref = e->m_fragment->GetGeomRef();
        if (ref && ref->GetPageFile())
            ref->GetPageFile()->CancelPrepared();
        Unlock(e);
    }
}

void LcOaFragmentQueue::Prepare()
{
    for (Entry *e = m_head; e; e = e->m_next) {
        ZuglGeomRef *ref = e->m_fragment->GetGeomRef();
        if (!ref)
            continue;
        if (!ref->IsDrawable()) {
            ref->RequestGeometry(m_action, ZuglGeomRef::eREQUEST_CACHE_ONLY, nullptr);
            if (!ref->LoadedGeometry() && !IsQueuedGeometry(ref, e))
                ref->PrepareGeometry();
        }
        if (ref->LoadedGeometry() && !e->m_locked)
            e->m_locked = ref->LockGeometry();
    }
}

void LcOaFragmentQueue::Clear()
{
    for (Entry *e = m_head; e; e = e->m_next)
        Unlock(e);
    m_arena.DeallocAll();
    m_queued.clear();
    m_head = nullptr;
    m_tail = nullptr;
    m_size = 0;
}
