/*
 * Finds a stored implicit path again below a root link. The header is read first, then node
 * records by depth (record 0 is the root) and the stored boxes; FindBestPath then works on
 * whatever records are held. It first visits the partition's shapes for a link with the stored
 * checksums and a matching box, then searches depth first, comparing children with one record per
 * level and scoring complete routes by box overlap. Each success leaves pairs of stored and found
 * child index in the record above, from which later searches predict where to look. A probe
 * budget, charged also for children stepped over by name, bounds each search.
 */
#include "path/LcOaImplicitPathMatcher.h"

#include <algorithm>

#include "fragment/LcOaFragment.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "string/LcUWideString.h"
#include "vector/LcLVec.h"

namespace
{

// A candidate scores its box overlap (1 without stored boxes) plus a small
// bonus when its tail carries no geometry checksums; it is good above 1 and
// exact above 1.001, each less the resolution.
constexpr double kGoodScore = 1.0;
constexpr double kExactScore = 1.001;
constexpr double kNoChecksumBonus = 0.001;

LcLBox3f ReadBox(LcUReadStream *stream)
{
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
    stream->ReadFloatArray(min, 3);
    stream->ReadFloatArray(max, 3);
    return LcLBox3f(LcLPos3f(min[0], min[1], min[2]), LcLPos3f(max[0], max[1], max[2]));
}

// A sum rather than a volume, so that a flat or line-shaped box still has a measure to compare.
double SumOfExtents(const LcLBox3f &box)
{
    LcLVec3f size = box.GetSize();
    return size[0] + size[1] + size[2];
}

} // namespace

LcOaImplicitPathMatcher::LcOaImplicitPathMatcher(const LcOaPathLink *rootLink, unsigned readFlags,
                                                 int version, int reserve)
    : m_root_link(rootLink), m_read_flags(readFlags),
      m_partial((readFlags & LcOaBasePath::ImplicitReadPartial) != 0), m_version(version)
{
    if (rootLink) {
        // The number of nodes above the root link, 0 when the link heads its route. Full routes
        // from the head are this much longer than the routes the search builds, which begin at the
        // root. The transform of those upper nodes takes a stored box into partition space.
        m_ancestor_depth = rootLink->GetLength() - 1;
        if (const LcOaPathLink *parent = rootLink->GetParent()) {
            LcOaTempPath above(parent);
            m_ancestor_transform = above.MatrixBetween(0, above.GetLength());
        }
        // The partition's shapes stand for its links only while it is up
        // to date; an edited partition is searched by features alone.
        const LcOaNode *head = rootLink->GetHead();
        if (head->IsPartition()) {
            const LcOaPartition *partition = static_cast<const LcOaPartition *>(head);
            if (!partition->IsUpdateNeeded())
                m_traverser = partition->GetTravRoot();
        }
    }
    // At least one record, since record 0 stands for the root and ReadNodeRecordAt grows the table
    // by doubling its size. At most 64 at first, so that a large count from a document takes no
    // memory until its records really arrive.
    m_records.resize((size_t)std::clamp(reserve, 1, 64));
    m_stored_path_box.MakeEmpty();
    m_stored_tail_box.MakeEmpty();
    m_query_box.MakeEmpty();
    double eps = LcLVec::GetResop();
    m_exact_threshold = kExactScore - eps;
    m_good_threshold = kGoodScore - eps;
}

bool LcOaImplicitPathMatcher::UnboxedRouteIsExact()
{
    // Repeats the sum ScoreCandidate makes for a route stored without boxes or checksums, 1 +
    // 0.001, against the exact threshold. The two differ by no more than the current resolution,
    // so the answer is computed and not assumed.
    return kGoodScore + kNoChecksumBonus > kExactScore - LcLVec::GetResop();
}

double LcOaImplicitPathMatcher::BoxOverlap(const LcLBox3f &a, const LcLBox3f &b)
{
    LcLBox3f both = a.Union(b);
    double sumBoth = SumOfExtents(both);
    // The smaller extent sum over that of the union: two boxes of 10 by 10 by 10, one moved by 1
    // along x, have a union of 11 by 10 by 10 and give 30 / 31, about 0.97. A small box inside a
    // large one also scores low.
    if (sumBoth != 0.0)
        return std::min(SumOfExtents(a), SumOfExtents(b)) / sumBoth;
    // Without any extent there is nothing to divide by. Two separate points have a union with
    // extent and got 0 above; here equal corners count as full overlap.
    for (int i = 0; i < 3; ++i)
        if (a.GetMin()[i] != b.GetMin()[i] || a.GetMax()[i] != b.GetMax()[i])
            return 0.0;
    return 1.0;
}

// Adds or removes an index. The flags in m_in say what is a member; m_tree holds partial counts
// over them (a Fenwick tree), so that Below can count the members under a bound in logarithmic
// time.
void LcOaImplicitPathMatcher::IndexSet::Set(size_t index, int in)
{
    if (index >= m_in.size()) {
        // A larger tree has cells over longer runs, which the old cells cannot supply, so it is
        // rebuilt from the flags. At least doubling the size keeps such rebuilds rare when indices
        // arrive in ascending order.
        m_in.resize(std::max({index + 1, m_in.size() * 2, (size_t)64}), 0);
        m_tree.assign(m_in.size() + 1, 0);
        for (size_t i = 0; i < m_in.size(); ++i)
            if (m_in[i])
                Add(i, 1);
    }
    // Only a real change may reach the tree; setting a member twice would otherwise count it
    // twice.
    if (m_in[index] != (in != 0)) {
        m_in[index] = in != 0;
        Add(index, in ? 1 : -1);
    }
}

