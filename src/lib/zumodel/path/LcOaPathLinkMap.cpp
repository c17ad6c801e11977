#include "path/LcOaPathLinkMap.h"

#include <algorithm>
#include <cstdint>

#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLink.h"
#include "container/LcUVoidPtrDict.h"
#include "container/LcUVoidPtrDictIt.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The links of root's subtree in pre-order; children in sibling order, or
// in reverse.
std::vector<const LcOaPathLink *> PreOrder(const LcOaPathLink *root, int reverse)
{
    std::vector<const LcOaPathLink *> out;
    std::vector<const LcOaPathLink *> stack;
    std::vector<const LcOaPathLink *> children;
    if (root)
        stack.push_back(root);
    while (!stack.empty()) {
        const LcOaPathLink *link = stack.back();
        stack.pop_back();
        out.push_back(link);
        children.clear();
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            children.push_back(child);
        // The child to be numbered first goes onto the stack last.
        if (reverse)
            stack.insert(stack.end(), children.begin(), children.end());
        else
            stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

} // namespace

void LcOaPathLinkMap::SetRoot(const LcOaPathLink *root)
{
    if (root == m_root)
        return;
    Clear();
    m_root = root;
}

void LcOaPathLinkMap::IdTable::clear()
{
    // A table that grew for a large write keeps its room for the next.
    if (m_size)
        std::fill(m_keys.begin(), m_keys.end(), nullptr);
    m_size = 0;
}

void LcOaPathLinkMap::IdTable::reserve(size_t count)
{
    // Kept at most half full, so that probe runs stay short.
    size_t wanted = 16;
    while (wanted < count * 2)
        wanted *= 2;
    if (wanted > m_keys.size())
        Grow(wanted);
}

size_t LcOaPathLinkMap::IdTable::Slot(const LcOaPathLink *link) const
{
    // Links are heap objects: the low bits say little, the multiply spreads
    // the rest over the table.
    unsigned long long bits = (unsigned long long)(uintptr_t)link >> 4;
    return (size_t)((bits * 0x9E3779B97F4A7C15ull) >> 32) & (m_keys.size() - 1);
}

void LcOaPathLinkMap::IdTable::Grow(size_t capacity)
{
    std::vector<const LcOaPathLink *> keys(capacity, nullptr);
    std::vector<unsigned> values(capacity, 0u);
    keys.swap(m_keys);
    values.swap(m_values);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]) {
            size_t slot = Slot(keys[i]);
            while (m_keys[slot])
                slot = (slot + 1) & (m_keys.size() - 1);
            m_keys[slot] = keys[i];
            m_values[slot] = values[i];
        }
}

std::pair<unsigned *, bool> LcOaPathLinkMap::IdTable::emplace(const LcOaPathLink *link)
{
    // An empty slot holds null, so null is never entered.
    if (!link) {
        m_null_value = kNullId;
        return {&m_null_value, false};
    }
    if ((m_size + 1) * 2 > m_keys.size())
        Grow(m_keys.empty() ? 16 : m_keys.size() * 2);
    size_t slot = Slot(link);
    while (m_keys[slot]) {
        if (m_keys[slot] == link)
            return {&m_values[slot], false};
        slot = (slot + 1) & (m_keys.size() - 1);
    }
    m_keys[slot] = link;
    m_values[slot] = 0;
    ++m_size;
    return {&m_values[slot], true};
}

const unsigned *LcOaPathLinkMap::IdTable::find(const LcOaPathLink *link) const
{
    if (m_keys.empty() || !link)
        return nullptr;
    size_t slot = Slot(link);
    while (m_keys[slot]) {
        if (m_keys[slot] == link)
            return &m_values[slot];
        slot = (slot + 1) & (m_keys.size() - 1);
    }
    return nullptr;
}

void LcOaPathLinkMap::Clear()
{
    m_ids.clear();
    m_read_links.clear();
    m_read_matches.clear();
    m_read_scores.clear();
    m_read_ids.clear();
    m_root = nullptr;
}

void LcOaPathLinkMap::GenerateWriteMap(const LcUWriteStream *stream)
{
    m_exact = 1;
    m_ids.clear();
    // Numbered in the order the reader of the written version numbers, so
    // that each number names the same link on both sides.
    int reverse = stream && stream->GetFormatVersion() < kSiblingOrderVersion;
    std::vector<const LcOaPathLink *> links = PreOrder(m_root, reverse);
    for (size_t i = 0; i < links.size(); ++i)
        m_ids[links[i]] = (unsigned)i;
}

void LcOaPathLinkMap::GenerateReadMap(const LcUReadStream *stream)
{
    m_exact = 1;
    m_read_matches.clear();
    m_read_scores.clear();
    m_read_ids.clear();
    m_read_links = PreOrder(m_root, stream->GetCurrentReadVersion() < kSiblingOrderVersion);
}

