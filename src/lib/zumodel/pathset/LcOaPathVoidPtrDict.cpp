/*
 * Keeps opaque values under two kinds of key in two pointer dictionaries, and moves them to and
 * from streams. Values enter through EnterIn and leave through RemoveFrom, RemoveAll, Validate or
 * a failed read; each of these hands a dropped value to Free, which passes it to the shared
 * protocol. For the current form, Prewrite enters the items into the link map and WriteContents
 * then writes them through that map, so both must choose the same entries. The TK3 methods follow
 * the same pattern with a path map, but write one tagged list in place of two counted ones.
 */
#include "pathset/LcOaPathVoidPtrDict.h"

#include <vector>

#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaPathValidator.h"
#include "path/LcOaTempPath.h"
#include "pathset/LcOaObjectProtocol.h"
#include "pathset/LcOaPathMap.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Tags stored in front of each entry in the old form. They are part of the stored data, so
// changing a number makes existing documents unreadable.
enum : int
{
    kPathEntry = 0,
    kNodeEntry = 1
};

// Takes a copy of all key and value pairs, so a caller can remove entries from the dictionary
// while it walks the copy.
std::vector<std::pair<const void *, void *>> Entries(const LcUVoidPtrDict &dict)
{
    std::vector<std::pair<const void *, void *>> out;
    for (LcUVoidPtrDictIt it = dict.Begin(); it.IsValid(); it.Next())
        out.emplace_back(it.GetKey(), it.GetValue());
    return out;
}

} // namespace

// Does nothing for a null value or without a protocol, so callers pass on whatever they hold
// without testing it first.
void LcOaPathVoidPtrDict::Free(void *value) const
{
    if (value && m_protocol)
        m_protocol->FreeObject(value);
}

// Works on the slot by reference, so one lookup serves both the test and the store. With a fresh
// key, entering A returns 1; entering B then frees A and returns 0; entering B again returns 0 and
// frees nothing, since the slot would otherwise keep a deleted value. A key held with a null value
// counts as new and gives 1.
int LcOaPathVoidPtrDict::EnterIn(LcUVoidPtrDict *dict, const void *key, void *value)
{
    void *&slot = dict->Enter(key);
    int replaced = slot != nullptr;
    if (slot && slot != value)
        Free(slot);
    slot = value;
    return replaced ? 0 : 1;
}

// The entry goes before its value is freed, so the dictionary holds no pointer to a deleted
// object. An entry with a null value is removed too, but the result is still 0.
int LcOaPathVoidPtrDict::RemoveFrom(LcUVoidPtrDict *dict, const void *key)
{
    void *value = nullptr;
    if (!dict->Find(key, &value))
        return 0;
    dict->Remove(key);
    Free(value);
    return value ? 1 : 0;
}

// With deleteValues 0 the entries vanish but their values live on, and whoever else holds them
// must delete them.
void LcOaPathVoidPtrDict::RemoveAll(int deleteValues)
{
    if (deleteValues && m_protocol) {
        for (const auto &entry : Entries(m_paths))
            Free(entry.second);
        for (const auto &entry : Entries(m_nodes))
            Free(entry.second);
    }
    m_paths.RemoveAll();
    m_nodes.RemoveAll();
}

// The protocol travels with the values, so each value is still freed and saved by the protocol it
// was entered under.
void LcOaPathVoidPtrDict::Swap(LcOaPathVoidPtrDict &other)
{
    std::swap(m_protocol, other.m_protocol);
    m_paths.Swap(other.m_paths);
    m_nodes.Swap(other.m_nodes);
}

void LcOaPathVoidPtrDict::Validate(LcOaPathValidator *validator)
{
    for (const auto &entry : Entries(m_paths)) {
        if (validator->IsValid(static_cast<const LcOaPathLink *>(entry.first)))
            continue;
        m_paths.Remove(entry.first);
        Free(entry.second);
    }
    // A node is kept as soon as one of its instances is accepted: with three instances of which
    // the second is valid, the third is not asked. A node without instances is dropped.
    for (const auto &entry : Entries(m_nodes)) {
        const LcOaNode *node = static_cast<const LcOaNode *>(entry.first);
        int kept = 0;
        for (const LcOaPathLink *link = node->GetFirstInstance(); link && !kept;
             link = link->GetNextInstance())
            kept = validator->IsValid(link);
        if (kept)
            continue;
        m_nodes.Remove(entry.first);
        Free(entry.second);
    }
}

// Without a partial protocol everything is entered in bulk. Otherwise ShouldWriteObject picks the
// entries, and WriteContents puts the same question again.
void LcOaPathVoidPtrDict::Prewrite(const LcUWriteStream *stream, LcOaPathLinkMap *map) const
{
    if (!m_protocol || !m_protocol->IsPartialWrite()) {
        map->AddPathLinks(m_paths);
        map->AddNodes(m_nodes);
        return;
    }
    for (LcUVoidPtrDictIt it = m_paths.Begin(); it.IsValid(); it.Next())
        if (m_protocol->ShouldWriteObject(stream, it.GetValue()))
            map->AddPathLink(static_cast<const LcOaPathLink *>(it.GetKey()));
    for (LcUVoidPtrDictIt it = m_nodes.Begin(); it.IsValid(); it.Next())
        if (m_protocol->ShouldWriteObject(stream, it.GetValue()))
            map->AddNode(static_cast<const LcOaNode *>(it.GetKey()));
}

