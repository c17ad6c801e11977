/*
 * Replaces paths in a stream by the numbers of their steps in one path set. Before any number is
 * written, WriteContentsImplicit must have filled m_ids; before any is read, ReadContentsImplicit
 * must have filled m_id_nodes and m_id_matches. These tables point at steps owned by m_set, so
 * they hold only while those steps exist. Lists of numbers end with -1, which no step can have.
 */
#include "pathset/LcOaPathMap.h"

#include "path/LcOaTempPath.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

void LcOaPathMap::AddPathSet(const LcOaPathSet &set)
{
    for (LcOaPathSetIt it = set.Begin(); it.IsValid(); it.Next())
        m_set.Add(*it, 0);
}

void LcOaPathMap::WriteContentsImplicit(LcUWriteStream *stream, unsigned flags)
{
    m_set.WriteContentsImplicit(stream, flags);
    // Numbers are made anew at each write; a step added later has none, and PathToId answers -1
    // for it.
    m_ids.clear();
    int id = 0;
    // Step visits inner steps as well as leaves. A root A with children B and D, and C below B,
    // gives A 0, B 1, C 2, D 3.
    for (LcOaPathSetIt it = m_set.BeginRoot(); it.IsValid(); it.Step())
        m_ids[it.CurrentNode()] = id++;
}

void LcOaPathMap::ReadContentsImplicit(LcOaNode *root, LcUReadStream *stream, unsigned readFlags)
{
    m_id_nodes.clear();
    m_id_matches.clear();
    m_set.ReadContentsImplicitImpl(root, stream, readFlags | LcOaBasePath::ImplicitReadPartial, &m_id_nodes,
                                   &m_id_matches);
    if (m_id_nodes.empty()) {
        m_id_nodes.push_back(nullptr);
        m_id_matches.push_back(LcOaBasePath::ImplicitNone);
    }
    // The set's reader pairs only steps below the root, so number 0 is filled in here. If no set
    // was read the root is null, and IdToPath refuses 0 like any unmatched number.
    m_id_nodes[0] = m_set.GetRoot();
    m_id_matches[0] = LcOaBasePath::ImplicitExact;
}

int LcOaPathMap::PathToId(const LcOaBasePath &path) const
{
    if (path.IsEmpty())
        return -1;
    const LcOaPathSetNode *step = nullptr;
    LcOaPathSet::MatchType type = m_set.Match(path, &step);
    // Inner steps are numbered too, so a prefix of a stored path gets a number. A path that runs
    // on below a leaf gets -1, since no step stands for its end.
    if (type != LcOaPathSet::PathInSet && type != LcOaPathSet::PathSubPath)
        return -1;
    auto found = m_ids.find(step);
    return found == m_ids.end() ? -1 : found->second;
}

int LcOaPathMap::IdToPath(int id, LcOaBasePath *out) const
{
    // A null slot is a stored step that found no match in the present model. On failure out keeps
    // what it held.
    if (id < 0 || (size_t)id >= m_id_nodes.size() || !m_id_nodes[(size_t)id])
        return 0;
    m_id_nodes[(size_t)id]->MakePath(out);
    return 1;
}

LcOaPathMap::ImplicitMatch LcOaPathMap::ResolveId(int id, LcOaBasePath *out) const
{
    if (!IdToPath(id, out))
        return LcOaBasePath::ImplicitNone;
    // The index was checked by IdToPath, and the two vectors have the same length.
    return m_id_matches[(size_t)id];
}

void LcOaPathMap::WritePathContents(LcUWriteStream *stream, const LcOaBasePath &path) const
{
    stream->WriteInt32(PathToId(path));
}

void LcOaPathMap::WritePathContents(LcUWriteStream *stream, const LcOaPathLink *link) const
{
    if (!link) {
        stream->WriteInt32(-1);
        return;
    }
    WritePathContents(stream, LcOaTempPath(link));
}

void LcOaPathMap::WritePath(LcUWriteStream *stream, const LcOaBasePath *path) const
{
    if (!path) {
        stream->WriteInt32(-1);
        return;
    }
    WritePathContents(stream, *path);
}

void LcOaPathMap::WritePathsBetween(LcUWriteStream *stream, const LcOaNode *node) const
{
    for (LcOaPathSetIt it = m_set.Begin(); it.IsValid(); it.Next()) {
        if (it.CurrentNode()->GetNode() != node)
            continue;
        auto found = m_ids.find(it.CurrentNode());
        if (found != m_ids.end())
            stream->WriteInt32(found->second);
    }
    stream->WriteInt32(-1);
}

