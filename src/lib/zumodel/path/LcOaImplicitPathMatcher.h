// LcOaImplicitPathMatcher: finds a stored implicit path again in the scene
// loaded now. A document stores each node of a path by its features (the
// position among its siblings, class, names, boxes); the model may have
// changed since (items inserted, renamed, moved), so reading is a search for
// the route whose nodes look most like the stored ones, with a verdict on how
// sure it is.
//
// The search goes down the node tree level by level. Each level tries the
// children in an order predicted from the stored child index and from the
// shifts learned on earlier levels and earlier stored paths, so an unchanged
// model is matched in one probe per level. Complete candidates are scored by
// how well their boxes overlap the stored box; the first exact one ends the
// search. The search keeps its levels in an explicit list (no recursion per
// level) and stops after a budget of probes, because many alike siblings with
// boxes that never agree would otherwise make it exponential.
//
// Before the feature search, when the search starts at a partition, a
// geometric search runs over the partition's shapes: the stored tail's
// geometry checksums and the stored path box pick out the geometry link an
// item moved to, even when its route no longer agrees; the feature search
// is then tried along that geometry's route only, and when it fails the item
// is still found, by its geometry alone.
//
// One matcher serves one read: a single path, or a whole tree of stored
// paths fed one after another, in which case records above the current depth
// and their learned shifts carry over. Past the predicted and stored
// positions, a level steps over the children whose user names cannot agree
// (LcOaImplicitChildNames) and compares only the rest; the order and the
// probe budget still count every child stepped over, so the answer is the one
// the plain comparison of every child gives. Single paths read together share
// one list of names; single paths read alone share the lists kept for their
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

#include "box/LcLBox3f.h"
#include "path/LcOaImplicitChildNames.h"
#include "node/LcOcVisitor.h"
#include "path/LcOaTempPath.h"
#include "string/LcUWideStringBuffer.h"
#include "transform/LcLTransform3f.h"

class LcOaNode;
class LcOaPathLink;
class LcOcTraversable;
class LcUReadStream;

class LcOaImplicitPathMatcher : public LcOcVisitor
{
public:
    using ImplicitMatch = LcOaBasePath::ImplicitMatch;

    // Probes one stored path may cost before the search gives up and keeps
    // the best candidate found so far.
    static constexpr std::int64_t kDefaultProbeBudget = 1 << 20;
    // The deepest stored node a tree form may hold, as deep as a single path.
    static constexpr int kMaxTreeDepth = LcOaBasePath::kMaxStoredNodes;
    // Whether a complete route stored without boxes or checksums, which
    // scores 1 plus the bonus for a tail without checksums, passes as exact
    // at the present resolution; readers that resolve such routes directly
    // give the search's answer only then.
    static bool UnboxedRouteIsExact();

    LcOaImplicitPathMatcher(const LcOaPathLink *rootLink, unsigned readFlags, int version, int reserve);
    // It points into itself (its own list of child names): never copied.
    LcOaImplicitPathMatcher(const LcOaImplicitPathMatcher &) = delete;
    LcOaImplicitPathMatcher &operator=(const LcOaImplicitPathMatcher &) = delete;

    // The path flags, then record 0 for the root.
    void ReadPathHeader(LcUReadStream *stream);
    // The path box and tail box, as the path flags say.
    void ReadPathFeatures(LcUReadStream *stream);
    // Reads the next node record after the records in use.
    void ReadNodeRecord(LcUReadStream *stream) { ReadNodeRecordAt(stream, (int)m_record_count); }
    // Reads a node record into slot depth (1 or more, at most the records in
    // use); deeper records are dropped, shallower ones and their learned
    // shifts stay.
    void ReadNodeRecordAt(LcUReadStream *stream, int depth);
    int GetRecordCount() const { return (int)m_record_count; }
    int GetRecordId(int depth) const { return m_records[(size_t)depth].m_id; }
    // The geometry checksums a record read.
    const std::vector<unsigned> &GetRecordChecksums(int depth) const
    {
        return m_records[(size_t)depth].m_checksums;
    }

    // Searches for the records in use; the best path (empty when nothing was
    // found) and the verdict.
    const LcOaTempPath &FindBestPath(ImplicitMatch *result);

    // The tree form of many stored paths after its kind and path flags:
    // Int32 depth codes until 0 (+d an inner node, -d a leaf, each followed
    // by its node record at depth d, a leaf then by its path features). Each
    // leaf is searched for and handed to found with its depth, the best path
    // and the verdict. A depth more than one below the records in use sets
    // the stream's parse error; 0 then, and on any stream error, else 1.
    using FoundFunction = std::function<void(int depth, const LcOaTempPath &best, ImplicitMatch result)>;
    int ReadTree(LcUReadStream *stream, const FoundFunction &found);