void LcOaImplicitPathMatcher::IndexSet::Add(size_t index, int change)
{
    // Cells are numbered from 1, and i & (~i + 1) is the lowest set bit of i. A change at index 4
    // goes to cells 5, 6, 8, 16 and so on, the cells whose runs include it.
    for (size_t i = index + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += change;
}

long long LcOaImplicitPathMatcher::IndexSet::Below(long long end) const
{
    long long sum = 0;
    if (end <= 0 || m_tree.empty())
        return 0;
    // Clearing the lowest bit walks disjoint runs down to 0: for end 5, cell 5 covers index 4 and
    // cell 4 covers indices 0 to 3. An end past the table is cut to its size, so callers may pass
    // any bound.
    for (size_t i = (size_t)std::min(end, (long long)m_in.size()); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

// ---------------------------------------------------------------------------
// Reading

void LcOaImplicitPathMatcher::ReadPathHeader(LcUReadStream *stream)
{
    // Has to run before any record is read: ReadNodeRecordAt takes its default flags from here and
    // refuses a depth above m_record_count. The root is given by the caller and has no record in
    // the stream, so record 0 just takes the path's flags.
    m_path_flags = stream->ReadBitfield();
    m_record_count = 1;
    Record &root = m_records[0];
    root.m_flags = m_path_flags;
    root.m_id = 0;
}

void LcOaImplicitPathMatcher::ReadPathFeatures(LcUReadStream *stream)
{
    if (m_path_flags & LcOaBasePath::ImplicitPathBox) {
        m_stored_path_box = ReadBox(stream);
        // Two copies in two spaces: the stored box stays in the space the root stands in, where
        // overlaps are measured, while the query box goes on to partition space, where the visitor
        // meets the shapes' boxes.
        m_query_box = m_stored_path_box;
        if (!m_query_box.IsEmpty())
            m_query_box.Transform(m_ancestor_transform);
    }
    if (m_path_flags & LcOaBasePath::ImplicitTailBox)
        m_stored_tail_box = ReadBox(stream);
}

void LcOaImplicitPathMatcher::ReadNodeRecordAt(LcUReadStream *stream, int depth)
{
    if (depth < 1 || (size_t)depth > m_record_count)
        return;
    // The depth is at most m_record_count, which is at most the table's size, so one doubling
    // always makes room.
    if ((size_t)depth >= m_records.size())
        m_records.resize(m_records.size() * 2);
    // Reading at a depth already held replaces that record and drops the deeper ones, which
    // belonged to the previous branch. With records 0 to 3 held, a record at depth 2 leaves 0 to
    // 2.
    m_record_count = (size_t)depth + 1;
    Record &record = m_records[(size_t)depth];
    record.m_id = m_next_record_id++;
    record.m_flags = m_path_flags;
    if (m_path_flags & LcOaBasePath::ImplicitOptionalFeatures)
        record.m_flags = stream->ReadBitfield();
    unsigned flags = record.m_flags;
    record.m_child_index = (flags & LcOaBasePath::ImplicitChildIndex) ? stream->ReadInt32() : 0;
    record.m_class_entry = (flags & LcOaBasePath::ImplicitClassEntry) ? stream->ReadInt32() : 0;
    // Records are reused, so the text of a feature this node lacks must be blanked, or the last
    // node's would remain. The reads below follow the order of the stream and cannot be
    // rearranged.
    record.m_class_user_name.SetString(nullptr);
    record.m_user_name.SetString(nullptr);
    record.m_name_attribute.SetString(nullptr);
    if (flags & LcOaBasePath::ImplicitClassUserName)
        stream->ReadWideString(&record.m_class_user_name);
    if (flags & LcOaBasePath::ImplicitUserName)
        stream->ReadWideString(&record.m_user_name);
    record.m_stable_id = (flags & LcOaBasePath::ImplicitStableId) ? stream->ReadNat64() : 0;
    if (flags & LcOaBasePath::ImplicitNameAttribute)
        stream->ReadWideString(&record.m_name_attribute);
    record.m_checksums.clear();
    if (flags & LcOaBasePath::ImplicitGeometryChecksums) {
        int count = stream->ReadInt32();
        // The count comes from the document: room only for a plausible one,
        // the values themselves end with the data.
        if (count > 0 && count < 100)
            record.m_checksums.reserve((size_t)count);
        for (int i = 0; i < count && !stream->IsError(); ++i) {
            unsigned value = stream->ReadNat32();
            if (!stream->IsError())
                record.m_checksums.push_back(value);
        }
    }
    record.m_chosen_index = record.m_best_index = 0;
    record.m_geometry_nodes.clear();
    // A record the data ended in is not searched for.
    if (stream->IsError())
        m_record_count = (size_t)depth;
}

int LcOaImplicitPathMatcher::ReadTree(LcUReadStream *stream, const FoundFunction &found)
{
    // A loop over the codes: the stored tree's depth costs records, never
    // stack.
    for (;;) {
        // A positive code is the depth of a node that only leads further down; a negative one is
        // the depth of a node that ends a stored path, with the boxes after its record; 0 ends the
        // tree. The codes 1, -2, -2, 0 give two paths that share the node at depth 1.
        int code = stream->ReadInt32();
        if (stream->IsError())
            return 0;
        if (code == 0)
            return 1;
        // The range is tested before the sign is turned, because the smallest Int32 has no
        // positive counterpart. A depth above m_record_count would leave a gap between the node
        // and its parent's record.
        if (code < -kMaxTreeDepth || code > kMaxTreeDepth ||
            (size_t)(code < 0 ? -code : code) > m_record_count) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return 0;
        }
        int depth = code < 0 ? -code : code;
        ReadNodeRecordAt(stream, depth);
        if (stream->IsError())
            return 0;
        if (code > 0)
            continue;
        ReadPathFeatures(stream);
        if (stream->IsError())
            return 0;
        ImplicitMatch result = LcOaBasePath::ImplicitNone;
        const LcOaTempPath &best = FindBestPath(&result);
        // best refers to the matcher's own m_best, which the next stored path overwrites, so found
        // must copy what it wants to keep.
        found(depth, best, result);
    }
}

// ---------------------------------------------------------------------------
// Search

const LcOaTempPath &LcOaImplicitPathMatcher::FindBestPath(ImplicitMatch *result)
{
    m_candidate.Clear();
    m_best.Clear();
    m_best_score = 0.0;
    m_best_length = 0;
    m_good = 0;
    m_restricted = 0;
    m_result = LcOaBasePath::ImplicitNone;
    m_last_probes = 0;
    m_last_compared = 0;
    m_exhausted = 0;
    m_geometry_link = nullptr;
    m_level_offset = 0;
    if (m_root_link && m_record_count >= 1) {
        int start = StartLevel();
        GeometricStage(start);
        if (m_result == LcOaBasePath::ImplicitNone) {
            m_restricted = 0;
            RunSearch(start);
        }
    }
    // Rejecting comes before learning, so that a refused route leaves no prediction behind, and
    // before the clear below, so that it is returned as an empty path. A route found by geometry
    // alone is not learned from either: its nodes were not matched record by record.
    if (m_result == LcOaBasePath::ImplicitAmbiguous &&
        (m_read_flags & LcOaBasePath::ImplicitReadRejectAmbiguous))
        m_result = LcOaBasePath::ImplicitNone;
    if (m_result == LcOaBasePath::ImplicitExact || m_result == LcOaBasePath::ImplicitUnique ||
        m_result == LcOaBasePath::ImplicitAmbiguous)
        LearnIndices();
    if (m_result == LcOaBasePath::ImplicitNone)
        m_best.Clear();
    m_total_probes += m_last_probes;
    m_total_compared += m_last_compared;
    if (result)
        *result = m_result;
    return m_best;
}

// Gives the first record to search for: 1, or 2 when the stored wrapper group is to be skipped.
// Both records must carry a class entry and both entries must fit; otherwise the route is searched
// as stored.
int LcOaImplicitPathMatcher::StartLevel()
{
    if (!(m_read_flags & LcOaBasePath::ImplicitReadMergedPartition) || m_record_count <= 2)
        return 1;
    Record &wrapper = m_records[1];
    Record &partition = m_records[2];
    if (!(wrapper.m_flags & partition.m_flags & LcOaBasePath::ImplicitClassEntry))
        return 1;
    int groupEntry = LcOaBase::GetEntryForType(LcOaExGroup::GetClassType());
    int partitionEntry = LcOaBase::GetEntryForType(LcOaPartition::GetClassType());
    if (!groupEntry || !partitionEntry || wrapper.m_class_entry != groupEntry ||
        partition.m_class_entry != partitionEntry)
        return 1;
    // The stored route went through a group that wrapped the partition; the
    // merged partition stands directly under the root, where the group
    // stood. It is the same node, so its own features are compared as
    // stored, and it is looked for at the group's position.
    partition.m_child_index = wrapper.m_child_index;
    // From here on record i stands at position i - 1 of the found route. If the wrapper was child
    // 3 of the root, the partition's record is now looked for at child 3 of the root, and record 3
    // is matched at position 2.
    m_level_offset = 1;
    return 2;
}

void LcOaImplicitPathMatcher::RunSearch(int start)
{
    m_candidate.Clear();
    // The candidate begins with the root, so that its tail is, at each level, the node whose
    // children are compared with that level's record.
    m_candidate.Push(m_root_link->GetNode());
    SearchLevel(start);
}

// Looks for the stored geometry itself, then for the stored features along the routes that lead to
// it. Without a current traversal tree, a path box or checksums on the last record it returns 0
// and the plain feature search does the work.
int LcOaImplicitPathMatcher::GeometricStage(int start)
{
    if (!m_root_link->GetNode()->IsPartition() || !m_traverser || !m_geometric_enabled ||
        !(m_path_flags & LcOaBasePath::ImplicitPathBox) || m_record_count < 2 ||
        !(m_records[m_record_count - 1].m_flags & LcOaBasePath::ImplicitGeometryChecksums))
        return 0;
    m_traverser->Visit(this);
    // The examined links serve a single visit, whereas m_used_links lasts for the whole matcher,
    // so that stored paths with identical geometry do not all end at the same link.
    m_examined_links.clear();
    if (m_result == LcOaBasePath::ImplicitGeometry) {
        // The feature search along the geometry's routes only: when it
        // agrees, the item is found exactly where its geometry is.
        const LcOaPathLink *link = m_geometry_link;
        int partial = m_partial;
        m_restricted = 1;
        // Partial matches are off for this run: a route that stops above the geometry would not
        // confirm it. The caller's setting returns afterwards for the open search.
        m_partial = 0;
        m_best_score = 0.0;
        m_best_length = 0;
        m_good = 0;
        m_result = LcOaBasePath::ImplicitNone;
        RunSearch(start);
        m_partial = partial;
        if (m_result == LcOaBasePath::ImplicitNone) {
            // Found by its geometry alone; that geometry is not handed to
            // another stored path of this read.
            m_used_links.insert(link);
            m_best = m_geometry_path;
            m_result = LcOaBasePath::ImplicitGeometry;
            m_best_length = m_best.GetLength();
            m_best_score = 0.001;
        }
    }
    // These nodes were gathered for this path alone, while the records may serve the next path of
    // a tree.
    for (size_t i = 0; i < m_record_count; ++i)
        m_records[i].m_geometry_nodes.clear();
    return 1;
}

LcOcVisitor::Action LcOaImplicitPathMatcher::BeginVisit(LcOcTraversable *node)
{
    // Both boxes are in partition space. Pruning here spares the whole subtree, so the cost
    // follows what lies near the stored box and not the size of the model.
    return node->GetBoundingBox().Intersects(m_query_box) ? eCONTINUE : ePRUNE;
}

void LcOaImplicitPathMatcher::VisitShape(LcOcShape *shape)
{
    const LcOaFragment *fragment = dynamic_cast<const LcOaFragment *>(shape);
    const LcOaFragPath *link = fragment ? fragment->GetFragPath() : nullptr;
    if (!link)
        return;
    // A geometry link with several fragments is examined once.
    if (link->GetNumFragments() > 1 && !m_examined_links.insert(link).second)
        return;
    if (!m_root_link->Contains(link))
        return;
    // The lists must agree in length and order as well as in values. This test rules out most
    // shapes before the dearer work of building a path and its box.
    LcOaBasePath::GeometryChecksums(link, &m_checksums);
    if (m_checksums != m_records[m_record_count - 1].m_checksums)
        return;
    if (!shape->CalcShapeBox().Intersects(m_query_box))
        return;
    LcOaTempPath path(link);
    LcLBox3f box;
    if (m_ancestor_depth == 0) {
        box = path.PathBoxForVersion(m_version);
    } else {
        // Below a deeper root the tail's own box is carried up from the root's node down the route
        // and no further, which puts it in the same space as the stored box.
        box = path.GetTail()->BoundingBox(0, 0);
        if (!box.IsEmpty())
            box.Transform(path.MatrixBetween(m_ancestor_depth, path.GetLength()));
    }
    // Written as a negated comparison so that an overlap that is not a number is refused too.
    if (!(BoxOverlap(box, m_stored_path_box) > m_good_threshold) || m_used_links.count(link))
        return;
    // A route as long as the stored one offers its nodes to the feature
    // search, level by level.
    int records = (int)m_record_count;
    // Equal length is needed for the nodes to line up with the records. With no ancestors, four
    // records and no offset, route nodes 1 to 3 go to records 1 to 3; with an offset of 1 the
    // route has three nodes, and nodes 1 and 2 go to records 2 and 3.
    if (path.GetLength() == m_ancestor_depth + records - m_level_offset)
        for (int i = 1 + m_level_offset; i < records; ++i)
            m_records[(size_t)i].m_geometry_nodes.push_back(
                path.GetNode(m_ancestor_depth + i - m_level_offset));
    // The first link that passes is the one kept; later ones merely add their nodes to the
    // restricted search. The copy starts at the root, as the routes of the feature search do.
    if (m_result != LcOaBasePath::ImplicitGeometry) {
        path.Copy(&m_geometry_path, m_ancestor_depth, 0);
        m_best = m_geometry_path;
        m_best_length = m_geometry_path.GetLength();
        m_result = LcOaBasePath::ImplicitGeometry;
        m_best_score = 1.0005;
        m_geometry_link = link;
    }
}

// Maps a position on the best route back to the id of the stored record matched there, or -1. The
// root has no such id, and after a match by geometry alone only the tail is known to correspond to
// a record.
int LcOaImplicitPathMatcher::GetRecordIdOfPosition(int k) const
{
    if (k < 1 || m_best.IsEmpty() || k >= m_best.GetLength())
        return -1;
    if (m_result == LcOaBasePath::ImplicitGeometry)
        return k == m_best.GetLength() - 1 ? m_records[m_record_count - 1].m_id : -1;
    size_t record = (size_t)(k + m_level_offset);
    return record < m_record_count ? m_records[record].m_id : -1;
}

void LcOaImplicitPathMatcher::LearnIndices()
{
    // m_best_length counts records, a skipped wrapper included, so it bounds i directly; a partial
    // route teaches just the levels it reached. A child stored at 5 and found at 7 leaves the pair
    // (5, 7) with its parent. A later ambiguous result may add a pair but does not overwrite one.
    for (int i = 1 + m_level_offset; i < m_best_length && (size_t)i < m_record_count; ++i) {
        const Record &record = m_records[(size_t)i];
        Record *parent = &m_records[(size_t)i - 1];
        std::vector<std::pair<int, int>> &history = parent->m_history;
        auto found = parent->m_history_at.find(record.m_child_index);
        if (found == parent->m_history_at.end()) {
            parent->m_history_at.emplace(record.m_child_index, history.size());
            history.emplace_back(record.m_child_index, record.m_best_index);
            IndexFound(parent, history.size() - 1, -1, record.m_best_index);
        } else if (history[found->second].second != record.m_best_index &&
                   (m_result == LcOaBasePath::ImplicitExact || m_result == LcOaBasePath::ImplicitUnique)) {
            IndexFound(parent, found->second, history[found->second].second, record.m_best_index);
            history[found->second].second = record.m_best_index;
        }
    }
}

// Moves history position at from one found index to another and keeps three views in step: the
// sorted positions per found index, the set of those positions that come first in their list, and
// the set of indices found at all. If positions 0 and 1 both found child 7 and position 0 moves to
// 8, list 7 becomes {1}, list 8 becomes {0}, and both positions now count as first.
// PlaceOfferedByHistory relies on this agreement.
void LcOaImplicitPathMatcher::IndexFound(Record *parent, size_t at, int from, int to)
{
    std::vector<std::vector<int>> &lists = parent->m_found_at;
    if (from >= 0 && (size_t)from < lists.size()) {
        std::vector<int> &list = lists[(size_t)from];
        auto it = std::lower_bound(list.begin(), list.end(), (int)at);
        if (it != list.end() && *it == (int)at) {
            // Noted before the erase, which invalidates the iterator.
            int wasFirst = it == list.begin();
            list.erase(it);
            if (wasFirst) {
                parent->m_first_found.Set(at, 0);
                if (!list.empty())
                    parent->m_first_found.Set((size_t)list[0], 1);
            }
            if (list.empty())
                parent->m_found_any.Set((size_t)from, 0);
        }
    }
    if (to >= 0) {
        if ((size_t)to >= lists.size())
            lists.resize((size_t)to + 1);
        std::vector<int> &list = lists[(size_t)to];
        auto it = std::lower_bound(list.begin(), list.end(), (int)at);
        int first = it == list.begin();
        if (first && !list.empty())
            parent->m_first_found.Set((size_t)list[0], 0);
        list.insert(it, (int)at);
        if (first)
            parent->m_first_found.Set(at, 1);
        parent->m_found_any.Set((size_t)to, 1);
    }
}

// Gives 1 when a level was pushed and its children are to be tried. Otherwise it gives 0 with the
// outcome in answer, where 1 ends the whole search.
int LcOaImplicitPathMatcher::EnterLevel(int level, int *answer)
{
    if ((size_t)level == m_record_count) {
        *answer = ConsiderCandidate(level);
        return 0;
    }
    const LcOaNode *group = m_candidate.GetTail();
    // The stored route goes on below a node that has no children. A partial read may take the
    // route so far, but the verdict is dropped, since a longer route may still turn up.
    if (!group->IsGroup()) {
        if (m_partial && level > 1)
            ConsiderCandidate(level);
        *answer = 0;
        return 0;
    }
    int n = static_cast<const LcOaGroup *>(group)->GetNumChildren();
    m_levels.push_back(Level{level, group, 0, 0, 0, nullptr, nullptr, 0, 0, 0, n});
    // The predicted and the stored position are tried before the rest of the
    // order is worked out: on an unchanged model one of them is right.
    Record &record = m_records[(size_t)level];
    record.m_order.clear();
    if (!(m_path_flags & LcOaBasePath::ImplicitChildIndex))
        return 1;
    int stored = record.m_child_index;
    const std::vector<std::pair<int, int>> &history = m_records[(size_t)level - 1].m_history;
    // Stored indices are any 32-bit values: predictions are worked out wide.
    long long predicted = stored;
    if (!history.empty()) {
        // Assumes that this child moved as far as the last one learned: after the pair (5, 7),
        // stored index 6 is tried at 8 first and then at 6. With only seven children 8 is out of
        // range and 6 alone is tried.
        predicted = (long long)stored - history.back().first + history.back().second;
        if (predicted >= 0 && predicted < n)
            record.m_order.push_back((int)predicted);
    }
    if (predicted != stored || history.empty())
        if (stored >= 0 && stored < n)
            record.m_order.push_back(stored);
    return 1;
}

// Makes m_order a permutation of 0 to n - 1, likeliest children first and those already found for
// other stored indices last. With n = 6, the pair (2, 3) and stored index 4, the tried indices 5
// and 4 lead, 3 goes to the back and the rest fills in: 5, 4, 0, 1, 2, 3.
void LcOaImplicitPathMatcher::BuildOrder(Record *record, int n)
{
    std::vector<int> tried(record->m_order);
    record->m_order.assign((size_t)n, 0);
    if (m_marks.size() < (size_t)n)
        m_marks.resize(std::max((size_t)n, m_marks.size() * 2));
    std::fill(m_marks.begin(), m_marks.begin() + n, 0);
    int front = 0;
    int back = n;
    auto placeFront = [&](long long index) {
        if (index >= 0 && index < n && !m_marks[(size_t)index] && front < back) {
            m_marks[(size_t)index] = 1;
            record->m_order[(size_t)front++] = (int)index;
        }
    };
    auto placeBack = [&](int index) {
        if (index >= 0 && index < n && !m_marks[(size_t)index] && front < back) {
            m_marks[(size_t)index] = 1;
            record->m_order[(size_t)--back] = index;
        }
    };
    // The tried indices must keep their places at the front, because NextIndex goes on from m_next
    // and would otherwise repeat some children and miss others.
    for (int index : tried)
        placeFront(index);
    if (m_path_flags & LcOaBasePath::ImplicitChildIndex) {
        int stored = record->m_child_index;
        // The history of the record above: where its other children went.
        const Record *parent = record - 1;
        const std::pair<int, int> *below = nullptr;
        const std::pair<int, int> *above = nullptr;
        for (const std::pair<int, int> &pair : parent->m_history) {
            if (pair.first <= stored && (!below || pair.first > below->first))
                below = &pair;
            if (pair.first > stored && (!above || pair.first < above->first))
                above = &pair;
            // Taken from the back before any guess is placed, so a guess that falls on another
            // item's child does not move it forward.
            if (pair.first != stored)
                placeBack(pair.second);
        }
        // The same stored index was found before, so its old place is the best guess. Otherwise
        // the nearest learned neighbours on each side each give a shifted guess, and the children
        // between their found places come next.
        if (below && below->first == stored) {
            placeFront(below->second);
        } else {
            int belowFound = 0;
            int aboveFound = n;
            if (below) {
                placeFront((long long)stored - below->first + below->second);
                belowFound = below->second;
            }
            if (above) {
                placeFront((long long)stored - above->first + above->second);
                aboveFound = above->second;
            }
            for (int index = std::max(belowFound + 1, 0); index < std::min(aboveFound, n); ++index)
                placeFront(index);
        }
        placeFront(stored);
    }
    for (int index = 0; index < n; ++index)
        placeFront(index);
}

// Gives the next child index to try, or -1 at the end. The one or two quick guesses come first;
// when they are used up, the rest of the order is worked out once, either for just the children
// with a fitting name or for the whole group.
int LcOaImplicitPathMatcher::NextIndex(Level *level)
{
    if (level->m_sparse)
        return NextOffered(level);
    Record &record = m_records[(size_t)level->m_level];
    if ((size_t)level->m_next >= record.m_order.size() && !level->m_complete) {
        const LcOaGroup *group = static_cast<const LcOaGroup *>(level->m_group);
        int n = group->GetNumChildren();
        level->m_complete = 1;
        // A child agrees only when its user name is the stored one (or both
        // have none), so with names stored the rest of a large group is
        // stepped over by name.
        if (m_name_filter && n >= kListedChildren && (m_path_flags & LcOaBasePath::ImplicitUserName)) {
            // A record without a user name looks for unnamed children, which the list keeps under
            // the key of a null name.
            const unsigned short *name =
                (record.m_flags & LcOaBasePath::ImplicitUserName) ? record.m_user_name.GetString() : nullptr;
            m_names->Find(group, name, &level->m_offered_first, &level->m_offered_last);
            level->m_filtered = 1;
            if (m_records[(size_t)level->m_level - 1].m_history.empty() ||
                !(m_path_flags & LcOaBasePath::ImplicitChildIndex)) {
                PlaceOffered(level, &record);
                return NextOffered(level);
            }
            // A refusal leaves m_order as it was, so BuildOrder can still start from the tried
            // indices; the loop below then filters its full order child by child.
            if (PlaceOfferedByHistory(level, &record))
                return NextOffered(level);
        }
        BuildOrder(&record, n);
    }
    while ((size_t)level->m_next < record.m_order.size()) {
        int index = record.m_order[(size_t)level->m_next++];
        if (!level->m_filtered ||
            LcOaImplicitChildNames::Offers(level->m_offered_first, level->m_offered_last, index))
            return index;
        // A child stepped over is the failed probe it stands for; at the end
        // of the budget it is handed back for the search to stop there.
        if (m_last_probes >= m_probe_budget)
            return index;
        ++m_last_probes;
    }
    return -1;
}

void LcOaImplicitPathMatcher::PlaceOffered(Level *level, Record *record)
{
    // With no history, BuildOrder gives the indices tried so far, then 1 to
    // n - 1 ascending, then 0 (the ascending scan starts above the absent
    // lower pair's found index 0); without stored indices nothing was tried
    // and the order is 0 to n - 1.
    const std::vector<int> &tried = record->m_order;
    int n = level->m_count;
    int withIndices = (m_path_flags & LcOaBasePath::ImplicitChildIndex) != 0;
    int t = (int)tried.size();
    record->m_offered.clear();
    for (const LcOaImplicitChildNames::Entry *e = level->m_offered_first; e != level->m_offered_last; ++e) {
        int c = e->second;
        if (std::find(tried.begin(), tried.end(), c) != tried.end())
            continue;
        int position = c;
        if (withIndices) {
            if (c == 0) {
                position = n - 1;
            } else {
                // The place in that order without building it. With ten children and 4 already
                // tried, the order is 4, 1, 2, 3, 5, 6, 7, 8, 9, 0; child 7 gets 1 + 7 - 1 less
                // one for the tried 4, which is place 6.
                position = t + c - 1;
                for (int x : tried)
                    position -= x >= 1 && x < c;
            }
        }
        record->m_offered.emplace_back(position, c);
    }
    std::sort(record->m_offered.begin(), record->m_offered.end());
    level->m_sparse = 1;
    level->m_cursor = 0;
    // The tried indices have been handed out and counted, so the stepping starts behind them.
    level->m_position = level->m_next;
}

int LcOaImplicitPathMatcher::PlaceOfferedByHistory(Level *level, Record *record)
{
    // BuildOrder places the indices tried so far, the neighbours'
    // predictions, the ascending scan between the neighbours' found indices
    // and the stored index at the front; the found indices of the history
    // from the back; the rest ascending after the front. The offered
    // children's positions are worked out from the indexed history (which
    // pairs found each index, which indices were found, counted in trees)
    // without walking the history or building the order.
    if ((size_t)(level->m_offered_last - level->m_offered_first) > kOfferedByHistory)
        return 0;
    const Record &parent = record[-1];
    const std::vector<std::pair<int, int>> &history = parent.m_history;
    const std::vector<std::vector<int>> &lists = parent.m_found_at;
    const std::vector<int> &tried = record->m_order;
    int n = level->m_count;
    int s = record->m_child_index;
    auto atStored = parent.m_history_at.find(s);
    long long storedFound = atStored != parent.m_history_at.end() ? history[atStored->second].second : -1;
    auto isTried = [&](long long index) {
        return std::find(tried.begin(), tried.end(), index) != tried.end();
    };
    auto found = [&](long long index) {
        return index >= 0 && (size_t)index < lists.size() ? (long long)lists[(size_t)index].size() : 0LL;
    };
    // Whether BuildOrder places index from the back: a pair other than the
    // stored index's found it, and it was not tried.
    auto fromBack = [&](long long index) {
        return index >= 0 && index < n && !isTried(index) &&
               found(index) - (storedFound == index ? 1 : 0) > 0;
    };
    // The indices in [a, b) placed from the back, for 0 <= a <= b <= n: those
    // any pair found, less the tried ones and one only the stored index's
    // pair found.
    auto fromBackIn = [&](long long a, long long b) {
        // The tree counts each found index once, however many pairs found it. The tried ones are
        // taken out first; the stored index's own find is then taken out only if it was not among
        // them, so nothing is deducted twice.
        if (b <= a)
            return 0LL;
        long long count = parent.m_found_any.Below(b) - parent.m_found_any.Below(a);
        for (int index : tried)
            count -= index >= a && index < b && found(index) > 0;
        if (storedFound >= a && storedFound < b && !isTried(storedFound) && found(storedFound) == 1)
            --count;
        return count;
    };
    // The front list starts with the tried indices and grows by the guesses below. Unlike
    // BuildOrder, which has filled the back by then, placeFront here must ask fromBack itself.
    m_front.assign(tried.begin(), tried.end());
    auto inFront = [&](long long index) {
        return std::find(m_front.begin(), m_front.end(), index) != m_front.end();
    };
    auto placeFront = [&](long long index) {
        if (index >= 0 && index < n && !fromBack(index) && !inFront(index))
            m_front.push_back((int)index);
    };
    long long lo = 0;
    long long hi = 0;
    // upper_bound gives the nearest learned index above s, and the entry before it the nearest at
    // or below s, which replaces BuildOrder's walk through the history.
    auto next = parent.m_history_at.upper_bound(s);
    const std::pair<int, int> *above = next != parent.m_history_at.end() ? &history[next->second] : nullptr;
    const std::pair<int, int> *below =
        next != parent.m_history_at.begin() ? &history[std::prev(next)->second] : nullptr;
    if (below && below->first == s) {
        placeFront(below->second);
    } else {
        long long belowFound = 0;
        long long aboveFound = n;
        if (below) {
            placeFront((long long)s - below->first + below->second);
            belowFound = below->second;
        }
        if (above) {
            placeFront((long long)s - above->first + above->second);
            aboveFound = above->second;
        }
        lo = std::max(belowFound + 1, 0LL);
        // Raised to lo at least, so that neighbours found in reverse order give an empty scan and
        // not a negative count.
        hi = std::max(std::min(aboveFound, (long long)n), lo);
    }
    auto frontIn = [&](long long a, long long b) {
        long long count = 0;
        for (int index : m_front)
            count += index >= a && index < b;
        return count;
    };
    // The children the scan places in [lo, end).
    auto scanned = [&](long long end) {
        end = std::min(end, hi);
        // The width of the range less what already stands elsewhere. With lo 4, hi 10, child 5 in
        // front and child 7 at the back, scanned(9) is 5 - 1 - 1 = 3, for children 4, 6 and 8.
        return end > lo ? (end - lo) - fromBackIn(lo, end) - frontIn(lo, end) : 0LL;
    };
    // The back is placed walking the history: a found index takes the next
    // place from the back at its first pair other than the stored index's,
    // unless tried or out of range. Its rank there counts the indices whose
    // first such pair comes before; -1 when too many found indices lie out
    // of range to count them one by one.
    long long storedAt = atStored != parent.m_history_at.end() ? (long long)atStored->second : -1;
    auto backRank = [&](int c) {
        const std::vector<int> &list = lists[(size_t)c];
        // list[1] exists whenever it is read: backRank is called just for indices that fromBack
        // accepts, and those have a pair besides the stored index's own.
        long long at = list[0] == storedAt ? list[1] : list[0];
        if (lists.size() > (size_t)n + kOutOfRangeCounted)
            return -1LL;
        long long rank = parent.m_first_found.Below(at);
        for (int index : tried)
            rank -=
                (size_t)index < lists.size() && !lists[(size_t)index].empty() && lists[(size_t)index][0] < at;
        for (size_t index = (size_t)n; index < lists.size(); ++index)
            rank -= !lists[index].empty() && lists[index][0] < at;
        if (storedAt >= 0 && storedAt < at && storedFound >= 0 && storedFound < n && !isTried(storedFound)) {
            const std::vector<int> &stored = lists[(size_t)storedFound];
            if (stored[0] == storedAt && (stored.size() < 2 || stored[1] >= at))
                --rank;
        }
        return rank;
    };
    long long front = (long long)m_front.size();
    long long scan = scanned(hi);
    // BuildOrder places the stored index after the scan. It takes a place of its own there only if
    // it is in range and neither the front, the back nor the scan holds it.
    int storedLast = s >= 0 && s < n && !fromBack(s) && !inFront(s) && !(s >= lo && s < hi);
    record->m_offered.clear();
    // Five zones follow one another: front, scan, stored index, the rest ascending, back. In the
    // example at BuildOrder the front is 5, 4 and the scan adds nothing, so child 1 gets 2 + 0 + 0
    // + 1 = 3, and child 3 has rank 0 from the back and gets 6 - 1 - 0 = 5.
    for (const LcOaImplicitChildNames::Entry *e = level->m_offered_first; e != level->m_offered_last; ++e) {
        int c = e->second;
        if (isTried(c))
            continue;
        long long position = 0;
        auto at = std::find(m_front.begin(), m_front.end(), c);
        if (at != m_front.end())
            position = at - m_front.begin();
        else if (fromBack(c)) {
            long long rank = backRank(c);
            if (rank < 0)
                return 0;
            position = n - 1 - rank;
        } else if (c >= lo && c < hi)
            position = front + scanned(c);
        else if (storedLast && c == s)
            position = front + scan;
        else
            position = front + scan + storedLast +
                       (c - fromBackIn(0, c) - frontIn(0, c) - scanned(c) - (storedLast && s < c ? 1 : 0));
        record->m_offered.emplace_back((int)position, c);
    }
    std::sort(record->m_offered.begin(), record->m_offered.end());
    level->m_sparse = 1;
    level->m_cursor = 0;
    level->m_position = level->m_next;
    return 1;
}

int LcOaImplicitPathMatcher::NextOffered(Level *level)
{
    const Record &record = m_records[(size_t)level->m_level];
    // Past the last offered child the target is the end of the group, so the children behind it
    // are charged as well.
    int target = level->m_count;
    int index = -1;
    if (level->m_cursor < record.m_offered.size()) {
        target = record.m_offered[level->m_cursor].first;
        index = record.m_offered[level->m_cursor].second;
    }
    // The children before the target are stepped over, each the failed
    // probe it stands for: when the budget ends among them, a child is
    // handed back for the search to stop there.
    std::int64_t gap = target - level->m_position;
    // The 0 returned is a mere token: with the probes at the budget, SearchLevel marks the search
    // exhausted and does not compare that child.
    if (gap > 0 && m_last_probes + gap > m_probe_budget) {
        m_last_probes = std::max(m_last_probes, m_probe_budget);
        return 0;
    }
    if (gap > 0)
        m_last_probes += gap;
    level->m_position = target;
    if (index < 0)
        return -1;
    // Going from position 2 to a child at position 6 charges 4 probes here; the child's own probe
    // is counted in SearchLevel, so the position moves on to 7.
    ++level->m_cursor;
    ++level->m_position;
    return index;
}

int LcOaImplicitPathMatcher::TryChild(const Level &level, int index, LcOaNode **child)
{
    Record &record = m_records[(size_t)level.m_level];
    // Noted before the tests, so that for a complete route the records above hold the index of
    // each node on it when TakeCandidate copies them.
    record.m_chosen_index = index;
    LcOaNode *node = static_cast<const LcOaGroup *>(level.m_group)->GetChild(index);
    // Restricted to the routes of the geometry found.
    if (m_restricted && std::find(record.m_geometry_nodes.begin(), record.m_geometry_nodes.end(), node) ==
                            record.m_geometry_nodes.end())
        return 0;
    unsigned nodeFlags = LcOaBasePath::NodeFlags(node, m_path_flags);
    unsigned storedFlags = record.m_flags;
    // A partition's class user name is not compared.
    if (node->IsPartition() && (storedFlags & LcOaBasePath::ImplicitClassEntry)) {
        nodeFlags &= ~unsigned(LcOaBasePath::ImplicitClassUserName);
        storedFlags &= ~unsigned(LcOaBasePath::ImplicitClassUserName);
    }
    // A feature present on one side alone rules the child out. After this test nodeFlags speaks
    // for both sides, and each block below can compare values without asking whether the record
    // has them.
    if (nodeFlags != storedFlags)
        return 0;
    if ((nodeFlags & LcOaBasePath::ImplicitClassEntry) &&
        LcOaBase::GetEntryForType(node->GetType()) != record.m_class_entry)
        return 0;
    if (nodeFlags & LcOaBasePath::ImplicitClassUserName) {
        LcUWideStringBuffer name;
        node->GetClassUserName(&name);
        if (!LcUWideString::Equal(name.GetString(), record.m_class_user_name.GetString()))
            return 0;
    }
    if (nodeFlags & LcOaBasePath::ImplicitUserName) {
        LcUWideStringBuffer name;
        node->GetUserNameA(&name);
        if (!LcUWideString::Equal(name.GetString(), record.m_user_name.GetString()))
            return 0;
    }
    if (nodeFlags & LcOaBasePath::ImplicitStableId) {
        std::uint64_t id = 0;
        LcOaBasePath::FindStableId(node, &id);
        if (id != record.m_stable_id)
            return 0;
    }
    if (nodeFlags & LcOaBasePath::ImplicitNameAttribute) {
        LcUWideStringBuffer text;
        LcOaBasePath::FindNameAttributeText(node, &text);
        if (!LcUWideString::Equal(text.GetString(), record.m_name_attribute.GetString()))
            return 0;
    }
    *child = node;
    return 1;
}

// Depth-first search with its own stack of levels, so that long stored paths use no call stack. It
// gives 1 when a candidate ended the search and 0 when the order or the budget ran out; what was
// found by then stays in m_best and m_result.
int LcOaImplicitPathMatcher::SearchLevel(int start)
{
    m_levels.clear();
    int answer = 0;
    if (!EnterLevel(start, &answer))
        return answer;
    int returned = -1;
    while (!m_levels.empty()) {
        // returned is -1 while nothing has come back, 0 when the level below is done and 1 when
        // the search is to stop. On 0 the child pushed for that level must leave the candidate
        // before its next sibling is tried.
        if (returned >= 0) {
            if (returned)
                return 1;
            m_candidate.Pop();
            returned = -1;
        }
        Level &level = m_levels.back();
        int index = m_exhausted ? -1 : NextIndex(&level);
        // Once set, m_exhausted makes every open level end in turn, without comparing more
        // children or offering partial routes cut short by the budget.
        if (index >= 0 && m_last_probes >= m_probe_budget) {
            m_exhausted = 1;
            index = -1;
        }
        if (index < 0) {
            if (m_partial && level.m_level > 1 && !m_exhausted)
                ConsiderCandidate(level.m_level);
            m_levels.pop_back();
            returned = 0;
            continue;
        }
        ++m_last_probes;
        ++m_last_compared;
        LcOaNode *child = nullptr;
        if (!TryChild(level, index, &child))
            continue;
        m_candidate.Push(child);
        // This call may grow m_levels and so leave the reference level dangling; nothing after it
        // may use level in this round.
        if (!EnterLevel(level.m_level + 1, &answer))
            returned = answer;
    }
    return 0;
}

void LcOaImplicitPathMatcher::TakeCandidate(int length)
{
    m_best = m_candidate;
    m_best_length = length;
    // The chosen indices change as the search goes on, so those of the best route are copied now
    // for LearnIndices.
    for (int i = 1; i < length && (size_t)i < m_record_count; ++i)
        m_records[(size_t)i].m_best_index = m_records[(size_t)i].m_chosen_index;
}

double LcOaImplicitPathMatcher::ScoreCandidate(int last) const
{
    double bonus = 0.0;
    if (m_restricted || !(m_records[(size_t)last].m_flags & LcOaBasePath::ImplicitGeometryChecksums))
        bonus = kNoChecksumBonus;
    // The path box decides when both boxes are stored. With neither, the features alone make a
    // candidate good, since the score starts at 1.
    if (m_path_flags & LcOaBasePath::ImplicitPathBox)
        return BoxOverlap(m_candidate.PathBoxForVersion(m_version), m_stored_path_box) + bonus;
    if (m_path_flags & LcOaBasePath::ImplicitTailBox)
        return BoxOverlap(m_candidate.GetTail()->BoundingBox(0, 1), m_stored_tail_box) + bonus;
    return kGoodScore + bonus;
}

int LcOaImplicitPathMatcher::ConsiderCandidate(int length)
{
    // The first candidate is taken whatever its score, and a longer one replaces a shorter one
    // likewise, which matters for partial reads. The length is compared before the box, so an
    // incomplete route cannot win over a longer one.
    if (m_result == LcOaBasePath::ImplicitNone || length > m_best_length) {
        TakeCandidate(length);
        m_result = LcOaBasePath::ImplicitUnique;
        m_best_score = ScoreCandidate(length - 1);
        m_good = 0;
        if (m_best_score > m_exact_threshold) {
            m_result = LcOaBasePath::ImplicitExact;
            return 1;
        }
        m_good = !m_restricted && m_best_score > m_good_threshold;
        return 0;
    }
    if (length < m_best_length)
        return 0;
    double score = ScoreCandidate(length - 1);
    if (m_result == LcOaBasePath::ImplicitUnique) {
        // A good first candidate stays unique against a later one that is neither better nor good
        // itself; any other second candidate of the same length makes the result ambiguous.
        if (m_good && score <= m_best_score && (m_restricted || score <= m_good_threshold))
            return 0;
        m_result = LcOaBasePath::ImplicitAmbiguous;
    }
    if (score <= m_best_score)
        return 0;
    TakeCandidate(length);
    m_best_score = score;
    if (score > m_exact_threshold) {
        m_result = LcOaBasePath::ImplicitExact;
        return 1;
    }
    // A good route among poor ones settles the matter: scores of 0.6 and 0.5 are ambiguous, and a
    // third of 1.0 is then taken as unique.
    if (!m_good && !m_restricted && score > m_good_threshold)
        m_result = LcOaBasePath::ImplicitUnique;
    return m_result == LcOaBasePath::ImplicitExact;
}

// ---------------------------------------------------------------------------

LcOaImplicitPathMatcher::ImplicitMatch
LcOaImplicitPathMatcher::ReadPath(LcOaNode *root, LcUReadStream *stream, unsigned readFlags, int count,
                                  LcOaBasePath *out, std::int64_t *probes, LcOaImplicitChildNames *names,
                                  std::int64_t *compared)
{
    // Set first, so that the early returns below leave both counters at 0.
    if (probes)
        *probes = 0;
    if (compared)
        *compared = 0;
    out->Clear();
    if (count < 0 || count > LcOaBasePath::kMaxStoredNodes) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return LcOaBasePath::ImplicitNone;
    }
    // An empty path and a path of just the root are settled by the count; nothing more is read for
    // them.
    if (count == 0)
        return LcOaBasePath::ImplicitExact;
    if (count == 1) {
        out->Push(root);
        return LcOaBasePath::ImplicitExact;
    }
    // The matcher is set up and the data read even without a root, so that the stream still moves
    // past this path to whatever follows it.
    LcOaImplicitPathMatcher matcher(root ? root->GetFirstInstance() : nullptr, readFlags,
                                    stream->GetCurrentReadVersion(), count);
    // A path read alone searches with the lists kept for its thread, so
    // that paths read one by one list a group once between its changes.
    matcher.ShareChildNames(names ? names : LcOaImplicitChildNames::KeptForRead());
    matcher.ReadPathHeader(stream);
    // In a path stored alone the boxes come before the node records; ReadTree reads them after a
    // path's last record.
    matcher.ReadPathFeatures(stream);
    for (int i = 1; i < count && !stream->IsError(); ++i)
        matcher.ReadNodeRecord(stream);
    // A damaged path is not searched for: what was read of it could match
    // some shorter route and stand for the wrong item.
    if (!root || !root->GetFirstInstance() || stream->IsError())
        return LcOaBasePath::ImplicitNone;
    ImplicitMatch result = LcOaBasePath::ImplicitNone;
    // best lives in the local matcher, so it is copied to out before the matcher goes.
    const LcOaTempPath &best = matcher.FindBestPath(&result);
    *out = best;
    if (probes)
        *probes = matcher.GetLastProbes();
    if (compared)
        *compared = matcher.GetLastCompared();
    return result;
}
