// Nodes and groups in documents: round trips at the written versions keep
// every stored flag, attribute and the sharing, and write back the same
// bytes; documents holding a cycle or nesting too deep are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "attribute/LcOaExTransform.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOaGroup.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kRootName(u"Assembly \u00e9");

std::vector<unsigned char> Write(const LcOaBase *root, int version, int *ok = nullptr, int pagedProps = 0)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        LcOaBase::GetBaseStreamContext(&archive)->SetPagedProps(pagedProps);
        EXPECT_EQ(archive.SetWriteVersion(version), 1) << version;
        EXPECT_EQ(archive.BeginWrite(0), 1);
        int written = LcOaBase::Write(&archive, root);
        int ended = archive.EndWrite();
        if (ok)
            *ok = written && ended;
        else
            EXPECT_TRUE(written && ended) << version;
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// The root read back (one reference, the caller's), or null with the read
// stream's error.
LcOaBase *Read(const std::vector<unsigned char> &bytes, int *error = nullptr, int pagedProps = 0)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    LcOaBase::GetBaseStreamContext(archive.GetReadStream())->SetPagedProps(pagedProps);
    if (!archive.BeginRead(0))
        return nullptr;
    LcOaBase *root = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaGroup::GetClassType());
    if (root)
        root->Ref();
    if (error)
        *error = archive.GetReadStream()->GetError();
    if (!archive.EndRead(1) && root) {
        root->Unref();
        return nullptr;
    }
    return root;
}

std::string UserName(const LcOaSceneBase *object)
{
    LcUWideStringBuffer name;
    object->GetUserNameA(&name);
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(name.GetString(), &utf8);
    return utf8.GetString() ? utf8.GetString() : "";
}

// A group whose children are written without the writer's checks, so that
// a test can make a document the writer would refuse (a cycle, or nesting
// beyond the limit). Its stream layout is a group's, and it reads back
// through the group's own reading.
class TkRawWrittenGroup : public LcOaGroup
{
public:
    int GetType() const override { return s_type; }
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkRawWrittenGroup); }
    static int WriteRaw(LcUWriteStream *stream, int, const void *object)
    {
        const TkRawWrittenGroup *group = static_cast<const TkRawWrittenGroup *>(object);
        group->LcOaNode::WriteContents(stream);
        stream->WriteInt32(group->GetNumChildren() + (group->m_loop_back_to ? 1 : 0));
        for (int i = 0; i < group->GetNumChildren(); ++i)
            stream->WriteObjectExt(static_cast<const LcOaBase *>(group->GetChild(i)), s_id, nullptr);
        if (group->m_loop_back_to)
            stream->WriteObjectExt(static_cast<const LcOaBase *>(group->m_loop_back_to), s_id, nullptr);
        return 1;
    }
    static void Register()
    {
        LcOaBase::RegisterSubClass(&s_type, "TkRawWrittenGroup", LcOaGroup::GetClassType(), nullptr);
        s_id = LcOaBase::RegisterPersistentClass("TkRawWrittenGroup", WriteRaw, Create, LcOaBase::ReadStub,
                                                 s_type);
    }
    static void Unregister()
    {
        LcOaBase::UnregisterPersistentClass(s_id);
        LcOaBase::UnregisterSubClass(&s_type);
        s_type = 0;
    }
    // Not held: listed once more as the last child when written.
    const LcOaGroup *m_loop_back_to = nullptr;
    static int s_type;
    static int s_id;
};
int TkRawWrittenGroup::s_type = 0;
int TkRawWrittenGroup::s_id = 0;

// A property: an attribute that only carries data, which the partition's
// property chunk carries when it pages properties.
class TkNoteAttribute : public LcOaAttribute
{
public:
    int GetType() const override { return s_type; }
    unsigned GetModifyFlag() const override { return 0; }
    void WriteContents(LcUWriteStream *stream) const override
    {
        LcOaAttribute::WriteContents(stream);
        stream->WriteInt32(m_value);
    }
    void ReadContents(LcUReadStream *stream) override
    {
        LcOaAttribute::ReadContents(stream);
        m_value = stream->ReadInt32();
    }
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkNoteAttribute); }
    static void Register()
    {
        LcOaBase::RegisterSubClass(&s_type, "TkNoteAttribute", LcOaAttribute::GetClassType(), &Create);
    }
    static void Unregister()
    {
        LcOaBase::UnregisterSubClass(&s_type);
        s_type = 0;
    }
    int m_value = 0;
    static int s_type;
};
int TkNoteAttribute::s_type = 0;

class SceneStreamTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        LcOaArchive::Initialise();
        TkGraphTest::SetUp();
    }
    void TearDown() override
    {
        TkGraphTest::TearDown();
        LcOaArchive::Terminate();
    }

    // An explicit root holding a group twice and inside another group; the
    // shared group carries every stored flag, overrides and a transform.
    LcOaExGroup *MakeScene()
    {
        LcOaExGroup *root = new LcOaExGroup;
        root->Ref();
        root->SetUserName(kRootName);
        LcOaGroup *shared = new LcOaGroup;
        shared->SetComposite(1);
        shared->SetInsert(1);
        shared->SetDirect(1);
        shared->SetDynamic(1);
        shared->SetOverrideHide(1);
        shared->SetOverrideMaterial(1);
        shared->AddAttribute(TkTransform(2, 2, 2, 1, 2, 3));
        shared->AddChild(new LcOaGroup);
        LcOaGroup *other = new LcOaGroup;
        other->AddChild(shared);
        root->AddChild(shared);
        root->AddChild(other);
        root->AddChild(shared);
        return root;
    }
};

TEST_F(SceneStreamTest, RoundTripsKeepFlagsSharingAndBytes)
{
    struct Case
    {
        int m_version;
        int m_composite_kept;
        int m_names_kept;
    };
    // 3: before the composite flag and the scene names; 21: names only in
    // the explicit group's old part; 41: the dynamic-attribute bit.
    const Case cases[] = {{3, 0, 1},  {5, 1, 1},  {21, 1, 1},
                          {22, 1, 1}, {41, 1, 1}, {LcOaBase::eCURRENT_VERSION, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_version);
        LcOaExGroup *scene = MakeScene();
        std::vector<unsigned char> bytes = Write(scene, c.m_version);
        scene->Unref();
        LcOaBase *read = Read(bytes);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetType(), LcOaExGroup::GetClassType());
        LcOaExGroup *root = static_cast<LcOaExGroup *>(read);
        EXPECT_EQ(UserName(root), c.m_names_kept ? "Assembly \u00e9" : "");
        ASSERT_EQ(root->GetNumChildren(), 3);
        LcOaNode *shared = root->GetChild(0);
        EXPECT_EQ(root->GetChild(2), shared);
        ASSERT_TRUE(root->GetChild(1)->IsGroup());
        EXPECT_EQ(static_cast<LcOaGroup *>(root->GetChild(1))->GetChild(0), shared);
        EXPECT_EQ(shared->GetType(), LcOaGroup::GetClassType());
        EXPECT_TRUE(shared->IsGroup());
        EXPECT_FALSE(shared->IsPartition());
        EXPECT_EQ(shared->IsComposite(), c.m_composite_kept);
        EXPECT_TRUE(shared->IsInsert() && shared->IsDirect() && shared->IsDynamic());
        EXPECT_EQ(shared->GetOverrides(), 9u);
        EXPECT_EQ(static_cast<LcOaGroup *>(shared)->GetNumChildren(), 1);
        ASSERT_EQ(shared->GetNumAttributes(), 1);
        LcOaAttribute *attribute = shared->GetAttribute(0);
        ASSERT_EQ(attribute->GetType(), LcOaExTransform::GetClassType());
        LcLTransform3f transform;
        static_cast<LcOaExTransform *>(attribute)->Execute(&transform);
        LcLPos3f moved = LcLPos3f(1, 1, 1) * transform;
        EXPECT_DOUBLE_EQ(moved[0], 3.0);
        EXPECT_DOUBLE_EQ(moved[1], 4.0);
        EXPECT_DOUBLE_EQ(moved[2], 5.0);
        EXPECT_TRUE(attribute->IsInternal());
        // What was read writes the same bytes again.
        EXPECT_EQ(Write(root, c.m_version), bytes);
        root->Unref();
    }
}