void LcOaPathMap::WritePathSet(LcUWriteStream *stream, const LcOaPathSet &set) const
{
    for (LcOaPathSetIt it = set.Begin(); it.IsValid(); it.Next()) {
        int id = PathToId(*it);
        // Paths without a number are dropped, because a -1 here would end the list early for the
        // reader.
        if (id >= 0)
            stream->WriteInt32(id);
    }
    stream->WriteInt32(-1);
}

LcOaPathMap::ImplicitMatch LcOaPathMap::ReadPathContents(LcUReadStream *stream, LcOaBasePath *out) const
{
    int id = stream->ReadInt32();
    if (stream->IsError()) {
        out->Clear();
        return LcOaBasePath::ImplicitNone;
    }
    return ResolveId(id, out);
}

const LcOaPathLink *LcOaPathMap::ReadPathContents(LcUReadStream *stream, ImplicitMatch *match) const
{
    LcOaTempPath path;
    ImplicitMatch m = ReadPathContents(stream, &path);
    if (match)
        *match = m;
    if (m == LcOaBasePath::ImplicitNull || m == LcOaBasePath::ImplicitNone)
        return nullptr;
    return path.FindLink();
}

LcOaPathMap::ImplicitMatch LcOaPathMap::ReadPathTK3(LcUReadStream *stream, LcOaBasePath *out) const
{
    int id = stream->ReadInt32();
    if (stream->IsError())
        return LcOaBasePath::ImplicitNone;
    // Unlike ReadPathContents, a negative number is reported as a null path and not as a failed
    // match. A path that had no number when written reads as null too, since both were stored as
    // -1.
    if (id < 0)
        return LcOaBasePath::ImplicitNull;
    return ResolveId(id, out);
}

LcOaPathMap::ImplicitMatch LcOaPathMap::ReadPathsBetween(LcUReadStream *stream, LcOaNode **node) const
{
    *node = nullptr;
    std::vector<std::pair<LcOaNode *, int>> votes;
    // Gives each node's place in votes, which itself keeps the order in which nodes were first
    // met.
    std::unordered_map<const LcOaNode *, size_t> slot;
    for (;;) {
        int id = stream->ReadInt32();
        if (stream->IsError())
            return LcOaBasePath::ImplicitNone;
        if (id < 0)
            break;
        // Numbers without a matched step cast no vote and do not make the result ambiguous.
        if ((size_t)id >= m_id_nodes.size() || !m_id_nodes[(size_t)id])
            continue;
        LcOaNode *voted = m_id_nodes[(size_t)id]->GetNode();
        auto found = slot.find(voted);
        if (found == slot.end()) {
            slot.emplace(voted, votes.size());
            votes.emplace_back(voted, 1);
        } else {
            ++votes[found->second].second;
        }
    }
    if (votes.empty())
        return LcOaBasePath::ImplicitNone;
    auto best = votes.begin();
    // The node named most often wins, and the strict comparison gives a tie to the one met first.
    // Numbers whose steps refer to A, B, A give A two votes and B one: the answer is A, ambiguous
    // because B was named as well.
    for (auto it = votes.begin(); it != votes.end(); ++it)
        if (it->second > best->second)
            best = it;
    *node = best->first;
    return votes.size() == 1 ? LcOaBasePath::ImplicitUnique : LcOaBasePath::ImplicitAmbiguous;
}

LcOaPathMap::ImplicitMatch LcOaPathMap::ReadPathSetContents(LcUReadStream *stream, LcOaPathSet *out) const
{
    int resolved = 0;
    int unresolved = 0;
    for (;;) {
        int id = stream->ReadInt32();
        // Paths added before the error stay in out.
        if (stream->IsError())
            return LcOaBasePath::ImplicitNone;
        if (id < 0)
            break;
        LcOaTempPath path;
        if (IdToPath(id, &path)) {
            out->Add(path, 0);
            resolved = 1;
        } else {
            unresolved = 1;
        }
    }
    // An empty list and a list where no number resolves both give ImplicitNone; a mixture is
    // ambiguous.
    if (!resolved)
        return LcOaBasePath::ImplicitNone;
    return unresolved ? LcOaBasePath::ImplicitAmbiguous : LcOaBasePath::ImplicitUnique;
}