void LcOaPathLinkMap::AddPathLink(const LcOaPathLink *link)
{
    if (!link)
        return;
    if (!m_root)
        m_root = link->GetHeadLink();
    for (; link; link = link->GetParent()) {
        if (!m_ids.emplace(link).second)
            break;
        if (link == m_root)
            break;
    }
}

void LcOaPathLinkMap::AddPathLinks(const LcUConstPtrVector<LcOaPathLink> &links)
{
    // Each link enters at most itself and the parents not entered yet; most
    // share their parents.
    m_ids.reserve(m_ids.size() + (size_t)links.Size() + 1);
    for (int i = 0; i < links.Size(); ++i)
        AddPathLink(links[i]);
}

void LcOaPathLinkMap::AddPathLinks(const LcUVoidPtrDict &links)
{
    for (LcUVoidPtrDictIt it = links.Begin(); it.IsValid(); it.Next())
        AddPathLink(static_cast<const LcOaPathLink *>(it.GetKey()));
}

void LcOaPathLinkMap::AddPath(const LcOaBasePath &path)
{
    AddPathLink(path.FindLink());
}

void LcOaPathLinkMap::AddNode(const LcOaNode *node)
{
    for (const LcOaPathLink *link = node ? node->GetFirstInstance() : nullptr; link;
         link = link->GetNextInstance())
        AddPathLink(link);
}

void LcOaPathLinkMap::AddNodes(const LcUVoidPtrDict &nodes)
{
    for (LcUVoidPtrDictIt it = nodes.Begin(); it.IsValid(); it.Next())
        AddNode(static_cast<const LcOaNode *>(it.GetKey()));
}

// ---------------------------------------------------------------------------
// Implicit form

void LcOaPathLinkMap::WriteContentsImplicit(LcUWriteStream *stream, unsigned flags)
{
    m_exact = 0;
    if (m_ids.empty() || !m_root) {
        stream->WriteEnum(0);
        return;
    }
    if (m_ids.size() == 1) {
        stream->WriteEnum(1);
        m_ids[m_root] = 0;
        return;
    }
    stream->WriteEnum(2);
    stream->WriteBitfield(flags);
    auto entered = [&](const LcOaPathLink *link) { return m_ids.count(link) != 0; };
    auto firstEntered = [&](const LcOaPathLink *link) {
        while (link && !entered(link))
            link = link->GetNextSibling();
        return link;
    };
    m_ids[m_root] = 0;
    if (!firstEntered(m_root->GetFirstChild())) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // One entry per open level: the next child to visit and where the
    // search for the next child's position among the group's children
    // starts, so that repeated instances get their own positions.
    struct Level
    {
        const LcOaPathLink *m_next;
        int m_depth;
        int m_search_from;
    };
    std::vector<Level> levels{{firstEntered(m_root->GetFirstChild()), 1, 0}};
    unsigned nextId = 1;
    int rootDepth = m_root->GetLength() - 1;
    while (!levels.empty()) {
        Level &level = levels.back();
        const LcOaPathLink *link = level.m_next;
        if (!link) {
            levels.pop_back();
            continue;
        }
        level.m_next = firstEntered(link->GetNextSibling());
        m_ids[link] = nextId++;
        const LcOaPathLink *child = firstEntered(link->GetFirstChild());
        stream->WriteInt32(child ? level.m_depth : -level.m_depth);
        int index = -1;
        const LcOaNode *parent = link->GetParent()->GetNode();
        if (parent->IsGroup()) {
            const LcOaGroup *group = static_cast<const LcOaGroup *>(parent);
            for (int i = std::max(level.m_search_from, 0); i < group->GetNumChildren(); ++i)
                if (group->GetChild(i) == link->GetNode()) {
                    index = i;
                    break;
                }
        }
        if (index >= 0)
            level.m_search_from = index + 1;
        LcOaBasePath::WriteNodeRecord(stream, link->GetNode(), index, flags);
        int depth = level.m_depth;
        if (!child) {
            // Only the boxes of a path are features of the whole route: a
            // map written without them builds no route per path.
            if (flags & (LcOaBasePath::ImplicitPathBox | LcOaBasePath::ImplicitTailBox)) {
                LcOaTempPath full(link);
                LcOaTempPath route;
                full.Copy(&route, rootDepth, 0);
                route.WritePathFeatures(stream, flags, stream->GetFormatVersion());
            }
            continue;
        }
        levels.push_back(Level{child, depth + 1, 0});
    }
    stream->WriteInt32(0);
}

