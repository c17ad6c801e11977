#include "path/LcOaPathLinkMap.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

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

// The first slot of key in an open-addressed table of size slots (a power
// of two). Heap objects: the low bits say little, the multiply spreads the
// rest over the table.
size_t PointerSlot(const void *key, size_t size)
{
    unsigned long long bits = (unsigned long long)(uintptr_t)key >> 4;
    return (size_t)((bits * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

// Moves the entries of an open-addressed table of keys and their values
// into one of capacity slots (a power of two).
template <class Key>
void RehashPointers(std::vector<Key> *keys, std::vector<unsigned> *values, size_t capacity)
{
    std::vector<Key> oldKeys(capacity, nullptr);
    std::vector<unsigned> oldValues(capacity, 0u);
    oldKeys.swap(*keys);
    oldValues.swap(*values);
    for (size_t i = 0; i < oldKeys.size(); ++i)
        if (oldKeys[i]) {
            size_t slot = PointerSlot(oldKeys[i], capacity);
            while ((*keys)[slot])
                slot = (slot + 1) & (capacity - 1);
            (*keys)[slot] = oldKeys[i];
            (*values)[slot] = oldValues[i];
        }
}

// Pointers numbered in one open-addressed table kept at most half full.
class PointerNumbers
{
public:
    static constexpr unsigned kNone = 0xFFFFFFFFu;

    explicit PointerNumbers(size_t expected = 0) { Reserve(expected); }
    void Reserve(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        if (capacity > m_keys.size())
            Rehash(capacity);
    }
    // The number of key (not null), entered as number when it was not there.
    unsigned Enter(const void *key, unsigned number)
    {
        if ((m_size + 1) * 2 > m_keys.size())
            Rehash(m_keys.size() * 2);
        size_t slot = Slot(key);
        for (; m_keys[slot]; slot = (slot + 1) & (m_keys.size() - 1))
            if (m_keys[slot] == key)
                return m_numbers[slot];
        m_keys[slot] = key;
        m_numbers[slot] = number;
        ++m_size;
        return number;
    }
    unsigned Find(const void *key) const
    {
        for (size_t slot = Slot(key); m_keys[slot]; slot = (slot + 1) & (m_keys.size() - 1))
            if (m_keys[slot] == key)
                return m_numbers[slot];
        return kNone;
    }
    size_t Size() const { return m_size; }

private:
    size_t Slot(const void *key) const { return PointerSlot(key, m_keys.size()); }
    void Rehash(size_t capacity) { RehashPointers(&m_keys, &m_numbers, capacity); }

    std::vector<const void *> m_keys;
    std::vector<unsigned> m_numbers;
    size_t m_size = 0;
};

// A group with at least this many children has its entered children placed
// through an index of its children.
constexpr int kIndexedChildren = 32;
// The most groups indexed at once on one thread; more start afresh.
constexpr size_t kMaxIndexedGroups = 64;

// The position of each child of a group, made at one children stamp, and
// whether every child is held once.
struct ChildPositions
{
    std::uint64_t m_stamp = 0;
    int m_made = 0;
    int m_distinct = 0;
    PointerNumbers m_positions;
};

// The positions of group's children, kept for this thread while the group's
// children stamp stays (a stamp is never that of another group or state, so
// a group made at a freed group's address is indexed afresh).
const ChildPositions &PositionsOf(const LcOaGroup *group)
{
    thread_local std::unordered_map<const LcOaGroup *, ChildPositions> indexes;
    auto it = indexes.find(group);
    if (it == indexes.end()) {
        if (indexes.size() >= kMaxIndexedGroups)
            indexes.clear();
        it = indexes.emplace(group, ChildPositions()).first;
    }
    ChildPositions &index = it->second;
    if (!index.m_made || index.m_stamp != group->GetChildrenStamp()) {
        const std::vector<LcOaNode *> &children = group->GetChildren();
        index.m_positions = PointerNumbers(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            index.m_positions.Enter(children[i], (unsigned)i);
        index.m_distinct = index.m_positions.Size() == children.size();
        index.m_stamp = group->GetChildrenStamp();
        index.m_made = 1;
    }
    return index;
}

// One entered child of a written link, the child index of its record and
// the place of its number in the map. Made without values: a list grown to
// be filled in place takes no time setting them.
struct WrittenChild
{
    WrittenChild() {}
    WrittenChild(const LcOaPathLink *link, int index, unsigned *id) : m_link(link), m_index(index), m_id(id)
    {}

    const LcOaPathLink *m_link;
    int m_index;
    unsigned *m_id;
};

// An entered link and the place of its number.
struct EnteredLink
{
    const LcOaPathLink *m_link;
    unsigned *m_id;
};

// The entered children of parent in sibling order, each with its child
// index: searched among the parent node's children from the position after
// the previous one's (from 0 for the first), -1 when not found or when the
// parent is no group. entered gives an entered link's number place, null
// for a link not entered.
template <class Entered>
void WalkSiblings(const LcOaPathLink *parent, Entered entered, std::vector<WrittenChild> *out)
{
    out->clear();
    const LcOaNode *node = parent->GetNode();
    const LcOaGroup *group = node && node->IsGroup() ? static_cast<const LcOaGroup *>(node) : nullptr;
    int searchFrom = 0;
    for (const LcOaPathLink *child = parent->GetFirstChild(); child; child = child->GetNextSibling()) {
        unsigned *id = entered(child);
        if (!id)
            continue;
        int index = -1;
        if (group)
            for (int i = searchFrom; i < group->GetNumChildren(); ++i)
                if (group->GetChild(i) == child->GetNode()) {
                    index = i;
                    break;
                }
        if (index >= 0)
            searchFrom = index + 1;
        out->push_back({child, index, id});
    }
}

// The entered child at each position of a wide group, kept for the thread
// and empty between calls, so that only the places taken are cleared again.
// Out of line, so that the loops below hold the thread's copy where it was
// found rather than look it up through the thread's storage at each use.
__attribute__((noinline)) std::vector<const EnteredLink *> &KeptPlaces()
{
    thread_local std::vector<const EnteredLink *> kept;
    return kept;
}

// As WalkSiblings for the count entered children at given, in any order,
// when the parent's node is a wide group whose children are each held once
// and the entered children's links stand in the order of their nodes among
// the children, each where its node stands relative to the first: each
// child's position comes from the group's index, so no sibling is probed
// for being entered. 0 when the links or the group are not so (out is then
// to be filled by WalkSiblings).
int PlaceByPositions(const LcOaPathLink *parent, const EnteredLink *given, size_t count,
                     std::vector<WrittenChild> *out)
{
    out->clear();
    const LcOaNode *node = parent->GetNode();
    if (!node || !node->IsGroup() || !count)
        return 0;
    const LcOaGroup *group = static_cast<const LcOaGroup *>(node);
    const size_t width = (size_t)group->GetNumChildren();
    if (width < (size_t)kIndexedChildren)
        return 0;
    const ChildPositions &index = PositionsOf(group);
    if (!index.m_distinct)
        return 0;
    std::vector<const EnteredLink *> &at = KeptPlaces();
    if (at.size() < width)
        at.resize(width, nullptr);
    const EnteredLink **slots = at.data();
    // Empties the places of the first n given links, found again: only a
    // refusal needs it, a placing empties those it wrote.
    auto clearGiven = [&](size_t n) {
        for (size_t i = 0; i < n; ++i)
            slots[index.m_positions.Find(given[i].m_link->GetNode())] = nullptr;
    };
    size_t first = width;
    size_t last = 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned position = index.m_positions.Find(given[i].m_link->GetNode());
        if (position == PointerNumbers::kNone || slots[position]) {
            clearGiven(i);
            return 0;
        }
        slots[position] = &given[i];
        first = position < first ? position : first;
        last = position > last ? position : last;
    }
    // From the entered child of the first position on, each link must stand
    // at the place among its siblings that its position names, up to the
    // last entered one (a link tree waiting for added children, or built
    // before a change, need not): then the positions give the sibling
    // order, and each is the child index the search finds, the children
    // being distinct. The links before the first are no entered children,
    // every one being met on the way. Checked by counting the siblings,
    // through plain pointers so that nothing is reloaded per link.
    out->resize(count);
    WrittenChild *written = out->data();
    size_t found = 0;
    int follows = 1;
    const LcOaPathLink *child = slots[first]->m_link;
    for (size_t position = first;; ++position) {
        if (const EnteredLink *entered = slots[position]) {
            if (entered->m_link != child) {
                follows = 0;
                break;
            }
            written[found++] = WrittenChild(child, (int)position, entered->m_id);
        }
        if (position == last)
            break;
        child = child->GetNextSibling();
        if (!child) {
            follows = 0;
            break;
        }
    }
    out->resize(found);
    if (!follows || found != count) {
        clearGiven(count);
        return 0;
    }
    for (const WrittenChild &placed : *out)
        slots[placed.m_index] = nullptr;
    return 1;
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
    if (!m_links.empty())
        std::fill(m_slots.begin(), m_slots.end(), 0u);
    m_links.clear();
    m_values.clear();
}

void LcOaPathLinkMap::IdTable::reserve(size_t count)
{
    // Kept at most half full, so that probe runs stay short.
    size_t wanted = 16;
    while (wanted < count * 2)
        wanted *= 2;
    if (wanted > m_slots.size())
        Grow(wanted);
    m_links.reserve(count);
    m_values.reserve(count);
}

inline size_t LcOaPathLinkMap::IdTable::Slot(const LcOaPathLink *link) const
{
    return PointerSlot(link, m_slots.size());
}

void LcOaPathLinkMap::IdTable::Grow(size_t capacity)
{
    m_slots.assign(capacity, 0u);
    for (size_t i = 0; i < m_links.size(); ++i) {
        size_t slot = Slot(m_links[i]);
        while (m_slots[slot])
            slot = (slot + 1) & (capacity - 1);
        m_slots[slot] = (unsigned)i + 1;
    }
}

inline std::pair<unsigned *, bool> LcOaPathLinkMap::IdTable::emplace(const LcOaPathLink *link)
{
    // Null is never entered: it stands for no link.
    if (!link) {
        m_null_value = kNullId;
        return {&m_null_value, false};
    }
    if ((m_links.size() + 1) * 2 > m_slots.size())
        Grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    size_t slot = Slot(link);
    while (unsigned place = m_slots[slot]) {
        if (m_links[place - 1] == link)
            return {&m_values[place - 1], false};
        slot = (slot + 1) & (m_slots.size() - 1);
    }
    m_links.push_back(link);
    m_values.push_back(0u);
    m_slots[slot] = (unsigned)m_links.size();
    return {&m_values.back(), true};
}

void LcOaPathLinkMap::IdTable::EnterSiblings(const LcOaPathLink *const *links, size_t count)
{
    if ((m_links.size() + count) * 2 > m_slots.size())
        reserve(m_links.size() + count);
    // The table does not grow below, so its slots are reached directly.
    unsigned *slots = m_slots.data();
    const size_t mask = m_slots.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        const LcOaPathLink *link = links[i];
        size_t slot = PointerSlot(link, mask + 1);
        unsigned place;
        while ((place = slots[slot]) != 0 && m_links[place - 1] != link)
            slot = (slot + 1) & mask;
        if (place)
            continue;
        m_links.push_back(link);
        m_values.push_back(0u);
        slots[slot] = (unsigned)m_links.size();
    }
}

inline const unsigned *LcOaPathLinkMap::IdTable::find(const LcOaPathLink *link) const
{
    if (m_slots.empty() || !link)
        return nullptr;
    size_t slot = Slot(link);
    while (unsigned place = m_slots[slot]) {
        if (m_links[place - 1] == link)
            return &m_values[place - 1];
        slot = (slot + 1) & (m_slots.size() - 1);
    }
    return nullptr;
}

inline const unsigned *LcOaPathLinkMap::IdTable::find(const LcOaPathLink *link, size_t *hint) const
{
    const size_t place = *hint;
    if (place < m_links.size() && m_links[place] == link && link) {
        *hint = place + 1;
        return &m_values[place];
    }
    const unsigned *found = find(link);
    if (found)
        *hint = (size_t)(found - m_values.data()) + 1;
    return found;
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
    // The parent of the last link entered is entered too: a sibling of that
    // link enters only itself.
    const LcOaPathLink *enteredParent = nullptr;
    const int size = links.Size();
    for (int i = 0; i < size;) {
        const LcOaPathLink *link = links[i];
        if (link && enteredParent && link->GetParent() == enteredParent && m_root && link != m_root) {
            // The siblings that follow it enter in one run.
            int end = i + 1;
            while (end < size && links[end] && links[end]->GetParent() == enteredParent &&
                   links[end] != m_root)
                ++end;
            m_ids.EnterSiblings(links.Begin() + i, (size_t)(end - i));
            i = end;
            continue;
        }
        AddPathLink(link);
        enteredParent = link && link != m_root ? link->GetParent() : nullptr;
        ++i;
    }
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
    m_ids[m_root] = 0;

    // The entered links by parent: each parent numbered once, its children
    // in one run of members, in the order entered. One pass lists the
    // entered links that have a parent and counts each parent's children;
    // when there are several parents a second places them in their runs.
    // Most entered links share their parent with the one before. The walk
    // below visits only what it reaches from the root.
    PointerNumbers parents;
    std::vector<unsigned> runStart;
    std::vector<EnteredLink> entered;
    entered.reserve(m_ids.size());
    {
        const LcOaPathLink *lastParent = nullptr;
        unsigned lastNumber = PointerNumbers::kNone;
        m_ids.ForEachEntry([&](const LcOaPathLink *link, unsigned *id) {
            const LcOaPathLink *parent = link == m_root ? nullptr : link->GetParent();
            if (!parent)
                return;
            if (parent != lastParent) {
                lastNumber = parents.Enter(parent, (unsigned)runStart.size());
                if (lastNumber == runStart.size())
                    runStart.push_back(0);
                lastParent = parent;
            }
            ++runStart[lastNumber];
            entered.push_back({link, id});
        });
    }
    unsigned total = 0;
    for (unsigned &start : runStart) {
        unsigned count = start;
        start = total;
        total += count;
    }
    runStart.push_back(total);
    // With one parent the list is its run; every member is placed before it
    // is read.
    std::unique_ptr<EnteredLink[]> placed;
    const EnteredLink *members = entered.data();
    if (runStart.size() > 2) {
        placed.reset(new EnteredLink[total]);
        std::vector<unsigned> fill(runStart.begin(), runStart.end() - 1);
        const LcOaPathLink *lastParent = nullptr;
        unsigned *lastFill = nullptr;
        for (const EnteredLink &link : entered) {
            const LcOaPathLink *parent = link.m_link->GetParent();
            if (parent != lastParent) {
                lastFill = &fill[parents.Find(parent)];
                lastParent = parent;
            }
            placed[(*lastFill)++] = link;
        }
        members = placed.get();
    }

    // The entered children of link in sibling order with their child
    // indices.
    auto childrenOf = [&](const LcOaPathLink *link, std::vector<WrittenChild> *out) {
        out->clear();
        unsigned number = parents.Find(link);
        if (number == PointerNumbers::kNone)
            return;
        const EnteredLink *given = members + runStart[number];
        if (!PlaceByPositions(link, given, runStart[number + 1] - runStart[number], out))
            WalkSiblings(
                link, [this](const LcOaPathLink *child) { return m_ids.find(child); }, out);
    };
    // A node record asks the node nothing when it holds the child index
    // alone, as undo writes its links.
    const int indexOnly =
        !(flags & (LcOaBasePath::ImplicitClassEntry | LcOaBasePath::ImplicitOptionalFeatures));
    const int withIndex = (flags & LcOaBasePath::ImplicitChildIndex) != 0;
    const int withBoxes = (flags & (LcOaBasePath::ImplicitPathBox | LcOaBasePath::ImplicitTailBox)) != 0;
    auto writeRecord = [&](const WrittenChild &visit) {
        if (!indexOnly)
            LcOaBasePath::WriteNodeRecord(stream, visit.m_link->GetNode(), visit.m_index, flags);
        else if (withIndex)
            stream->WriteInt32(visit.m_index);
    };

    // One entry per open level: its children in order and the next to
    // visit.
    struct Level
    {
        std::vector<WrittenChild> m_children;
        size_t m_next;
        int m_depth;
    };
    std::vector<Level> levels(1);
    // A link with no child links has no entered children: the leaves of a
    // large selection are not looked up as parents.
    if (m_root->GetFirstChild())
        childrenOf(m_root, &levels[0].m_children);
    levels[0].m_next = 0;
    levels[0].m_depth = 1;
    if (levels[0].m_children.empty()) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    size_t open = 1;
    std::vector<WrittenChild> below;
    unsigned nextId = 1;
    int rootDepth = m_root->GetLength() - 1;
    while (open) {
        Level &level = levels[open - 1];
        const int depth = level.m_depth;
        const WrittenChild *children = level.m_children.data();
        const size_t size = level.m_children.size();
        size_t next = level.m_next;
        // The leaves of a level are written in a row; a child with entered
        // children of its own opens the level below. No link is entered
        // during the walk, so the places hold.
        below.clear();
        for (; next < size; ++next) {
            const WrittenChild &visit = children[next];
            *visit.m_id = nextId++;
            if (visit.m_link->GetFirstChild()) {
                childrenOf(visit.m_link, &below);
                if (!below.empty())
                    break;
            }
            stream->WriteInt32(-depth);
            writeRecord(visit);
            // Only the boxes of a path are features of the whole route: a
            // map written without them builds no route per path.
            if (withBoxes) {
                LcOaTempPath full(visit.m_link);
                LcOaTempPath route;
                full.Copy(&route, rootDepth, 0);
                route.WritePathFeatures(stream, flags, stream->GetFormatVersion());
            }
        }
        if (next >= size) {
            --open;
            continue;
        }
        level.m_next = next + 1;
        stream->WriteInt32(depth);
        writeRecord(children[next]);
        // Levels are kept for reuse: their lists keep their room.
        if (open == levels.size())
            levels.emplace_back();
        Level &deeper = levels[open++];
        deeper.m_children.swap(below);
        deeper.m_next = 0;
        deeper.m_depth = depth + 1;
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

inline void LcOaPathLinkMap::WriteLinkId(LcUWriteStream *stream, const LcOaPathLink *link) const
{
    if (!link) {
        stream->WriteNat32(kNullId);
        return;
    }
    const unsigned *found = m_ids.find(link);
    const unsigned id = found ? *found : kNullId;
    if (id == kNullId) {
        // Writing another number would make the document name another item.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    stream->WriteNat32(id);
}

void LcOaPathLinkMap::WritePathLink(LcUWriteStream *stream, const LcOaPathLink *link) const
{
    WriteLinkId(stream, link);
}

void LcOaPathLinkMap::WritePathLinks(LcUWriteStream *stream,
                                     const LcUConstPtrVector<LcOaPathLink> &links) const
{
    stream->WriteInt32(links.Size());
    // Links written as they were entered (a selection's, entered before it
    // is written) each stand at or after the place after the one before.
    size_t hint = 0;
    for (int i = 0; i < links.Size(); ++i) {
        const LcOaPathLink *link = links[i];
        if (!link) {
            stream->WriteNat32(kNullId);
            continue;
        }
        const unsigned *found = m_ids.find(link, &hint);
        const unsigned id = found ? *found : kNullId;
        if (id == kNullId) {
            // Writing another number would make the document name another item.
            stream->SetError(LcUStream::ePARSE_ERROR);
            continue;
        }
        stream->WriteNat32(id);
    }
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
