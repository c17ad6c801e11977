// LcOaPartition: the root group of one loaded model, and what turns its
// scene graph into something that can be drawn and picked:
// - its run paths: one path link per instance of every node, fragment paths
//   (run paths) for geometry nodes, each node's instances chained in
//   depth-first order;
// - its fragments: one core shape per geometry result and instance, made by
//   executing every geometry node once when the partition is updated;
// - its runtime hierarchy: the traversal core's static hierarchy over the
//   fragments, split by triangle count, which rendering and picking walk;
// - compact fragments: fragments kept without a hierarchy (and the link tree
//   kept with them), so that an unchanged model is rebuilt without running
//   its geometry nodes again;
// - the model's lights, ambient colour, units, axes and file facts.
//
// Update brings all of this in line with the graph: a style-0 update
// rebuilds everything, a style-1 update only what changed. A transform,
// priority or override change reaches the fragments directly and is
// applied by the runtime root's Update.
//
// Run paths deeper than kMaxRunPathDepth links are refused, which also
// bounds every walk that climbs the links (notification, instance
// transforms).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/LcOaGroup.h"
#include "vector/LcLVec3f.h"

class LcOaCoreShape;
class LcOaFragment;
class LcOaFragPath;
class LcOaLight;
class LcOaPartitionPropsPageOut;
class LcOaPartitionPropsReadChunk;
class LcOaPartitionPropsWriteChunk;
class LcOaPartitionTraversable;
class LcOaSensor;
class LcOcPickTraversal;
class LcOcRenderTraversal;
class LcOcTraversable;
class LcLTransform3f;
class LcUPageOutProgress;
class LcUReadChunkStream;
class LcUWriteChunkStream;

class LcOaPartition : public LcOaGroup
{
public:
    // The deepest instance a partition unfolds, in links from the partition.
    static constexpr int kMaxRunPathDepth = 512;
    // The triangle count at which the runtime hierarchy splits a part, unless
    // the settings say otherwise.
    static constexpr int kDefaultSplitThreshold = 25;
    // Stored usage values are 0 to 2; the system makes usage 1.
    static constexpr int kMaxUsage = 2;

    enum UpdateStyle
    {
        eUPDATE_ALL = 0,
        eUPDATE_IF_NEEDED = 1,
        eUPDATE = 2
    };
    enum Compaction
    {
        eCOMPACT_TO_GEOMETRY = 0,
        eCOMPACT_FRAGMENTS = 1
    };
    // Progress of an update: geometry nodes handled so far; 0 cancels.
    typedef int (*Progress)(int handled, void *data);

    explicit LcOaPartition(int usage = 1);
    ~LcOaPartition() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The group's size, one pointer per light and every light, and (for
    // every type) the runtime hierarchy's nodes and shapes.
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const override;
    // Updates, then makes the partition's contents explicit in place.
    LcOaPartition *MakeExplicit();
    // Makes the contents explicit in place; the links of the run paths and
    // of the kept link tree then stand for the explicit copies of their
    // nodes, which take over the instance chains.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // Tells the sensors first, then notifies as a node does.
    void Notify(unsigned int flags) override;
    LcLBox3f CalcBoundingBox(int skipHidden) const override;

    int GetUsage() const { return m_usage; }

    // Run paths.
    // Builds the run paths afresh: 1 when built, 0 when some instance would
    // be deeper than kMaxRunPathDepth (no run paths then). With reuse, an
    // unchanged sub-partition that kept its links through a compaction has
    // them put back whole, and its compact fragments are added again as
    // they are, without running its geometry.
    int BuildRunPaths(int reuse = 0);
    // Deletes every link and empties every node's instance chain.
    void DropRunPaths();
    int HasRunPaths() const { return m_root_link != nullptr; }
    LcOaPathLink *GetRootLink() const { return m_root_link; }
    // Before group removes child: deletes the link subtree of child's first
    // link below every instance of group, with the fragments in it.
    void PreRemove(LcOaGroup *group, LcOaNode *child);
    // The fragment path of the instance given by the nodes from this
    // partition down to a geometry node; null when there is none.
    LcOaFragPath *GetFragPath(const std::vector<LcOaNode *> &nodes) const;