void LcOaPathLinkMap::AssignId(unsigned id, const LcOaPathLink *link, double score, ImplicitMatch match)
{
    if (id >= m_read_links.size()) {
        m_read_links.resize((size_t)id + 1, nullptr);
        m_read_matches.resize((size_t)id + 1, LcOaBasePath::ImplicitNone);
        m_read_scores.resize((size_t)id + 1, 0.0);
    }
    if (m_read_links[id] && match != LcOaBasePath::ImplicitUnique)
        return;
    auto held = m_read_ids.find(link);
    if (held != m_read_ids.end() && held->second != id) {
        if (m_read_scores[held->second] >= score)
            return;
        m_read_links[held->second] = nullptr;
        m_read_matches[held->second] = LcOaBasePath::ImplicitNone;
    }
    if (m_read_links[id] && m_read_links[id] != link)
        m_read_ids.erase(m_read_links[id]);
    m_read_links[id] = link;
    m_read_scores[id] = score;
    m_read_matches[id] = match;
    m_read_ids[link] = id;
}

void LcOaPathLinkMap::ReadContentsImplicit(LcUReadStream *stream, unsigned readFlags,
                                           LcOaImplicitChildNames *names)
{
    m_exact = 0;
    m_read_links.clear();
    m_read_matches.clear();
    m_read_scores.clear();
    m_read_ids.clear();
    unsigned kind = stream->ReadEnum();
    if (stream->IsError())
        return;
    if (kind > 2) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (kind == 0) {
        m_read_links.push_back(nullptr);
        m_read_matches.push_back(LcOaBasePath::ImplicitNull);
        m_read_scores.push_back(0.0);
        return;
    }
    if (kind == 2) {
        LcOaImplicitPathMatcher matcher(m_root, readFlags | LcOaBasePath::ImplicitReadPartial,
                                        stream->GetCurrentReadVersion(), 32);
        matcher.ShareChildNames(names);
        matcher.ReadPathHeader(stream);
        // Gives the records of a found path the links on its way up; 0 when
        // it stands for no link.
        auto assign = [&](const LcOaTempPath &best, ImplicitMatch result) {
            if (result == LcOaBasePath::ImplicitNone || best.IsEmpty() || !m_root)
                return 0;
            const LcOaPathLink *link = nullptr;
            if (!m_root->GetParent()) {
                link = best.FindLink();
            } else {
                LcOaTempPath full(m_root);
                for (int i = 1; i < best.GetLength(); ++i)
                    full.Push(best.GetNode(i));
                link = full.FindLink();
            }
            if (!link)
                return 0;
            // The records pair with the links on the way up, level by level:
            // a partial match stands for its deepest record found, a match by
            // geometry for the stored leaf alone.
            for (int k = best.GetLength() - 1; k >= 1 && link; --k, link = link->GetParent()) {
                int id = matcher.GetRecordIdOfPosition(k);
                if (id >= 0)
                    AssignId((unsigned)id, link, matcher.GetBestScore(), result);
            }
            return 1;
        };
        matcher.ReadTree(stream, [&](int depth, const LcOaTempPath &best, ImplicitMatch result) {
            if (!assign(best, result) || result != LcOaBasePath::ImplicitGeometry || depth < 2)
                return;
            // Found by geometry while the stored parent is still unknown: the
            // feature search may yet place the parents, which the references
            // to them need.
            unsigned parent = (unsigned)matcher.GetRecordId(depth - 1);
            if (parent < m_read_matches.size() && m_read_matches[parent] != LcOaBasePath::ImplicitNone)
                return;
            matcher.SetGeometricSearch(0);
            ImplicitMatch again = LcOaBasePath::ImplicitNone;
            const LcOaTempPath &found = matcher.FindBestPath(&again);
            matcher.SetGeometricSearch(1);
            assign(found, again);
        });
    }
    if (m_read_links.empty()) {
        m_read_links.push_back(nullptr);
        m_read_matches.push_back(LcOaBasePath::ImplicitNone);
        m_read_scores.push_back(0.0);
    }
    m_read_links[0] = m_root;
    m_read_matches[0] = LcOaBasePath::ImplicitExact;
}

// ---------------------------------------------------------------------------
// References

unsigned LcOaPathLinkMap::GetWriteId(const LcOaPathLink *link) const
{
    if (!link)
        return kNullId;
    const unsigned *found = m_ids.find(link);
    return found ? *found : kNullId;
}

