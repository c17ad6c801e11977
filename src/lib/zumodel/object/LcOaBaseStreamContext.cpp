// The scene model's per-stream state.
#include "object/LcOaBaseStreamContext.h"

#include "attribute/LcOaAttribute.h"
#include "container/LcUVoidPtrDictIt.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"

// Holds what one document stream needs remembered between objects: proxies, names, object numbers,
// the path link map and the objects kept alive for it. Entries come in while a document is written
// or read, and Clear gives back the references taken here. The proxy and dead path tables count
// their objects; the root partition and the object numbers are plain pointers, so their owners
// must outlive their use here.
LcOaBaseStreamContext::LcOaBaseStreamContext() : m_proxy_write_version(LcOaBase::eCURRENT_VERSION) {}

LcOaBaseStreamContext::~LcOaBaseStreamContext()
{
    // The map goes first: emptying the numbers of a large write only to free
    // them would touch all their room once more.
    delete m_path_link_map;
    // Clear tests this pointer, so it must be null by then or the deleted map would be used.
    m_path_link_map = nullptr;
    Clear();
}

void LcOaBaseStreamContext::SetRootPartition(LcOaPartition *partition)
{
    m_root_partition = partition;
    // Makes the map even for a null partition, which gives it a null root.
    GetPathLinkMap()->SetRoot(partition ? partition->GetRootLink() : nullptr);
}

LcOaPathLinkMap *LcOaBaseStreamContext::GetPathLinkMap()
{
    // The context owns the map and Clear only empties it, so the pointer stays valid until
    // destruction.
    if (!m_path_link_map)
        m_path_link_map = new LcOaPathLinkMap;
    return m_path_link_map;
}

int LcOaBaseStreamContext::IsPropAttribute(const LcOaAttribute *attribute)
{
    // Render attributes, dynamic or not, stay in their nodes: nodes find
    // them without loading what the chunk carries.
    return attribute->GetCount() == 1 && !attribute->IsRenderAttribute() &&
           !attribute->IsOfType(LcOaExGeometryAttribute::GetClassType());
}

int LcOaBaseStreamContext::ShouldNodeWriteAttribute(const LcOaAttribute *attribute) const
{
    // With paged properties, a plain attribute of count 1 answers 0; at count 2 it is shared and
    // answers 1.
    return !(m_paged_props && IsPropAttribute(attribute));
}

LcOaBase *LcOaBaseStreamContext::FindProxy(const LcOaBase *object) const
{
    void *value = nullptr;
    return m_proxies.Find(object, &value) ? static_cast<LcOaBase *>(value) : nullptr;
}

int LcOaBaseStreamContext::EnterProxy(LcOaBase *object, LcOaBase *replacement)
{
    if (!object || !replacement || m_proxies.Find(object, nullptr))
        return 0;
    // The key is counted too, so its address cannot be reused by another object while the entry
    // stands.
    object->Ref();
    replacement->Ref();
    m_proxies.Enter(object, replacement);
    return 1;
}

int LcOaBaseStreamContext::EnterObjectId(const void *object, unsigned id)
{
    return m_object_ids.Enter(object, reinterpret_cast<void *>((uintptr_t)id));
}

int LcOaBaseStreamContext::FindObjectId(const void *object, unsigned *id) const
{
    void *value = nullptr;
    // The result of Find decides, not the value: identifier 0 is stored as a null pointer. On a
    // miss *id is left untouched.
    if (!m_object_ids.Find(object, &value))
        return 0;
    *id = (unsigned)reinterpret_cast<uintptr_t>(value);
    return 1;
}

void LcOaBaseStreamContext::AddDeadRunPath(LcOaBase *path)
{
    // Only a new entry takes a reference, matching the single Unref in Clear.
    if (path && m_dead_run_paths.Enter(path, nullptr))
        path->Ref();
}

void LcOaBaseStreamContext::Clear()
{
    // Swapped out first, so a destructor run by Unref that reaches this context finds an empty
    // table, not one being walked.
    LcUVoidPtrDict proxies;
    proxies.Swap(m_proxies);
    for (LcUVoidPtrDictIt it = proxies.Begin(); it.IsValid(); it.Next()) {
        static_cast<LcOaBase *>(const_cast<void *>(it.GetKey()))->Unref();
        static_cast<LcOaBase *>(it.GetValue())->Unref();
    }
    m_name_dict.Clear();
    m_object_ids.RemoveAll();
    if (m_path_link_map)
        m_path_link_map->Clear();
    LcUVoidPtrDict dead;
    dead.Swap(m_dead_run_paths);
    for (LcUVoidPtrDictIt it = dead.Begin(); it.IsValid(); it.Next())
        static_cast<LcOaBase *>(const_cast<void *>(it.GetKey()))->Unref();
    m_compatibility_run_paths.clear();
    m_read_objects.RemoveAll();
    std::vector<std::pair<void *, void (*)(void *)>> kept;
    kept.swap(m_kept_read_objects);
    for (const std::pair<void *, void (*)(void *)> &object : kept)
        object.second(object.first);
}

void LcOaBaseStreamContext::KeepReadObject(void *object, void (*release)(void *))
{
    if (object && release)
        m_kept_read_objects.emplace_back(object, release);
}