    double GetBestScore() const { return m_best_score; }
    // The id of the record that the node at position k of the last best
    // path stands for (position 0 is the root, which has no record): the
    // leaf's record for the tail of a geometric match, and one record on
    // when a merged partition skipped the wrapping group; -1 when none.
    int GetRecordIdOfPosition(int k) const;

    // The geometric search, on by default; a reader that wants the feature
    // search's answer alone turns it off.
    void SetGeometricSearch(int on) { m_geometric_enabled = on; }
    int IsGeometricSearch() const { return m_geometric_enabled; }

    void SetProbeBudget(std::int64_t budget) { m_probe_budget = budget; }
    // Children tried in the last search, and in all searches of this matcher:
    // the positions of the levels' orders passed, whether compared or
    // stepped over by their names; the budget counts these.
    std::int64_t GetLastProbes() const { return m_last_probes; }
    std::int64_t GetTotalProbes() const { return m_total_probes; }
    // Children whose features were compared, in the last search and in all.
    std::int64_t GetLastCompared() const { return m_last_compared; }
    std::int64_t GetTotalCompared() const { return m_total_compared; }
    int WasBudgetExhausted() const { return m_exhausted; }

    // The list of children by name that this matcher uses, shared with other
    // matchers of the same read (none: its own). It must outlive the
    // matcher's searches.
    void ShareChildNames(LcOaImplicitChildNames *names) { m_names = names ? names : &m_own_names; }
    // Stepping over children by their names, on by default; off, every
    // child of the order is compared.
    void SetChildNameFilter(int on) { m_name_filter = on; }

    // The shared reader of a single path after its count: fills out and
    // gives the verdict; the probes spent through probes when given.
    // Paths of one read given the same names share the groups listed by
    // one another; without names, the lists kept for the thread serve
    // (LcOaImplicitChildNames::KeptForRead). The children compared through
    // compared when given.
    static ImplicitMatch ReadPath(LcOaNode *root, LcUReadStream *stream, unsigned readFlags, int count,
                                  LcOaBasePath *out, std::int64_t *probes,
                                  LcOaImplicitChildNames *names = nullptr, std::int64_t *compared = nullptr);

    // Groups with fewer children are compared child by child: listing them
    // would cost as much as comparing.
    static constexpr int kListedChildren = 16;
    // Offered children up to which their positions in a learned order are
    // worked out without building it.
    static constexpr size_t kOfferedByHistory = 8;
    // Found indices beyond a group's children counted one by one, at most.
    static constexpr size_t kOutOfRangeCounted = 64;

    // How much of two boxes agree: the smaller sum of extents over the sum
    // of extents of their union; 1 for equal point boxes.
    static double BoxOverlap(const LcLBox3f &a, const LcLBox3f &b);

    // The geometric search's visit: subtrees whose box misses the stored
    // box are pruned; each fragment is the geometric test.
    Action BeginVisit(LcOcTraversable *node) override;
    void VisitShape(LcOcShape *shape) override;

private:
    // A set of small non-negative integers that counts its members below a
    // bound in logarithmic time (a binary indexed tree over membership).
    struct IndexSet
    {
        void Set(size_t index, int in);
        long long Below(long long end) const;

    private:
        void Add(size_t index, int change);
        std::vector<unsigned char> m_in;
        std::vector<int> m_tree;
    };

    struct Record
    {
        unsigned m_flags = 0;
        int m_child_index = 0;
        int m_class_entry = 0;
        LcUWideStringBuffer m_class_user_name;
        LcUWideStringBuffer m_user_name;
        std::uint64_t m_stable_id = 0;
        LcUWideStringBuffer m_name_attribute;
        std::vector<unsigned> m_checksums;
        int m_id = 0;
        int m_chosen_index = 0;
        int m_best_index = 0;
        // Pairs (stored child index, found child index) learned for the
        // children of this record's node.
        std::vector<std::pair<int, int>> m_history;
        // The history indexed: each stored index's pair, by stored index;
        // the pairs that found each child index, by their place in the
        // history; the child indices any pair found, and the places that are
        // the first to find their child index.
        std::map<int, size_t> m_history_at;
        std::vector<std::vector<int>> m_found_at;
        IndexSet m_found_any;
        IndexSet m_first_found;
        // The order of the level this record is searched at: the indices
        // placed so far, and whether every index has been placed.
        std::vector<int> m_order;
        // (position in the order, child index) of the children offered by
        // name, by position, for an order that is not built.
        std::vector<std::pair<int, int>> m_offered;
        // The nodes at this level of the routes the geometric search found.
        std::vector<const LcOaNode *> m_geometry_nodes;
    };