    // Updating. Returns 1 when done or not needed, 0 under the update lock,
    // when cancelled or when the graph cannot be unfolded.
    virtual int Update(int style = eUPDATE_IF_NEEDED, Progress progress = nullptr, void *data = nullptr);
    int IsUpdateNeeded() const;
    // The geometry nodes an update of style will handle, for progress: every
    // distinct geometry node below, but with eUPDATE_IF_NEEDED only in
    // subtrees whose node was just added or that carry an added child or a
    // geometry change.
    int GetNumGeometryToUpdate(int style) const;
    // Drops run paths, runtime hierarchy and compact fragments.
    void Invalidate();
    int IsUpdateLock() const { return m_update_lock; }
    void SetUpdateLock(int on) { m_update_lock = on; }
    int IsTraversalLock() const { return m_traversal_lock; }
    void SetTraversalLock(int on) { m_traversal_lock = on; }
    // The runtime hierarchy's split threshold (triangles), for all partitions.
    static int GetSplitThreshold() { return s_split_threshold; }
    static void SetSplitThreshold(int threshold) { s_split_threshold = threshold > 0 ? threshold : 1; }
    // Triangles per leaf the runtime hierarchy is split with: the setting,
    // but at least one ten-thousandth of the model, so that the leaves a
    // frame walks stay few on a large model. Models up to 250,000 triangles
    // use the default setting unchanged.
    static constexpr std::uint64_t kLeavesPerModel = 10000;
    static int EffectiveSplitThreshold(int setting, std::uint64_t triangles);

    // Drawing and picking through the traversal core.
    virtual void GLRender(LcOcRenderTraversal *traversal);
    virtual void Pick(LcOcPickTraversal *traversal);
    // Enables the lights that are on, in order, and sets the ambient colour.
    virtual void SetupLights();
    LcOcTraversable *GetTravRoot() const { return m_trav_root; }
    LcLBox3f GetBoundingBox() const;
    unsigned GetNumTris() const;

