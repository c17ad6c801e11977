// LcOaNode: the base of every node of a model's scene graph, a directed
// acyclic graph of counted nodes whose root is a partition. A node carries a
// word of state flags and an ordered list of attributes (transform,
// material, names and the rest); the partition unfolds the graph into path
// links, one per instance, chained from the node's first instance.
//
// Changes travel by notification: a change of structure or geometry climbs
// through the parents to the partition (a kind already pending stops the
// climb), while a change of transform, priority or overrides goes straight
// to the fragments of every instance, so no partition update is needed.
//
// Flags word: bits 0-7 the node's own modified kinds, 8-15 the kinds
// modified at or below it, 16-23 the override byte, then the group,
// geometry, partition, dynamic, insert, direct and composite bits.
#pragma once

#include <vector>

#include "box/LcLBox3f.h"
#include "object/LcOaSceneBase.h"
#include "path/LcOaPathLink.h"

class LcOaAttribute;
class LcOaFragPath;
class LcOaGraphAccumData;
class LcOaGraphNodeData;
class LcOaGraphReader;

class LcOaNode : public LcOaSceneBase
{
public:
    enum FlagBits : unsigned
    {
        eLOCAL_MODIFIED_MASK = 0xFFu,
        eMODIFIED_SHIFT = 8,
        eOVERRIDES_SHIFT = 16,
        eGROUP = 1u << 24,
        eGEOMETRY = 1u << 25,
        ePARTITION = 1u << 26,
        eDYNAMIC = 1u << 27,
        eINSERT = 1u << 28,
        eDIRECT = 1u << 29,
        eCOMPOSITE = 1u << 30
    };

    // Bits of the override byte.
    enum OverrideFlags : unsigned
    {
        eOVERRIDE_HIDE = 1,
        eOVERRIDE_SHOW = 2,
        eOVERRIDE_MATERIAL = 8
    };

    // Structure changes, beside LcOaSceneBase::ModifyFlags.
    enum StructureFlags : unsigned
    {
        eMODIFY_CHILD_ADDED = 0x04,
        eMODIFY_CHILD_REMOVED = 0x08,
        eMODIFY_CHILD_REPLACED = 0x0C
    };

    // A count read from a damaged document reserves no more than this.
    static constexpr int kMaxReserveAttributes = 100000;

    LcOaNode();
    ~LcOaNode() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // One pointer per attribute entry, and every attribute (loaded first).
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    void Notify(unsigned int flags) override;
    // Clears the local-modified and modified bytes.
    void ProcessUpdate(LcOaGraphBaseData *data) override;
    // The node's own box in its own coordinates; empty for a plain node.
    virtual LcLBox3f CalcBoundingBox(int skipHidden) const;

