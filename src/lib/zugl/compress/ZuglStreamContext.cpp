// Per-stream state of the drawing layer: the proxies entered for geometry
// references while an older format is written.
#include "compress/ZuglStreamContext.h"

#include <vector>

#include "container/LcUVoidPtrDictIt.h"
#include "node/ZuglNode.h"

// Owns one reference to each geometry reference and each non-null proxy in its dictionary:
// EnterProxy takes them, FindProxy lends the proxy without adding one, and Clear, which the
// destructor also runs, gives them back.
ZuglStreamContext::~ZuglStreamContext()
{
    Clear();
}

ZuglNode *ZuglStreamContext::FindProxy(const ZuglNode *geomRef) const
{
    void *value = nullptr;
    return m_proxies.Find(geomRef, &value) ? static_cast<ZuglNode *>(value) : nullptr;
}

int ZuglStreamContext::EnterProxy(ZuglNode *geomRef, ZuglNode *proxy)
{
    void *existing = nullptr;
    if (!geomRef || m_proxies.Find(geomRef, &existing))
        return 0;
    geomRef->Ref();
    if (proxy)
        proxy->Ref();
    m_proxies.Enter(geomRef, proxy);
    return 1;
}

void ZuglStreamContext::Clear()
{
    // The nodes are collected first and released after RemoveAll, so no Unref runs while the
    // dictionary still holds their pointers.
    std::vector<ZuglNode *> held;
    for (LcUVoidPtrDictIt it = m_proxies.Begin(); it.IsValid(); it.Next()) {
        held.push_back(static_cast<ZuglNode *>(const_cast<void *>(it.GetKey())));
        held.push_back(static_cast<ZuglNode *>(it.GetValue()));
    }
    m_proxies.RemoveAll();
    for (ZuglNode *node : held)
        if (node)
            node->Unref();
    m_page_file = nullptr;
}