    // Compaction.
    void Compact(int kind, int value);
    // On a compacted partition whose children are model partitions: each
    // child partition takes its own kept links and compact fragments, so
    // that the next update adds back every unchanged one without reading
    // it. Stops at the first child that is no partition.
    void PushCompactFragsToChildren();
    // The graph reader meets a partition: an unchanged sub-partition just
    // added that kept its fragments hands them to the reader's writer with
    // the state above it; otherwise its children are read.
    void ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                           LcOaGraphAccumData *accum) override;
    int GetNumCompactFrags() const { return (int)m_compact_frags.size(); }
    LcOaFragment *GetCompactFrag(int index) const { return m_compact_frags[(size_t)index]; }
    int IsCompactFragsOnce() const { return m_compact_frags_once; }
    void SetCompactFragsOnce(int on) { m_compact_frags_once = on; }
    LcOaPathLink *GetKeptRootLink() const { return m_kept_root_link; }

    // Overrides and transforms.
    // which: 1 hide, 2 show, 3 both; 11 always updates instead.
    void SyncOverrides(int which);
    // Clears the transform-override flag of fragments whose transform proves
    // equal to the one their path gives.
    void CalcPreciseFragmentTransformOverrideFlags();
    int GetTransform(LcLTransform3f *out) const;
    // Gives this partition (a model partition inside root) a new transform:
    // the change from the present one reaches every fragment below, through
    // root's update when root has a hierarchy or pending changes, else
    // straight to root's compact fragments. Nothing happens when the change
    // is the identity.
    void UpdateTransform(const LcLTransform3f &transform, int reverses, LcOaPartition *root);
    const LcLTransform3f *GetOrigTransform() const { return m_orig_transform; }
    int GetOrigTransformReverses() const { return m_orig_transform_reverses; }
    void MakeNorthVectorOrthogonalToUp();

    // Lights (counted).
    void AddLight(LcOaLight *light);
    void RemoveLight(LcOaLight *light);
    void RemoveAllLights();
    int GetNumLights() const { return (int)m_lights.size(); }
    LcOaLight *GetLight(int index) const { return m_lights[(size_t)index]; }
    const LcLVec3f &GetGlobalAmbient() const { return m_global_ambient; }
    void SetGlobalAmbient(const LcLVec3f &colour) { m_global_ambient = colour; }

    // Model facts.
    const std::string &GetCreator() const { return m_creator; }
    void SetCreator(const std::string &creator) { m_creator = creator; }
    int GetFileVersion() const { return m_file_version; }
    void ResetFileVersion() { m_file_version = 0; }
    const std::u16string &GetFilename() const { return m_filename; }
    // Also the source file name while that is empty.
    void SetFilename(const std::u16string &name);
    const std::u16string &GetSourceFilename() const { return m_source_filename; }
    int GetLinearUnits() const { return m_linear_units; }
    void SetLinearUnits(int units) { m_linear_units = units; }
    int GetAngularUnits() const { return m_angular_units; }
    int HasMergedDuplicateGeometry() const { return m_merged_duplicate_geometry; }
    void SetMergedDuplicateGeometry(int on) { m_merged_duplicate_geometry = on; }

    // Merging duplicate geometry and materials (LcOaPartitionMerge.cpp).
    // Fragments whose geometry is equal come to share one geometry and
    // page; then equal materials of the graph become one attribute each
    // (unless the "Merge Materials" setting is off). Runs once per
    // partition: the merged flag is set when the merge completes, and is
    // left clear when progress cancels it or a geometry could not be read.
    // progress may be null. ahead, when given, is what
    // ExpectMergeDuplicateGeometry returned: the merge goes on from what
    // it told and learnt.
    class MergeReadAhead;
    void MergeDuplicateGeometry(class LcUProgress *progress, MergeReadAhead *ahead = nullptr);
    // Tells the page files now which stored forms a MergeDuplicateGeometry
    // call soon after would read, so that they decode them on other
    // threads while the caller does other work first, such as updating
    // the partition; the files expect them while the object returned
    // lives, which the caller keeps until the merge has run and hands to
    // it. A guide only: the merge finds and reads the same with it or
    // without it. Null when merges are off, the checksums are made afresh
    // or the partitions hold no fragment.
    class MergeReadAhead
    {
    public:
        virtual ~MergeReadAhead();
    };
    // The partitions' fragments are taken in the order given, each one's
    // run-path fragments before its compact ones, as the merge of a
    // partition holding them all would meet them once it is updated.
    static std::unique_ptr<MergeReadAhead>
    ExpectMergeDuplicateGeometry(const std::vector<const LcOaPartition *> &partitions);
    // Makes equal materials of the graph below one attribute each.
    void MergeMaterials();
    // When set, no partition merges (0 at start).
    static int IsDisableMergeDuplicateGeometry();
    static void SetDisableMergeDuplicateGeometry(int flag);
    // Stored materials in a total order (-1, 0, 1): class names, user names,
    // the four colours, shininess and transparency; a NaN equals only a NaN.
    // Materials that compare 0 are merged.
    static int CompareMaterials(const class LcOaExMaterial *a, const class LcOaExMaterial *b);

    int HasPreciseFragmentTransformOverrideFlags() const { return m_precise_override_flags; }
    void SetPreciseFragmentTransformOverrideFlags(int on) { m_precise_override_flags = on; }
    const LcLVec3f &GetUpVector() const { return m_up; }
    void SetUpVector(const LcLVec3f &up) { m_up = up; }
    const LcLVec3f &GetNorthVector() const { return m_north; }
    void SetNorthVector(const LcLVec3f &north) { m_north = north; }

    // The document record: in documents from version 28 the root partition
    // carries its graph, run paths, fragments and runtime hierarchy (unless
    // the document is paged, when the writer puts them in chunks of their
    // own), then the model's facts. Older layouts are refused on writing and
    // reading (stream error 16).
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // The three hierarchy streams.
    // props: the property chunk of a paged document, or null.
    void WriteLogicalHierarchy(LcUWriteStream *stream, LcOaPartitionPropsWriteChunk *props = nullptr) const;
    void ReadLogicalHierarchy(LcUReadStream *stream, LcOaPartitionPropsReadChunk *props = nullptr);
    void WriteFragments(LcUWriteStream *stream) const;
    void ReadFragments(LcUReadStream *stream);
    void WriteSpatialHierarchy(LcUWriteStream *stream) const;
    void ReadSpatialHierarchy(LcUReadStream *stream);
    // Every fragment below the partition in the order of its fragment
    // paths (the order a document writer numbers their geometry in); a
    // fragment shared by two paths comes once per path.
    void GetFragments(std::vector<LcOaFragment *> *out) const;

    // Paged properties. A document written with paging keeps the nodes'
    // property attributes in a chunk of sub-streams of about 64 KB; the
    // partition's property reader loads the sub-stream that holds a node
    // when one of its null entries is asked for. Nodes are taken in the
    // canonical order: depth-first over the run paths, each node at its
    // first instance only.
    LcOaPartitionPropsWriteChunk *CreatePropsWriteChunk(LcUWriteChunkStream *chunkStream);
    static LcOaPartitionPropsReadChunk *CreatePropsReadChunk(LcUReadChunkStream *chunkStream,
                                                             const char *name);
    void ResetPropsPostWrite(const LcOaPartitionPropsWriteChunk *writeChunk,
                             LcOaPartitionPropsReadChunk *readChunk, int allLoaded);
    int HasPropsReader() const { return m_props_reader != nullptr; }
    LcOaPartitionPropsReadChunk *IsPropsLoader() const { return m_props_reader; }
    int IsAllPropsLoaded() const;
    void LoadPropsFor(LcOaNode *node);
    void LoadAllProps();
    // Drops the property attributes of every loaded sub-stream; 0 when
    // progress asks to stop.
    int PageOutProps(LcUPageOutProgress *progress);
    int PageOutAllProps() { return PageOutProps(nullptr); }
    // Whether a node below holds a "Load Failed" placeholder made for a
    // property that could not be read. Such a partition is never written:
    // the placeholder would replace the property in the new document.
    int HasLoadFailedProps() const;
    // Canonical instances visited by property lookups, for checking that
    // reading every node's properties in order stays linear.
    std::uint64_t GetPropsWalkSteps() const { return m_props_walk_steps; }

    // The next canonical instance after link in depth-first pre-order below
    // root (null at the end); a null link gives the first.
    static LcOaPathLink *NextCanonical(const LcOaPathLink *root, const LcOaPathLink *link);

    // The sensors that target this partition (not counted).
    void AddOwner(LcOaSensor *sensor);
    void RemoveOwner(LcOaSensor *sensor);
    int GetNumOwners() const { return (int)m_owners.size(); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static void *Create(LcUReadStream *stream, int classId);
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

private:
    friend class LcOaPartitionPropsReadChunk;
    friend class LcOaPartitionPropsWriteChunk;

    // Props: the start node of every sub-stream, counting unloaded entries
    // and, with withLoaded, loaded property attributes too; 0 on a mismatch.
    int InitStartNodePerStreamVector(int withLoaded);
    // The first canonical instance of sub-stream index (null when unknown).
    LcOaPathLink *StartLinkOf(int index) const;
    // Records a placeholder made for an unreadable property.
    void AddLoadFailedProp(LcOaAttribute *placeholder);
    // Drops the placeholders no node holds any more (paged out), so that
    // repeated loads of a damaged sub-stream do not pile them up.
    void PruneLoadFailedProps();
    void DetachPropsReader();
    // Makes reader the property reader and registers the pager's way to
    // drop the properties it loads.
    void AttachPropsReader(LcOaPartitionPropsReadChunk *reader);
    // The last sub-stream before index that has a start node; -1 if none.
    int PropsStreamBefore(int index) const;
    // The sub-stream that link's node starts; -1 if none.
    int PropsStreamOfStart(const LcOaPathLink *link) const;
    // Before the link trees below tops go (a child removed below every
    // instance of its group): loads the sub-streams that hold canonical
    // nodes of those trees and pins them, so that no property lands in
    // another node, and moves start nodes that go to the next node that
    // stays. Every sub-stream when a node would move to another place.
    void KeepPropsOfRemovedLinks(const std::vector<LcOaPathLink *> &tops);
    // Posts an error and sets the stream's error when the partition holds
    // placeholders for unreadable properties; 1 then.
    int RefuseLoadFailedProps(LcUWriteStream *stream) const;
    void ReadChildren(LcUReadStream *stream);
    // Rebuilds the run paths as they were saved and numbers them.
    void ReadRunPaths(LcUReadStream *stream);
    // Documents before version 29: the run paths that review data names by
    // position, stored as node paths (the table gets null for a path that
    // names no run path).
    void ReadStoredRunPaths(LcUReadStream *stream, std::vector<class LcOaRunPath *> *table);
    // Int32 count and the node path of every fragment path, depth first.
    void WriteStoredRunPaths(LcUWriteStream *stream) const;
    // Documents before version 29: the compact fragments stored ahead of the
    // others, and whether the partition was compacted once.
    void ReadEarlyCompactFrags(LcUReadStream *stream);
    // Int32 count, then that many core shape records appended to the compact
    // fragments, a null record keeping its place so later numbers still fit;
    // the count, or -1 (and a parse error) for a negative one.
    int ReadCompactFragRecords(LcUReadStream *stream);

public:
    // The group and leaf classes of the runtime hierarchy of documents
    // before version 28 (read only), started with the early core shape
    // classes.
    static int InitialiseEarlyClasses();
    static int TerminateEarlyClasses();
    // A child of such a runtime hierarchy as the stream object of its
    // class (a core shape, leaf or group), or a null object.
    static void WriteEarlyChild(LcUWriteStream *stream, const class LcOcBaseTraversable *child);

private:
    // The record of documents before version 28, from version 3 on: the
    // group contents, the runtime hierarchy of group, leaf and core shape
    // objects, the compact fragments and the fields of those versions.
    void ReadContentsEarly(LcUReadStream *stream);
    void WriteContentsEarly(LcUWriteStream *stream) const;
    // The runtime hierarchy of those documents, or null; a shape at its
    // root is refused.
    LcOcTraversable *ReadEarlyHierarchy(LcUReadStream *stream);

    // Deletes link and its subtree, taking each link out of its node's
    // instance chain; fragment paths delete their shapes first.
    static void DeleteLinkTree(LcOaPathLink *link);
    // Deletes a link tree whose links are in no instance chain.
    static void DeleteUnchainedLinkTree(LcOaPathLink *link);
    // Empties every node's instance chain; with free, deletes the links.
    void InvalidateRunPaths(int free);
    void InvalidateRuntimeHierarchy();
    void DeleteCompactFrags();
    // Puts every link of a kept tree back into its node's instance chain.
    static void RechainLinkTree(LcOaPathLink *root);
    // Links node (below parent, at depth) and everything below it, chaining
    // each link with chain; kept link trees of sub-partitions are grafted
    // with reuse. Null when too deep (nothing is left behind then).
    // With skipPendingAdds, a child that a group marked as added (since the
    // run paths of a saved document were made) gets no link.
    LcOaPathLink *BuildLinkTree(LcOaPathLink *parent, LcOaNode *node, int depth, int reuse,
                                const std::function<void(LcOaPathLink *)> &chain, int skipPendingAdds = 0);
    // BuildRunPaths, optionally leaving out the children added since the
    // last update, as the run paths of a document were saved.
    int BuildRunPathsFiltered(int reuse, int skipPendingAdds);
    // The changes made below the kept links since the compaction (the
    // modified kinds of their nodes and render attributes), or
    // eMODIFY_CHILD_REMOVED when a link's node is no longer where the link
    // has it. Only node pointers of links below a checked node are read.
    unsigned KeptLinkChanges() const;
    // Whether the kept links can be grafted into a parent's run paths.
    int CanGraftKeptLinks() const;
    // After children were added to an updated partition: links for the new
    // subtrees only, in their places; 0 when one would be too deep.
    int BuildRunPathsIncremental();
    // Hands the compact fragments to writer as new shapes placed by outer;
    // the list is emptied when it was made to be used once.
    void AddCompactFragsTo(class LcOaGraphWriter *writer, const class LcOaGraphFragData &outer);
    // Gives fragment's geometry back to node as a geometry attribute (an
    // existing one holding it only gets executeOnce).
    static void StoreInNode(LcOaFragment *fragment, class LcOaExGeometry *node, int executeOnce);
    // Before a rebuild: the generated geometry of unchanged plain geometry
    // nodes goes back into them as execute-once attributes.
    void KeepGeneratedGeometry();
    // Clears the modified bytes of every node of the graph.
    void ClearModified();
    // Every fragment of every fragment path below this partition, in order.
    void CollectFragments(std::vector<LcOaFragment *> *out) const;

    int m_usage;
    LcOaPathLink *m_root_link = nullptr;
    LcOcTraversable *m_trav_root = nullptr;
    LcOaPartitionTraversable *m_anchor;
    std::vector<LcOaLight *> m_lights;
    LcLVec3f m_global_ambient = LcLVec3f(0, 0, 0);
    LcOaPathLink *m_kept_root_link = nullptr;
    std::vector<LcOaFragment *> m_compact_frags;
    int m_compact_frags_once = 0;
    // This partition's kept links were grafted into a parent's run paths
    // and its fragments await adding.
    int m_add_compact_frags = 0;
    // The hierarchy holds what a cancelled full build made: the next update
    // builds it again whole.
    int m_partial_build = 0;
    int m_updating = 0;
    int m_update_lock = 0;
    int m_traversal_lock = 0;
    std::string m_creator;
    int m_file_version = 72;
    std::u16string m_filename;
    int m_linear_units = 0;
    int m_angular_units = 1;
    int m_merged_duplicate_geometry = 0;
    int m_precise_override_flags = 1;
    LcLVec3f m_up = LcLVec3f(0, 0, 0);
    LcLVec3f m_north = LcLVec3f(0, 0, 0);
    std::u16string m_source_filename;
    int m_orig_transform_reverses = 0;
    LcLTransform3f *m_orig_transform = nullptr;
    std::vector<LcOaSensor *> m_owners;
    LcOaPartitionPropsReadChunk *m_props_reader = nullptr;
    // Registered with the pager while there is a property reader.
    LcOaPartitionPropsPageOut *m_props_page_out = nullptr;
    // The sub-stream last loaded for a lookup: the next lookup walks on
    // from it, so reading all nodes in order is linear.
    int m_props_cursor = 0;
    std::uint64_t m_props_walk_steps = 0;
    // Placeholders made for unreadable properties (one reference each).
    std::vector<LcOaAttribute *> m_load_failed;

    static int s_split_threshold;
};