    // One level of the search in progress.
    struct Level
    {
        int m_level;
        const LcOaNode *m_group;
        int m_next;
        int m_complete;
        // Once the order is complete: whether children are stepped over by
        // name, and the children the names offer.
        int m_filtered;
        const LcOaImplicitChildNames::Entry *m_offered_first;
        const LcOaImplicitChildNames::Entry *m_offered_last;
        // When the record above has learned nothing, the order is known
        // without being built: the offered children are taken by their
        // positions in it, the next position of the order, and n.
        int m_sparse;
        size_t m_cursor;
        int m_position;
        int m_count;
    };

    // Starts a level: 1 with a new entry in the level list, or 0 with the
    // level's answer in *answer.
    int EnterLevel(int level, int *answer);
    // The next child index of the level, or -1.
    int NextIndex(Level *level);
    void BuildOrder(Record *record, int count);
    // The children offered by name placed by their positions in the order
    // BuildOrder gives when the record above has no history; the next one.
    void PlaceOffered(Level *level, Record *record);
    // The same once the record above has learned shifts, worked out from
    // the record's indexed history: 0 when too many children are offered or
    // too many found indices lie out of range, the order then being built.
    int PlaceOfferedByHistory(Level *level, Record *record);
    int NextOffered(Level *level);
    // Whether child index of the level's group agrees with the level's
    // record (the child and its features; not its position or geometry).
    int TryChild(const Level &level, int index, LcOaNode **child);
    int SearchLevel(int start);
    int ConsiderCandidate(int length);
    double ScoreCandidate(int last) const;
    void TakeCandidate(int length);
    void LearnIndices();
    // Keeps parent's indexed history up to date when the pair at place at
    // of its history, which found from (-1: a new pair), now finds to.
    static void IndexFound(Record *parent, size_t at, int from, int to);
    // The level the search starts at: 2 for a path stored through a group
    // that wrapped a partition, read into a merged partition; else 1.
    int StartLevel();
    // Runs the feature search from the start level with the candidate path
    // at the root.
    void RunSearch(int start);
    // The geometric stage; 1 when it ran.
    int GeometricStage(int start);

    const LcOaPathLink *m_root_link;
    unsigned m_read_flags;
    int m_partial;
    int m_version;
    // Runs the geometric search: the head partition's traversal root.
    LcOcTraversable *m_traverser = nullptr;
    int m_ancestor_depth = 0;
    // Maps stored boxes into the partition's space.
    LcLTransform3f m_ancestor_transform;
    LcLBox3f m_query_box;
    int m_geometric_enabled = 1;
    // The search's start level less one: 1 when a merged partition lets
    // the route skip record 1.
    int m_level_offset = 0;
    // The geometry link the geometric search found.
    const LcOaPathLink *m_geometry_link = nullptr;
    // Geometry links with several fragments already examined in this
    // geometric search, and geometry links already given to an earlier
    // stored path of this read.
    std::unordered_set<const LcOaPathLink *> m_examined_links;
    std::unordered_set<const LcOaPathLink *> m_used_links;
    std::vector<unsigned> m_checksums;
    LcOaTempPath m_geometry_path;
    std::vector<Record> m_records;
    size_t m_record_count = 0;
    unsigned m_path_flags = 0;
    LcLBox3f m_stored_path_box;
    LcLBox3f m_stored_tail_box;
    LcOaTempPath m_candidate;
    LcOaTempPath m_best;
    double m_best_score = 0.0;
    ImplicitMatch m_result = LcOaBasePath::ImplicitNone;
    int m_good = 0;
    int m_best_length = 0;
    int m_restricted = 0;
    int m_next_record_id = 1;
    std::vector<unsigned char> m_marks;
    // The front of a learned order, placed without building it.
    std::vector<int> m_front;
    std::vector<Level> m_levels;
    std::int64_t m_probe_budget = kDefaultProbeBudget;
    std::int64_t m_last_probes = 0;
    std::int64_t m_total_probes = 0;
    int m_exhausted = 0;
    std::int64_t m_last_compared = 0;
    std::int64_t m_total_compared = 0;
    LcOaImplicitChildNames m_own_names;
    LcOaImplicitChildNames *m_names = &m_own_names;
    int m_name_filter = 1;
    double m_exact_threshold;
    double m_good_threshold;
};
