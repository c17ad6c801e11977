// LcOaAttribute: the common base of the values that scene nodes carry
// (transform, material, names and the rest). One attribute may be held by
// any number of nodes. It adds a flags word to the scene object: the local
// modified flags (bits 0-15), eight bits a subclass may use (16-23), the
// render bit (24) and the internal mark (25).
#pragma once

#include "object/LcOaSceneBase.h"

class LcOaGraphAttribData;
class LcOaGraphAccumAttribData;
class LcOaPropertyVector;
class LcOaNameDict;

class LcOaAttribute : public LcOaSceneBase
{
public:
    enum FlagBits : unsigned
    {
        eLOCAL_MODIFIED_MASK = 0xFFFFu,
        eCHILD_FLAGS_SHIFT = 16,
        eRENDER = 1u << 24,
        eINTERNAL = 1u << 25
    };

    // Passed through GetProperties from the caller: bit value 2 asks for the
    // attachment points of hyperlinks; the other classes ignore it.
    enum WhichProps
    {
        ePROPS_DEFAULT = 0,
        ePROPS_ATTACHMENTS = 2,
        ePROPS_PUBLISH = 12
    };

    ~LcOaAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Scene-base contents, then the flags as one bit field.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // Clears the local modified flags.
    void ProcessUpdate(LcOaGraphBaseData *data) override;
    // An attribute without an explicit form of its own is already explicit.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    // Appends what users see of the attribute; the base has nothing and
    // leaves the vector unchanged.
    virtual void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const;
    // A new record of this attribute's contribution to a path; the graph
    // reader owns it.
    virtual LcOaGraphAttribData *MakeInstanceData() const;
    // Folds the record into the state along the path; the base adds nothing.
    virtual void ApplyInstanceData(const LcOaGraphAttribData *data, LcOaGraphAccumAttribData *accum) const;

    // The change kind (LcOaSceneBase::ModifyFlags) that this attribute's
    // changes raise on the nodes that hold it.
    virtual unsigned GetModifyFlag() const = 0;

    int IsRenderAttribute() const { return (m_flags & eRENDER) != 0; }
    // A render attribute that keeps the list of its owner nodes.
    virtual int IsDynamicRenderAttribute() const { return 0; }
    // Only dynamic render attributes keep owners; the base keeps none.
    virtual void AddOwner(LcOaSceneBase *) {}
    virtual void RemoveOwner(LcOaSceneBase *) {}
    int IsInternal() const { return (m_flags & eINTERNAL) != 0; }
    void SetInternal(int flag)
    {
        m_flags = (flag & 1) ? (m_flags | eINTERNAL) : (m_flags & ~unsigned(eINTERNAL));
    }
    unsigned GetFlags() const { return m_flags; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaAttribute() = default;
    // The name of a property with a fixed key: the dictionary's entry for it,
    // or without a dictionary a new name (count 0) made from the key.
    static LcOaName *PropertyName(LcOaNameDict *names, const char *key);
    // The scene-base part (user name, interned class name), then the whole
    // flags word, copied into an explicit copy.
    void MakeContentsExplicit(LcOaExplicitDict *dict, LcOaAttribute *target) const;
    unsigned char GetChildFlags() const { return (unsigned char)(m_flags >> eCHILD_FLAGS_SHIFT); }
    void SetChildFlags(unsigned char flags)
    {
        m_flags = (m_flags & ~(0xFFu << eCHILD_FLAGS_SHIFT)) | (unsigned(flags) << eCHILD_FLAGS_SHIFT);
    }
    // Makes the attribute a dynamic render attribute (reading); the base
    // cannot be one and refuses.
    virtual int MakeDynamicOnRead() { return 0; }

    unsigned m_flags = 0;
};
