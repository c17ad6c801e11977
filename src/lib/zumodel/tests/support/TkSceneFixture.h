// Small scene classes for the tests, fuzz target and benchmark: a group
// registered under the partition's class name (so that archives accept it as
// a root), a leaf with a number, and a group that is not a partition. Each
// holds what the real classes hold that matters to the archive: counted
// children, a shared drawing-layer node and the scene object's names.
#pragma once

#include "name/LcOaName.h"
#include "node/ZuglNode.h"
#include "object/LcOaBaseVector.h"
#include "object/LcOaSceneBase.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

class TkTestGroup : public LcOaSceneBase
{
public:
    TkTestGroup() { ++s_live; }
    ~TkTestGroup() override
    {
        --s_live;
        if (m_material)
            m_material->Unref();
    }
    int GetType() const override { return m_class_type; }
    unsigned InternalSizeOf() const override { return sizeof(*this); }
    void ProcessUpdate(LcOaGraphBaseData *) override {}
    void WriteContents(LcUWriteStream *stream) const override
    {
        LcOaSceneBase::WriteContents(stream);
        WriteExplicitNamesIfOldVersion(stream);
        m_children.WriteContents(stream);
        ZuglNode::Write(stream, m_material);
    }
    void ReadContents(LcUReadStream *stream) override
    {
        LcOaSceneBase::ReadContents(stream);
        ReadExplicitNamesIfOldVersion(stream);
        m_children.ReadContents(stream);
        if (stream->IsError())
            return;
        SetMaterial(ZuglNode::Read(stream));
    }
    void SetMaterial(ZuglNode *material)
    {
        if (material)
            material->Ref();
        if (m_material)
            m_material->Unref();
        m_material = material;
    }
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkTestGroup); }

    LcOaBaseVector m_children;
    ZuglNode *m_material = nullptr;
    static int m_class_type;
    // Groups of either class alive now: a reader that drops one without
    // freeing it leaves this count raised.
    static int s_live;
};

// Same layout as the group, but not of the partition's class.
class TkTestOtherGroup : public TkTestGroup
{
public:
    int GetType() const override { return m_class_type; }
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkTestOtherGroup); }
    static int m_class_type;
};

class TkTestLeaf : public LcOaSceneBase
{
public:
    int GetType() const override { return m_class_type; }
    unsigned InternalSizeOf() const override { return sizeof(*this); }
    void ProcessUpdate(LcOaGraphBaseData *) override {}
    void WriteContents(LcUWriteStream *stream) const override
    {
        LcOaSceneBase::WriteContents(stream);
        stream->WriteInt32(m_value);
    }
    void ReadContents(LcUReadStream *stream) override
    {
        LcOaSceneBase::ReadContents(stream);
        m_value = stream->ReadInt32();
    }
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkTestLeaf); }

    int m_value = 0;
    static int m_class_type;
};

// Starts the archive, the scene classes and the fixture classes; stops them.
struct TkSceneClasses
{
    static void Initialise();
    static void Terminate();
};

#ifdef TK_SCENE_FIXTURE_IMPLEMENTATION
#include "archive/LcOaArchive.h"

int TkTestGroup::m_class_type = 0;
int TkTestGroup::s_live = 0;
int TkTestOtherGroup::m_class_type = 0;
int TkTestLeaf::m_class_type = 0;

void TkSceneClasses::Initialise()
{
    LcOaArchive::Initialise();
    LcOaSceneBase::Initialise();
    LcOaBase::RegisterSubClass(&TkTestGroup::m_class_type, "LcOaPartition", LcOaSceneBase::GetClassType(),
                               &TkTestGroup::Create);
    LcOaBase::RegisterSubClass(&TkTestOtherGroup::m_class_type, "TkTestOtherGroup",
                               LcOaSceneBase::GetClassType(), &TkTestOtherGroup::Create);
    LcOaBase::RegisterSubClass(&TkTestLeaf::m_class_type, "TkTestLeaf", LcOaSceneBase::GetClassType(),
                               &TkTestLeaf::Create);
}

void TkSceneClasses::Terminate()
{
    LcOaBase::UnregisterSubClass(&TkTestLeaf::m_class_type);
    LcOaBase::UnregisterSubClass(&TkTestOtherGroup::m_class_type);
    LcOaBase::UnregisterSubClass(&TkTestGroup::m_class_type);
    TkTestLeaf::m_class_type = TkTestOtherGroup::m_class_type = TkTestGroup::m_class_type = 0;
    LcOaSceneBase::Terminate();
    LcOaArchive::Terminate();
}
#endif