void LcOaPathLinkMap::WritePathLink(LcUWriteStream *stream, const LcOaPathLink *link) const
{
    if (!link) {
        stream->WriteNat32(kNullId);
        return;
    }
    unsigned id = GetWriteId(link);
    if (id == kNullId) {
        // Writing another number would make the document name another item.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    stream->WriteNat32(id);
}

void LcOaPathLinkMap::WritePathLinks(LcUWriteStream *stream,
                                     const LcUConstPtrVector<LcOaPathLink> &links) const
{
    stream->WriteInt32(links.Size());
    for (int i = 0; i < links.Size(); ++i)
        WritePathLink(stream, links[i]);
}

void LcOaPathLinkMap::WritePathContents(LcUWriteStream *stream, const LcOaBasePath &path) const
{
    const LcOaPathLink *link = path.FindLink();
    if (!link) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    WritePathLink(stream, link);
}

void LcOaPathLinkMap::WriteNode(LcUWriteStream *stream, const LcOaNode *node) const
{
    const LcOaPathLink *first = node ? node->GetFirstInstance() : nullptr;
    if (!first) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (m_exact) {
        WritePathLink(stream, first);
        return;
    }
    for (const LcOaPathLink *link = first; link && !stream->IsError(); link = link->GetNextInstance())
        WritePathLink(stream, link);
    stream->WriteNat32(kNullId);
}

const LcOaPathLink *LcOaPathLinkMap::GetReadLink(unsigned id, ImplicitMatch *match) const
{
    ImplicitMatch m = LcOaBasePath::ImplicitNone;
    const LcOaPathLink *link = nullptr;
    if (id == kNullId) {
        m = LcOaBasePath::ImplicitNull;
    } else if (id < m_read_links.size()) {
        link = m_read_links[id];
        m = m_exact ? LcOaBasePath::ImplicitExact
                    : (id < m_read_matches.size() ? m_read_matches[id] : LcOaBasePath::ImplicitNone);
    }
    if (match)
        *match = m;
    return link;
}

const LcOaPathLink *LcOaPathLinkMap::ReadPathLink(LcUReadStream *stream, ImplicitMatch *match) const
{
    unsigned id = stream->ReadNat32();
    if (stream->IsError()) {
        if (match)
            *match = LcOaBasePath::ImplicitNone;
        return nullptr;
    }
    return GetReadLink(id, match);
}

LcOaBasePath::ImplicitMatch LcOaPathLinkMap::ReadPathLinks(LcUReadStream *stream,
                                                           LcUConstPtrVector<LcOaPathLink> *links,
                                                           unsigned readFlags) const
{
    links->Clear();
    int count = stream->ReadInt32();
    if (stream->IsError() || count < 0)
        return LcOaBasePath::ImplicitNone;
    std::vector<const LcOaPathLink *> read;
    // The count comes from the document; the links themselves end with it.
    read.reserve((size_t)std::min(count, 1000));
    int worst = LcOaBasePath::ImplicitExact;
    int appended = 0;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        ImplicitMatch m = LcOaBasePath::ImplicitNone;
        const LcOaPathLink *link = ReadPathLink(stream, &m);
        if (m == LcOaBasePath::ImplicitAmbiguous && (readFlags & LcOaBasePath::ImplicitReadRejectAmbiguous))
            m = LcOaBasePath::ImplicitNone;
        if (m == LcOaBasePath::ImplicitNone)
            continue;
        read.push_back(link);
        ++appended;
        worst = std::max(worst, (int)m);
    }
    for (const LcOaPathLink *link : read)
        links->PushBack(link);
    if (appended == count)
        return (ImplicitMatch)worst;
    return links->Empty() ? LcOaBasePath::ImplicitNone : LcOaBasePath::ImplicitAmbiguous;
}

LcOaNode *LcOaPathLinkMap::ReadNode(LcUReadStream *stream, ImplicitMatch *match) const
{
    if (m_exact) {
        const LcOaPathLink *link = ReadPathLink(stream, match);
        return link ? link->GetNode() : nullptr;
    }
    // Votes per node, in the order the nodes were first met.
    std::vector<std::pair<LcOaNode *, int>> votes;
    std::unordered_map<const LcOaNode *, size_t> slot;
    for (;;) {
        unsigned id = stream->ReadNat32();
        if (stream->IsError()) {
            if (match)
                *match = LcOaBasePath::ImplicitNone;
            return nullptr;
        }
        if (id == kNullId)
            break;
        const LcOaPathLink *link = GetReadLink(id, nullptr);
        if (!link)
            continue;
        auto found = slot.find(link->GetNode());
        if (found == slot.end()) {
            slot.emplace(link->GetNode(), votes.size());
            votes.emplace_back(link->GetNode(), 1);
        } else {
            ++votes[found->second].second;
        }
    }
    ImplicitMatch m = LcOaBasePath::ImplicitNone;
    LcOaNode *node = nullptr;
    if (votes.size() == 1) {
        node = votes[0].first;
        m = LcOaBasePath::ImplicitUnique;
    } else if (!votes.empty()) {
        auto best = votes.begin();
        for (auto it = votes.begin(); it != votes.end(); ++it)
            if (it->second > best->second)
                best = it;
        node = best->first;
        m = LcOaBasePath::ImplicitAmbiguous;
    }
    if (match)
        *match = m;
    return node;
}