TEST_F(SceneStreamTest, CyclesAndDeepNestingAreRefusedWhenRead)
{
    TkRawWrittenGroup::Register();
    struct Case
    {
        const char *m_what;
        int m_depth;     // groups in a chain
        int m_loop_back; // the innermost lists the outermost as its child
        int m_refused;
    };
    const Case cases[] = {
        {"a group that holds itself", 1, 1, 1},
        {"a cycle through three groups", 3, 1, 1},
        {"nesting at the limit", LcOaBase::eMAX_READ_DEPTH, 0, 0},
        {"nesting one deeper", LcOaBase::eMAX_READ_DEPTH + 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        TkRawWrittenGroup *top = new TkRawWrittenGroup;
        top->Ref();
        TkRawWrittenGroup *at = top;
        for (int i = 1; i < c.m_depth; ++i) {
            TkRawWrittenGroup *next = new TkRawWrittenGroup;
            ASSERT_EQ(at->AddChild(next), 1);
            at = next;
        }
        // The group refuses the cycle itself; only the raw writer makes it.
        EXPECT_EQ(at->AddChild(top), 0);
        at->m_loop_back_to = c.m_loop_back ? top : nullptr;
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            ASSERT_EQ(archive.BeginWrite(0), 1);
            archive.WriteObjectExt(static_cast<const LcOaBase *>(top), TkRawWrittenGroup::s_id, nullptr);
            ASSERT_EQ(archive.EndWrite(), 1);
        }
        top->Unref();
        const unsigned char *data = buffer.GetAlignedBuffer();
        std::vector<unsigned char> bytes(data, data + buffer.GetAlignedUsed());
        int error = 0;
        LcOaBase *read = Read(bytes, &error);
        if (c.m_refused) {
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
        } else {
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(error, 0);
            read->Unref();
        }
    }
    TkRawWrittenGroup::Unregister();
}

TEST_F(SceneStreamTest, PagedPropertiesStayOutOfTheNodes)
{
    TkNoteAttribute::Register();
    LcOaGroup *root = new LcOaGroup;
    root->Ref();
    LcOaGroup *node = new LcOaGroup;
    root->AddChild(node);
    TkNoteAttribute *note = new TkNoteAttribute;
    note->m_value = 17;
    node->AddAttribute(note);
    node->AddAttribute(TkTransform(1, 1, 1, 4, 0, 0));
    // With paged properties the property is written as an empty entry; the
    // transform, a render attribute, stays in the node.
    std::vector<unsigned char> paged = Write(root, LcOaBase::eCURRENT_VERSION, nullptr, 1);
    root->Unref();
    LcOaBase *read = Read(paged, nullptr, 1);
    ASSERT_NE(read, nullptr);
    LcOaNode *back = static_cast<LcOaGroup *>(read)->GetChild(0);
    ASSERT_EQ(back->GetNumAttributes(), 2);
    EXPECT_TRUE(back->IsUnloadedAttributeInternal(0));
    EXPECT_FALSE(back->IsUnloadedAttributeInternal(1));
    EXPECT_EQ(back->FindAttribute(LcOaTransform::GetClassType()), back->GetAttribute(1));
    // Nothing can load it (no partition holds a property reader).
    EXPECT_EQ(back->GetAttribute(0), nullptr);
    EXPECT_EQ(back->FindAttribute(TkNoteAttribute::s_type), nullptr);
    // Written without paged properties, the missing property is bad data,
    // and the write fails.
    int ok = 1;
    Write(read, LcOaBase::eCURRENT_VERSION, &ok, 0);
    EXPECT_EQ(ok, 0);
    // The pager puts it back; then the node writes whole again.
    TkNoteAttribute *loaded = new TkNoteAttribute;
    loaded->m_value = 17;
    back->SetLoadedAttributeInternal(0, loaded);
    EXPECT_EQ(back->FindAttribute(TkNoteAttribute::s_type), loaded);
    std::vector<unsigned char> whole = Write(read, LcOaBase::eCURRENT_VERSION);
    read->Unref();
    // A document with empty entries read without paged properties is bad.
    int error = 0;
    EXPECT_EQ(Read(paged, &error, 0), nullptr);
    EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
    LcOaBase *again = Read(whole);
    ASSERT_NE(again, nullptr);
    LcOaAttribute *found =
        static_cast<LcOaGroup *>(again)->GetChild(0)->FindAttribute(TkNoteAttribute::s_type);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<TkNoteAttribute *>(found)->m_value, 17);
    again->Unref();
    TkNoteAttribute::Unregister();
}

