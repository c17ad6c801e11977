// LcOaGraphReader: one pass over a partition's node graph that turns it into
// core shapes for the graph writer. The walk accumulates along every path
// the attribute state in force (transform, material, semantic weight,
// overrides); every geometry node reached gets a fragment record with the
// shapes of its geometry, which the writer adds to a full build, inserts
// into an existing hierarchy or applies to the shapes that exist.
//
// A cancelled pass generates no more geometry: nodes visited afterwards get
// no shapes, and a geometry change it could not apply is left pending on
// its node for the next pass.
//
// Modes: 0 builds every shape; 2 (incremental) visits only subtrees whose
// nodes carry modified kinds and collects only those kinds, updating the
// shapes that exist (node mode 1) and building new ones only below added
// children.
//
// Node and attribute records are made once per pass and shared where their
// object is reached along several paths; at the end of the pass each goes
// back to its object (ProcessUpdate), which clears the object's modified
// flags. Geometry results and appearances are made once per pass and shared
// by every instance; the reader keeps them until it is destroyed.
//
// The walk keeps its own work list, so the depth of a document costs no
// stack; the records of the path being visited are all that is kept.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "graph/LcOaGraphFragData.h"

class LcOaCoreShape;
class LcOaExGeometry;
class LcOaGeometryImpl;
class LcOaGraphAccumData;
class LcOaGraphBaseData;
class LcOaGraphFragData;
class LcOaGraphNodeData;
class LcOaGraphWriter;
class LcOaNode;
class LcOaPathLink;
class LcOaRunPath;
class LcOaRunTransform;
class LcOaSceneBase;
class ZuglAppearance;

class LcOaGraphReader
{
public:
    enum Mode
    {
        eMODE_BUILD = 0,
        eMODE_UPDATE_SHAPES = 1,
        eMODE_INCREMENTAL = 2
    };
    // Every kind of change the reader collects (all but 0x10).
    static constexpr int kAllKinds = 239;
    // Geometry nodes handled so far and data; 0 cancels.
    typedef int (*Progress)(int count, void *data);

    LcOaGraphReader();
    // Releases the cached geometry results and appearances.
    ~LcOaGraphReader();
    LcOaGraphReader(const LcOaGraphReader &) = delete;
    LcOaGraphReader &operator=(const LcOaGraphReader &) = delete;

    void SetProgress(Progress progress, void *data)
    {
        m_progress = progress;
        m_progress_data = data;
    }
    // One pass from root; 1 when it ran to its end, 0 when cancelled.
    int Run(LcOaNode *root, int mode, LcOaGraphWriter *writer);

    // Asks for node to be visited below parent with the given changes, mask
    // and node mode; groups call it for each child from ApplyInstanceData.
    // The visit happens after the caller returns, children in call order.
    void VisitNode(LcOaNode *node, int modified, int mask, int mode, LcOaGraphAccumData *parent);
    // Fills record from the accumulated state at a geometry node; makes the
    // geometry's shapes when the changes include geometry. 1 when done.
    int MakeFragData(LcOaGraphAccumData *accum, LcOaGraphFragData *record);
    // A record for a shape a sub-partition kept (a compact fragment), to be
    // added again: its transform (without its geometry's offset, which the
    // writer applies), scale as weight, appearance, visibility and flag bits
    // become the record's state, every kind to be applied. The shape (with
    // copy, a new shape on the same geometry) goes into the record with only
    // its own flag bits.
    static void MakeFragDataFromShape(LcOaCoreShape *shape, LcOaGraphFragData *record, int copy);
    // Folds outer (the state above the sub-partition) into inner: weights
    // multiply, transforms compose (inner first), reverses combine, the
    // outer appearance is taken unless inner has its own, and the change
    // kinds and overrides join.
    static void CombineFragData(const LcOaGraphFragData &outer, LcOaGraphFragData *inner, int flag);
    // Called by a geometry node's ApplyInstanceData: hands the node's
    // fragment record at this instance to the writer.
    void WriteGeometry(LcOaExGeometry *node, LcOaGraphAccumData *accum);

    int GetMode() const { return m_mode; }
    int GetCollectionMask() const { return m_collection_mask; }
    int IsCancelled() const { return m_cancelled; }
    // Geometry nodes whose geometry was generated in the last pass.
    int GetNumGeometry() const { return m_geometry_count; }
    LcOaGraphWriter *GetWriter() const { return m_writer; }

private:
    struct Visit
    {
        LcOaNode *m_node;
        int m_modified;
        int m_mask;
        int m_mode;
        LcOaGraphAccumData *m_parent;
    };