void LcOaPathVoidPtrDict::WriteContents(LcUWriteStream *stream) const
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!context) {
        stream->SetError(LcUStream::eNO_FORMAT);
        return;
    }
    LcOaPathLinkMap *map = context->GetPathLinkMap();
    int partial = m_protocol && m_protocol->IsPartialWrite();
    auto chosen = [&](const void *value) { return !partial || m_protocol->ShouldWriteObject(stream, value); };
    // Part 0 is the path entries, part 1 the node entries, each as a count followed by key and
    // value pairs. ReadContents relies on this order.
    for (int part = 0; part < 2; ++part) {
        const LcUVoidPtrDict &dict = part == 0 ? m_paths : m_nodes;
        // The count precedes the entries, so the chosen ones are counted in a pass of their own.
        // With three entries of which two are chosen, 2 is written and then two pairs.
        // ShouldWriteObject must answer alike in both passes, or the count no longer matches the
        // data.
        int count = 0;
        for (LcUVoidPtrDictIt it = dict.Begin(); it.IsValid(); it.Next())
            count += chosen(it.GetValue()) ? 1 : 0;
        stream->WriteInt32(count);
        for (LcUVoidPtrDictIt it = dict.Begin(); it.IsValid(); it.Next()) {
            if (!chosen(it.GetValue()))
                continue;
            if (part == 0)
                map->WritePathLink(stream, static_cast<const LcOaPathLink *>(it.GetKey()));
            else
                map->WriteNode(stream, static_cast<const LcOaNode *>(it.GetKey()));
            if (m_protocol)
                m_protocol->SaveObject(stream, it.GetValue());
        }
    }
}

void LcOaPathVoidPtrDict::ReadContents(LcUReadStream *stream, unsigned)
{
    // The old entries go first, so a failed read leaves the entries read so far and none from
    // before.
    RemoveAll(1);
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!context) {
        stream->SetError(LcUStream::eNO_FORMAT);
        return;
    }
    LcOaPathLinkMap *map = context->GetPathLinkMap();
    for (int part = 0; part < 2 && !stream->IsError(); ++part) {
        int count = stream->ReadInt32();
        // Each entry consumes data, so a damaged count ends with the stream.
        for (int i = 0; i < count && !stream->IsError(); ++i) {
            const void *key = part == 0 ? static_cast<const void *>(map->ReadPathLink(stream, nullptr))
                                        : static_cast<const void *>(map->ReadNode(stream, nullptr));
            // The value is loaded even when the key was not found, because its data must be
            // consumed for the next entry to start at the right place. The unused value is then
            // freed below.
            void *value = m_protocol && !stream->IsError() ? m_protocol->LoadObject(stream) : nullptr;
            if (key && !stream->IsError())
                EnterIn(part == 0 ? &m_paths : &m_nodes, key, value);
            else
                Free(value);
        }
    }
}

// ---------------------------------------------------------------------------
// Old third-version form

void LcOaPathVoidPtrDict::AddWritePathTK3(LcOaPathMap *map) const
{
    for (LcUVoidPtrDictIt it = m_paths.Begin(); it.IsValid(); it.Next())
        map->AddPath(static_cast<const LcOaPathLink *>(it.GetKey()));
    for (LcUVoidPtrDictIt it = m_nodes.Begin(); it.IsValid(); it.Next())
        map->AddPathsBetween(const_cast<LcOaNode *>(static_cast<const LcOaNode *>(it.GetKey())));
}

// Writes every entry, also under a partial protocol: the total of both dictionaries, then a tag,
// the item and the value for each.
void LcOaPathVoidPtrDict::WriteContentsTK3(LcUWriteStream *stream, const LcOaPathMap *map) const
{
    stream->WriteInt32(Size());
    for (LcUVoidPtrDictIt it = m_paths.Begin(); it.IsValid(); it.Next()) {
        stream->WriteInt32(kPathEntry);
        map->WritePathContents(stream, static_cast<const LcOaPathLink *>(it.GetKey()));
        if (m_protocol)
            m_protocol->SaveObject(stream, it.GetValue());
    }
    for (LcUVoidPtrDictIt it = m_nodes.Begin(); it.IsValid(); it.Next()) {
        stream->WriteInt32(kNodeEntry);
        map->WritePathsBetween(stream, static_cast<const LcOaNode *>(it.GetKey()));
        if (m_protocol)
            m_protocol->SaveObject(stream, it.GetValue());
    }
}

void LcOaPathVoidPtrDict::ReadContentsTK3(LcUReadStream *stream, const LcOaPathMap *map, unsigned)
{
    RemoveAll(1);
    int total = stream->ReadInt32();
    for (int i = 0; i < total && !stream->IsError(); ++i) {
        int kind = stream->ReadInt32();
        if (stream->IsError())
            return;
        // The tag decides how the following data is read, so an unknown one ends the read; there
        // is no way to skip to the next entry.
        if (kind != kPathEntry && kind != kNodeEntry) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        const void *key = nullptr;
        LcOaBasePath::ImplicitMatch match = LcOaBasePath::ImplicitNone;
        int isPath = kind == kPathEntry;
        if (isPath) {
            LcOaTempPath path;
            match = map->ReadPathContents(stream, &path);
            // The link can be null even after a match; such an entry is dropped below and its
            // value freed.
            if (match != LcOaBasePath::ImplicitNone)
                key = path.FindLink();
        } else {
            LcOaNode *node = nullptr;
            match = map->ReadPathsBetween(stream, &node);
            key = node;
        }
        void *value = m_protocol && !stream->IsError() ? m_protocol->LoadObject(stream) : nullptr;
        if (key && match != LcOaBasePath::ImplicitNone && !stream->IsError())
            EnterIn(isPath ? &m_paths : &m_nodes, key, value);
        else
            Free(value);
    }
}
