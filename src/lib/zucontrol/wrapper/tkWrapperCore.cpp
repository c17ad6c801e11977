#include "wrapper/tkWrapperCore.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "dispatch/LcAuUnknown.h"
#include "handles/LcAuHandleTable.h"

// The process-wide tables behind the wrappers' identities.
struct tkWrapperRegistry
{
    struct Entry
    {
        std::uint32_t key = 0;
        const char *type = nullptr;
        std::vector<tkWrapperCore *> wrappers;
    };

    std::mutex lock;
    LcAuHandleTable objectKeys;
    LcAuHandleTable lockKeys;
    // By address and kernel type: a value and its first part share an
    // address (a box and its first corner) but are different objects.
    using Key = std::pair<void *, std::string>;
    std::map<Key, Entry> objects;

    static tkWrapperRegistry &Get()
    {
        // Never destroyed: wrappers may go during static destruction.
        static tkWrapperRegistry *r = new tkWrapperRegistry;
        return *r;
    }

    // Caller holds `lock`.
    void Add(tkWrapperCore *w)
    {
        if (!w->m_kernel)
            return;
        Entry &e = objects[Key(w->m_kernel, w->m_type)];
        if (!e.key) {
            e.key = objectKeys.Add(w->m_kernel);
            e.type = w->m_type;
        }
        e.wrappers.push_back(w);
    }
    void Remove(tkWrapperCore *w)
    {
        if (!w->m_kernel)
            return;
        auto it = objects.find(Key(w->m_kernel, w->m_type));
        if (it == objects.end())
            return;
        auto &list = it->second.wrappers;
        for (auto i = list.begin(); i != list.end(); ++i) {
            if (*i == w) {
                list.erase(i);
                break;
            }
        }
        if (list.empty()) {
            objectKeys.Remove(it->second.key);
            objects.erase(it);
        }
    }
};

tkWrapperCore::tkWrapperCore(const char *type)
    : m_type(type), m_process(CurrentProcess()), m_thread(CurrentThread())
{
    m_lock_key = tkWrapperRegistry::Get().lockKeys.Add(&m_lock);
}

tkWrapperCore::~tkWrapperCore()
{
    tkWrapperRegistry &r = tkWrapperRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    r.Remove(this);
    r.lockKeys.Remove(m_lock_key);
}

std::uint32_t tkWrapperCore::GetObjectKey() const
{
    tkWrapperRegistry &r = tkWrapperRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.objects.find(tkWrapperRegistry::Key(m_kernel, m_type));
    return m_kernel && it != r.objects.end() ? it->second.key : 0;
}

void *tkWrapperCore::FindObject(std::uint32_t key, const char *type, bool permanentOnly)
{
    tkWrapperRegistry &r = tkWrapperRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    void *object = r.objectKeys.Find(key);
    if (!object)
        return nullptr;
    auto it = r.objects.find(tkWrapperRegistry::Key(object, type));
    if (it == r.objects.end() || it->second.key != key)
        return nullptr;
    if (!permanentOnly)
        return object;
    for (const tkWrapperCore *w : it->second.wrappers) {
        const LcOcomLock *lock = w->m_lock.GetLock();
        if (lock && lock->GetType() == LcOcomLock::ePERMANENT)
            return object;
    }
    return nullptr;
}

const LcOcomLockRef *tkWrapperCore::FindLockRef(std::uint32_t key)
{
    return static_cast<const LcOcomLockRef *>(tkWrapperRegistry::Get().lockKeys.Find(key));
}

void tkWrapperCore::DetachAll(void *object, const tkWrapperCore *keep)
{
    if (!object)
        return;
    tkWrapperRegistry &r = tkWrapperRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    // Every wrapper at this address, of any kernel type.
    std::vector<tkWrapperCore *> list;
    for (auto it = r.objects.lower_bound(tkWrapperRegistry::Key(object, std::string()));
         it != r.objects.end() && it->first.first == object; ++it)
        list.insert(list.end(), it->second.wrappers.begin(), it->second.wrappers.end());
    for (tkWrapperCore *w : list) {
        if (w != keep) {
            r.Remove(w);
            w->m_kernel = nullptr;
        }
    }
}

void tkWrapperCore::Bind(void *object)
{
    tkWrapperRegistry &r = tkWrapperRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    // Bound again to the object it holds (tkInit with its own key), the
    // wrapper keeps its entry: leaving it even for a moment would give the
    // object a new key when no other wrapper holds it.
    if (object != m_kernel) {
        r.Remove(this);
        m_kernel = object;
        r.Add(this);
    }
    m_process = CurrentProcess();
    m_thread = CurrentThread();
}

tkWrapperCore *tkWrapperCore::Of(IUnknown *object)
{
    void *core = nullptr;
    if (!object || object->QueryInterface(IID_tkWrapperCoreInternal, &core) != S_OK || !core)
        return nullptr;
    // The query counted the object up; the caller's own reference keeps it.
    object->Release();
    return static_cast<tkWrapperCore *>(core);
}

bool tkWrapperCore::IsUsable() const
{
    const LcOcomLock *lock = m_lock.GetLock();
    return m_kernel && lock && lock->IsValid();
}

namespace
{

// The process and thread ids, asked of the system once per thread: every
// bind and every adoption compares them, and each ask is a system call. A
// forked child starts a new generation, so its one thread asks again.
std::atomic<unsigned> g_forkGeneration{1};

void ChildAfterFork()
{
    g_forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

struct CurrentIds
{
    unsigned generation = 0;
    std::uint32_t process = 0;
    std::uint32_t thread = 0;
};

const CurrentIds &Ids()
{
    static const int registered = pthread_atfork(nullptr, nullptr, ChildAfterFork);
    (void)registered;
    thread_local CurrentIds ids;
    unsigned generation = g_forkGeneration.load(std::memory_order_relaxed);
    if (ids.generation != generation)
        ids = {generation, static_cast<std::uint32_t>(::getpid()), static_cast<std::uint32_t>(::gettid())};
    return ids;
}

} // namespace

std::uint32_t tkWrapperCore::CurrentProcess()
{
    return Ids().process;
}

std::uint32_t tkWrapperCore::CurrentThread()
{
    return Ids().thread;
}