    void Begin(LcOaNode *root, int mode, LcOaGraphWriter *writer);
    void End();
    void AskProgress();
    // The first pending visit taken from the work list.
    void DoVisit(const Visit &visit);
    // The link of node's instance below the entry at the top of m_path.
    LcOaPathLink *ChildLink(LcOaNode *node);
    // The run path of the instance accum describes (null without one).
    LcOaRunPath *CurrentRunPath(const LcOaGraphAccumData *accum) const;
    // The shared record of object, or null.
    LcOaGraphBaseData *FindRecord(LcOaSceneBase *object) const;
    // Enters record for object, taking a reference on the object.
    void EnterRecord(LcOaSceneBase *object, LcOaGraphBaseData *record);
    void FillNodeRecord(LcOaNode *node, LcOaGraphNodeData *record);
    // The geometry results of node for this pass (null when cancelled);
    // fresh is set when they were generated just now.
    LcOaGeometryImpl *GeometryOf(LcOaExGeometry *node, std::unique_ptr<LcOaGeometryImpl> *temporary,
                                 int *fresh);
    void MakeShapes(LcOaGraphAccumData *accum, LcOaGraphFragData *record);
    // The run transform of accum's accumulated transform for a record whose
    // shapes all have their geometry's own offset (so that it only places
    // them and goes into none): made once per parent path entry and shared
    // by the geometry instances below it that add no transform of their
    // own. Null when it cannot be shared; *identity when the transform is
    // the identity.
    LcOaRunTransform *SharedRunTransform(const LcOaGraphAccumData *accum, int *identity);
    // An accumulated record for a visit, reusing one a finished visit left.
    std::unique_ptr<LcOaGraphAccumData> TakeAccum(LcOaGraphAccumData *parent, LcOaNode *node, int modified,
                                                  int mask, int mode);
    // Drops the last path entry, keeping its record for reuse.
    void PopPath();
    void ClearPath();
    ZuglAppearance *FindAppearance(LcOaGraphAccumData *accum, int changedMask);

    // A direct-mapped cache in front of a table keyed by object: every
    // instance of a shared node looks its record and results up, so the
    // last one met at each slot is answered without the table.
    template <typename Key, typename Value>
    struct Slots
    {
        static constexpr size_t kSize = 1024;
        struct Slot
        {
            Key m_key = nullptr;
            Value m_value = nullptr;
        };
        std::vector<Slot> m_slots;
        static size_t Index(Key key)
        {
            const size_t bits = reinterpret_cast<size_t>(key);
            return ((bits >> 4) ^ (bits >> 14)) & (kSize - 1);
        }
        // The slot for key; its value is valid only when its key is key.
        Slot &At(Key key)
        {
            if (m_slots.empty())
                m_slots.resize(kSize);
            return m_slots[Index(key)];
        }
        void Clear() { m_slots.clear(); }
    };

    // Geometry results of shared geometry nodes, by node.
    std::unordered_map<const LcOaNode *, std::unique_ptr<LcOaGeometryImpl>> m_geometry_cache;
    Slots<const LcOaNode *, LcOaGeometryImpl *> m_geometry_slots;
    // Appearances by material attribute (null: no material); one reference
    // each.
    std::unordered_map<const LcOaSceneBase *, ZuglAppearance *> m_appearance_cache;
    // The pass's shared records by object, in the order they were made.
    std::unordered_map<const LcOaSceneBase *, LcOaGraphBaseData *> m_records;
    mutable Slots<const LcOaSceneBase *, LcOaGraphBaseData *> m_record_slots;
    std::vector<LcOaGraphBaseData *> m_record_order;
    // Geometry nodes whose new geometry a cancelled pass did not generate:
    // their shapes are left alone and the change stays pending.
    std::vector<LcOaExGeometry *> m_left_pending;
    std::unordered_set<const LcOaExGeometry *> m_left_pending_set;

    // Pending visits (last is next) and the visits a node asked for while
    // it applied itself.
    std::vector<Visit> m_work;
    std::vector<Visit> m_asked;
    // The accumulated records from the root to the node being visited, each
    // with the path link of its instance (null without run paths) and the
    // child link found last below it: children are visited in the order of
    // their links, so each is found from there in a step or two.
    struct PathEntry
    {
        std::unique_ptr<LcOaGraphAccumData> m_accum;
        LcOaPathLink *m_link;
        LcOaPathLink *m_cursor;
        // The run transform of m_accum's transform shared by its geometry
        // children (one reference), once m_has_run_transform is set.
        LcOaRunTransform *m_run_transform = nullptr;
        int m_has_run_transform = 0;
    };
    std::vector<PathEntry> m_path;
    // Records of finished visits, reused by the next ones.
    std::vector<std::unique_ptr<LcOaGraphAccumData>> m_spare_accums;
    // The geometry node whose instance WriteGeometry is writing.
    LcOaExGeometry *m_writing = nullptr;
    // The record a build hands the writer for each instance.
    LcOaGraphFragData m_build_record;

    LcOaGraphWriter *m_writer = nullptr;
    int m_mode = 0;
    int m_collection_mask = kAllKinds;
    int m_geometry_count = 0;
    int m_cancelled = 0;
    Progress m_progress = nullptr;
    void *m_progress_data = nullptr;
};