    // A new, empty record of this node for a pass of the graph reader, which
    // owns it.
    virtual LcOaGraphNodeData *MakeInstanceData() const;
    // Folds the node into the state along the path: its own modified kinds,
    // every collected attribute (as a change when the mask asks for its kind,
    // else with the attribute's own modified kinds) and its overrides.
    virtual void ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                                   LcOaGraphAccumData *accum);

    // Empty when skipHidden is set and the node is hidden by override;
    // otherwise CalcBoundingBox, brought into the parent's coordinates by the
    // node's transform attribute when applyTransform is set.
    LcLBox3f BoundingBox(int skipHidden, int applyTransform) const;

    unsigned GetFlags() const { return m_flags; }
    unsigned GetLocalModified() const { return m_flags & eLOCAL_MODIFIED_MASK; }
    void SetLocalModifiedInternal(unsigned bits)
    {
        m_flags = (m_flags & ~unsigned(eLOCAL_MODIFIED_MASK)) | (bits & eLOCAL_MODIFIED_MASK);
    }
    void MarkLocalModified(unsigned bits) { m_flags |= bits & eLOCAL_MODIFIED_MASK; }
    unsigned GetModified() const { return (m_flags >> eMODIFIED_SHIFT) & 0xFFu; }
    void SetModifiedInternal(unsigned bits)
    {
        m_flags = (m_flags & ~(0xFFu << eMODIFIED_SHIFT)) | ((bits & 0xFFu) << eMODIFIED_SHIFT);
    }
    unsigned GetOverrides() const { return (m_flags >> eOVERRIDES_SHIFT) & 0xFFu; }
    // Sets the override byte, marks and notifies an overrides change (and a
    // material change when the material override is set).
    void SetOverrides(unsigned value);
    // Sets or clears one override bit; notifies only when the byte changes.
    void SetOverrideFlag(int on, unsigned flag);
    void SetOverrideHide(int on) { SetOverrideFlag(on, eOVERRIDE_HIDE); }
    void SetOverrideShow(int on) { SetOverrideFlag(on, eOVERRIDE_SHOW); }
    void SetOverrideMaterial(int on) { SetOverrideFlag(on, eOVERRIDE_MATERIAL); }
    int IsOverrideHide() const { return (GetOverrides() & eOVERRIDE_HIDE) != 0; }
    int IsOverrideShow() const { return (GetOverrides() & eOVERRIDE_SHOW) != 0; }
    int IsOverrideMaterial() const { return (GetOverrides() & eOVERRIDE_MATERIAL) != 0; }

    int IsGroup() const { return (m_flags & eGROUP) != 0; }
    int IsGeometry() const { return (m_flags & eGEOMETRY) != 0; }
    int IsPartition() const { return (m_flags & ePARTITION) != 0; }
    int IsDynamic() const { return (m_flags & eDYNAMIC) != 0; }
    void SetDynamic(int on) { SetBit(eDYNAMIC, on); }
    int IsInsert() const { return (m_flags & eINSERT) != 0; }
    void SetInsert(int on) { SetBit(eINSERT, on); }
    int IsDirect() const { return (m_flags & eDIRECT) != 0; }
    void SetDirect(int on) { SetBit(eDIRECT, on); }
    int IsComposite() const { return (m_flags & eCOMPOSITE) != 0; }
    void SetComposite(int on) { SetBit(eCOMPOSITE, on); }

    // Attributes, in list order. A null entry is a paged property that is
    // not loaded.
    int GetNumAttributes() const { return (int)m_attributes.size(); }
    LcOaAttribute *GetAttribute(int index) const;
    int IsUnloadedAttributeInternal(int index) const { return m_attributes[(size_t)index] == nullptr; }
    // Puts an attribute (or null) in an entry without notifying.
    void SetLoadedAttributeInternal(int index, LcOaAttribute *attribute);
    // The first attribute of the type or a subtype; null if none.
    LcOaAttribute *FindAttribute(int type) const;
    // The first attribute whose class name is name; null if none.
    LcOaAttribute *FindAttribute(const char *name) const;
    int FindAttributeIndex(const LcOaAttribute *attribute) const;
    void AddAttribute(LcOaAttribute *attribute);
    void InsertAttribute(int index, LcOaAttribute *attribute);
    void RemoveAttributeIndex(int index);
    void RemoveAttribute(LcOaAttribute *attribute);
    // Removes the last attribute of the type (or a subtype): one only.
    void RemoveAttributeOfType(int type);
    void ReplaceAttributeIndex(int index, LcOaAttribute *attribute);
    void ReplaceAttribute(LcOaAttribute *oldAttribute, LcOaAttribute *newAttribute);

    // Makes the attributes explicit into target: in place when target is
    // this node, else appended to target, which also takes this node's flags
    // and first instance. Groups add their children the same way.
    virtual void MakeContentsExplicit(LcOaExplicitDict *dict, LcOaNode *target);

    // Calls Notify(flags) on the node of the parent link of every instance.
    void NotifyParents(unsigned flags);

    LcOaPathLink *GetFirstInstance() const { return m_first_instance; }
    LcOaPathLink *&FirstInstanceInternal() { return m_first_instance; }

    // Every fragment path below every instance of a node.
    class ImplicitFragPathIt
    {
    public:
        // The end value.
        ImplicitFragPathIt() = default;
        // At the first fragment path below any instance from instance on.
        explicit ImplicitFragPathIt(LcOaPathLink *instance);
        void Next();
        ImplicitFragPathIt &operator++()
        {
            Next();
            return *this;
        }
        ImplicitFragPathIt operator++(int)
        {
            ImplicitFragPathIt old(*this);
            Next();
            return old;
        }
        void Init(const ImplicitFragPathIt &other) { *this = other; }
        int Equal(const ImplicitFragPathIt &other) const { return m_frag.Equal(other.m_frag); }
        bool operator==(const ImplicitFragPathIt &other) const { return Equal(other) != 0; }
        bool operator!=(const ImplicitFragPathIt &other) const { return !Equal(other); }
        void Invalidate()
        {
            m_instance = nullptr;
            m_frag.Invalidate();
        }
        int IsValid() const { return m_frag.IsValid(); }
        LcOaFragPath *Current() const { return m_frag.Current(); }
        LcOaFragPath &operator*() const { return *m_frag.Current(); }
        LcOaFragPath *operator->() const { return m_frag.Current(); }
        operator LcOaFragPath *() const { return m_frag.Current(); }

    private:
        // From m_instance on, the first instance that has a fragment path.
        void SkipEmptyInstances();

        LcOaPathLink *m_instance = nullptr;
        LcOaPathLink::ImplicitFragPathIt m_frag;
    };
    ImplicitFragPathIt GetImplicitFragPathBegin() const { return ImplicitFragPathIt(m_first_instance); }
    ImplicitFragPathIt GetImplicitFragPathEnd() const { return ImplicitFragPathIt(); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    void MakeGroup() { m_flags |= eGROUP; }
    void MakeGeometry() { m_flags |= eGEOMETRY; }
    void MakePartition() { m_flags |= ePARTITION; }
    // A box in this node's coordinates brought into its parent's by the
    // node's transform attribute (unchanged without one).
    LcLBox3f ApplyOwnTransform(const LcLBox3f &box) const;

private:
    void SetBit(unsigned bit, int on) { m_flags = (on & 1) ? (m_flags | bit) : (m_flags & ~bit); }
    // Leaves or joins the owners of a dynamic render attribute; its modify
    // flag, or 0 when it keeps no owners.
    unsigned LeaveOwners(LcOaAttribute *attribute);
    unsigned JoinOwners(LcOaAttribute *attribute);
    // Marks the change locally and notifies it; nothing for 0.
    void MarkAndNotify(unsigned flag);
    // Loads the paged properties of this node when its partition can.
    void LoadPagedAttributes() const;

    unsigned m_flags = 0;
    std::vector<LcOaAttribute *> m_attributes;
    LcOaPathLink *m_first_instance = nullptr;
};