// Writes groups in the first document layout (version 0): the flags with
// hide and show in bits 16 and 17, and a legacy modification record after
// the node's part and after the group's.
class TkFirstLayoutGroup : public LcOaGroup
{
public:
    int GetType() const override { return s_type; }
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkFirstLayoutGroup); }
    static int WriteRaw(LcUWriteStream *stream, int, const void *object)
    {
        // Every record its own object: the stream writes an object seen
        // before as a reference to it.
        const TkFirstLayoutGroup *group = static_cast<const TkFirstLayoutGroup *>(object);
        stream->WriteBitfield(group->m_stored_flags);
        stream->WriteInt32(0);
        stream->WriteObjectExt(&group->m_records[0], kNodeModifiedId, nullptr);
        stream->WriteInt32(group->GetNumChildren());
        for (int i = 0; i < group->GetNumChildren(); ++i)
            stream->WriteObjectExt(static_cast<const LcOaBase *>(group->GetChild(i)), s_id, nullptr);
        stream->WriteObjectExt(&group->m_records[1], kGroupModifiedId, nullptr);
        return 1;
    }
    static void Register()
    {
        LcOaBase::RegisterSubClass(&s_type, "TkFirstLayoutGroup", LcOaGroup::GetClassType(), nullptr);
        s_id = LcOaBase::RegisterPersistentClass("TkFirstLayoutGroup", WriteRaw, Create, LcOaBase::ReadStub,
                                                 s_type);
    }
    static void Unregister()
    {
        LcOaBase::UnregisterPersistentClass(s_id);
        LcOaBase::UnregisterSubClass(&s_type);
        s_type = 0;
    }
    // The fixed identifiers of the legacy records.
    static constexpr int kNodeModifiedId = 18;
    static constexpr int kGroupModifiedId = 19;
    unsigned m_stored_flags = 0;
    char m_records[2] = {0, 0};
    static int s_type;
    static int s_id;
};
int TkFirstLayoutGroup::s_type = 0;
int TkFirstLayoutGroup::s_id = 0;

TEST_F(SceneStreamTest, FirstLayoutDocumentsAreRead)
{
    ASSERT_STREQ(LcOaBase::GetFixedClassName(TkFirstLayoutGroup::kNodeModifiedId), "LcOaNodeModified");
    ASSERT_STREQ(LcOaBase::GetFixedClassName(TkFirstLayoutGroup::kGroupModifiedId), "LcOaGroupModified");
    TkFirstLayoutGroup::Register();
    TkFirstLayoutGroup *top = new TkFirstLayoutGroup;
    top->Ref();
    TkFirstLayoutGroup *inner = new TkFirstLayoutGroup;
    // Hide (bit 16), show (bit 17), the composite bit (21, unknown then)
    // and material override in the override byte.
    inner->m_stored_flags = 0x08230000u;
    top->AddChild(inner);
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetCompressed(0);
        ASSERT_EQ(archive.SetWriteVersion(3), 1);
        ASSERT_EQ(archive.BeginWrite(0), 1);
        archive.WriteObjectExt(static_cast<const LcOaBase *>(top), TkFirstLayoutGroup::s_id, nullptr);
        ASSERT_EQ(archive.EndWrite(), 1);
    }
    top->Unref();
    const unsigned char *data = buffer.GetAlignedBuffer();
    std::vector<unsigned char> bytes(data, data + buffer.GetAlignedUsed());
    // Same layout but for the records: name the document the first version.
    const std::string from = "zumodel-1.4", to = "zumodel-1.2";
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);

    int error = -1;
    LcOaBase *read = Read(bytes, &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(error, 0);
    ASSERT_EQ(static_cast<LcOaGroup *>(read)->GetNumChildren(), 1);
    LcOaNode *back = static_cast<LcOaGroup *>(read)->GetChild(0);
    EXPECT_EQ(back->GetOverrides(), 0x0Bu) << "hide and show from bits 16 and 17, material from the byte";
    EXPECT_FALSE(back->IsComposite());
    read->Unref();
    // Read as version 3 instead, the records are where the next child count
    // should be: refused.
    std::copy(from.begin(), from.end(), at);
    EXPECT_EQ(Read(bytes, &error), nullptr);
    EXPECT_NE(error, 0);
    TkFirstLayoutGroup::Unregister();
}

TEST_F(SceneStreamTest, DamagedNodesAreBadData)
{
    // A document cut short inside a node or a group: an error, no root.
    LcOaExGroup *scene = MakeScene();
    std::vector<unsigned char> bytes = Write(scene, LcOaBase::eCURRENT_VERSION);
    scene->Unref();
    for (size_t cut : {bytes.size() / 2, bytes.size() - 9}) {
        SCOPED_TRACE(cut);
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (std::ptrdiff_t)cut);
        int error = 0;
        EXPECT_EQ(Read(part, &error), nullptr);
        EXPECT_NE(error, 0);
    }
}

} // namespace
