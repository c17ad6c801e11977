// LcOaPathVoidPtrDict: per-item values of review data, kept for single
// occurrences (path links) and for every occurrence of a node in one
// container. The values are opaque; the owner's protocol says how to delete,
// write, read and copy them (without a protocol they are neither deleted,
// written nor read). Documents hold the items as numbers of the stream's
// path link map, or, in the old third-version form, of a path map.
#pragma once

#include "container/LcUVoidPtrDict.h"
#include "container/LcUVoidPtrDictIt.h"
#include "path/LcOaBasePath.h"
#include "pathset/LcOaPathVoidPtrDictIt.h"
#include "pathset/LcOaPathVoidPtrDictNodeIt.h"
#include "pathset/LcOaPathVoidPtrDictPathIt.h"

class LcOaNode;
class LcOaObjectProtocol;
class LcOaPathLink;
class LcOaPathLinkMap;
class LcOaPathMap;
class LcOaPathValidator;
class LcUReadStream;
class LcUWriteStream;

class LcOaPathVoidPtrDict
{
public:
    explicit LcOaPathVoidPtrDict(const LcOaObjectProtocol *protocol = nullptr) : m_protocol(protocol) {}
    ~LcOaPathVoidPtrDict() { RemoveAll(1); }
    LcOaPathVoidPtrDict(const LcOaPathVoidPtrDict &) = delete;
    LcOaPathVoidPtrDict &operator=(const LcOaPathVoidPtrDict &) = delete;

    const LcOaObjectProtocol *GetObjectProtocol() const { return m_protocol; }
    int IsEmpty() const { return Size() == 0; }
    int Size() const { return GetNumPaths() + GetNumNodes(); }
    int GetNumPaths() const { return m_paths.Size(); }
    int GetNumNodes() const { return m_nodes.Size(); }

    int Find(const LcOaPathLink *link, void **value) const { return m_paths.Find(link, value); }
    int Find(const LcOaNode *node, void **value) const { return m_nodes.Find(node, value); }
    // Removes the entry without deleting its value, and returns the value.
    void *FindAndRemove(const LcOaPathLink *link) { return m_paths.FindAndRemove(link); }
    void *FindAndRemove(const LcOaNode *node) { return m_nodes.FindAndRemove(node); }
    // 0 when a non-null value was replaced (and deleted), else 1.
    int Enter(const LcOaPathLink *link, void *value) { return EnterIn(&m_paths, link, value); }
    int Enter(const LcOaNode *node, void *value) { return EnterIn(&m_nodes, node, value); }
    // 1 when a non-null value was removed (and deleted), else 0.
    int Remove(const LcOaPathLink *link) { return RemoveFrom(&m_paths, link); }
    int Remove(const LcOaNode *node) { return RemoveFrom(&m_nodes, node); }
    void RemoveAll(int deleteValues);
    void Swap(LcOaPathVoidPtrDict &other);

    // Every entry, path entries first; the path entries; the node entries.
    LcOaPathVoidPtrDictIt Begin() const { return LcOaPathVoidPtrDictIt(BeginPaths(), BeginNodes()); }
    LcOaPathVoidPtrDictPathIt BeginPaths() const { return LcOaPathVoidPtrDictPathIt(m_paths.Begin()); }
    LcOaPathVoidPtrDictNodeIt BeginNodes() const { return LcOaPathVoidPtrDictNodeIt(m_nodes.Begin()); }

    // Drops the entries whose item the validator refuses (a node's entry
    // stays when any of its instances is accepted).
    void Validate(LcOaPathValidator *validator);
    // Enters the items to be written into the stream's path link map.
    void Prewrite(const LcUWriteStream *stream, LcOaPathLinkMap *map) const;
    void WriteContents(LcUWriteStream *stream) const;
    // Entries whose items are not found again are dropped, their values
    // deleted.
    void ReadContents(LcUReadStream *stream, unsigned readFlags);

    // The old third-version form through a path map.
    void AddWritePathTK3(LcOaPathMap *map) const;
    void WriteContentsTK3(LcUWriteStream *stream, const LcOaPathMap *map) const;
    void ReadContentsTK3(LcUReadStream *stream, const LcOaPathMap *map, unsigned readFlags);

private:
    int EnterIn(LcUVoidPtrDict *dict, const void *key, void *value);
    int RemoveFrom(LcUVoidPtrDict *dict, const void *key);
    void Free(void *value) const;

    const LcOaObjectProtocol *m_protocol;
    LcUVoidPtrDict m_paths;
    LcUVoidPtrDict m_nodes;
};
