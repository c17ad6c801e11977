// Path objects: they come from the process's small-block allocator; the
// persistent paths of the old form are read as copies that their callers
// own, while the stream's context keeps the persistent path every later
// reference names. Valid, refused and truncated input leave nothing behind
// (the sanitizer build checks for leaks at exit).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "archive/LcOaArchive.h"
#include "memory/LcUMemory.h"
#include "object/LcOaBase.h"
#include "path/LcOaPath.h"
#include "path/LcOaTempPath.h"
#include "path/TkPathStreams.h"
#include "scene/LcOaGroup.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUStreamFormatEntry.h"
#include "stream/LcUWriteStream.h"

namespace
{

constexpr int kVersion = 72;

struct PathDeleter
{
    void operator()(LcOaTempPath *path) const { delete path; }
};
using OwnedPath = std::unique_ptr<LcOaTempPath, PathDeleter>;

LcOaTempPath Route(std::initializer_list<LcOaNode *> nodes)
{
    LcOaTempPath path;
    for (LcOaNode *node : nodes)
        path.Push(node);
    return path;
}

// A persistent path as the registry makes it, holding route.
LcOaPath *MakePersistent(const LcOaBasePath &route)
{
    int id = LcOaPath::GetClassId();
    void *made = LcOaBase::GetStreamFormat()->GetEntry(id).m_create(nullptr, id);
    LcOaPath *path = static_cast<LcOaPath *>(made);
    static_cast<LcOaBasePath &>(*path) = route;
    return path;
}

// Groups only, so that the archive writes the whole graph: p holds a, a
// holds b, p holds c.
class PathObjectTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        TkGraphTest::SetUp();
        LcOaArchive::Initialise();
        LcOaPath::Initialise();
        m_p = new LcOaGroup;
        m_p->Ref();
        m_a = new LcOaGroup;
        m_b = new LcOaGroup;
        m_c = new LcOaGroup;
        m_a->AddChild(m_b);
        m_p->AddChild(m_a);
        m_p->AddChild(m_c);
    }
    void TearDown() override
    {
        m_p->Unref();
        LcOaPath::Terminate();
        LcOaArchive::Terminate();
        TkGraphTest::TearDown();
    }

    // The graph, then the old form's references: path ab, ab again, a null
    // reference and path c.
    std::vector<unsigned char> WriteReferences() const
    {
        LcOaPath *ab = MakePersistent(Route({m_p, m_a, m_b}));
        LcOaPath *c = MakePersistent(Route({m_p, m_c}));
        std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            LcOaBase::Write(stream, m_p);
            stream->WriteObjectExt(ab, LcOaPath::GetClassId(), nullptr);
            stream->WriteObjectExt(ab, LcOaPath::GetClassId(), nullptr);
            stream->WriteObjectExt(nullptr, 0, nullptr);
            stream->WriteObjectExt(c, LcOaPath::GetClassId(), nullptr);
        });
        delete ab;
        delete c;
        return bytes;
    }

    LcOaGroup *m_p = nullptr;
    LcOaGroup *m_a = nullptr;
    LcOaGroup *m_b = nullptr;
    LcOaGroup *m_c = nullptr;
};

TEST_F(PathObjectTest, PathsComeFromTheSmallBlockAllocator)
{
    unsigned before = LcUMemory::GetMemoryAllocated();
    LcOaTempPath *temp = new LcOaTempPath(Route({m_p, m_a}));
    ASSERT_NE(temp, nullptr);
    EXPECT_GE(LcUMemory::GetMemoryAllocated(), before + sizeof(LcOaTempPath));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(temp) % alignof(LcOaTempPath), 0u);
    // Deleted through the base class, with the object's own size.
    LcOaBasePath *base = temp;
    delete base;
    EXPECT_EQ(LcUMemory::GetMemoryAllocated(), before);

    LcOaPath *persistent = MakePersistent(Route({m_p}));
    EXPECT_GE(LcUMemory::GetMemoryAllocated(), before + sizeof(LcOaPath));
    delete persistent;
    EXPECT_EQ(LcUMemory::GetMemoryAllocated(), before);
}

TEST_F(PathObjectTest, EveryReferenceReadsAsACopyOfItsOwn)
{
    std::vector<unsigned char> bytes = WriteReferences();
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaBase *root = LcOaBase::Read(stream);
        ASSERT_NE(root, nullptr);
        root->Ref();
        OwnedPath ab(LcOaTempPath::ReadTK3(stream));
        OwnedPath again(LcOaTempPath::ReadTK3(stream));
        OwnedPath none(LcOaTempPath::ReadTK3(stream));
        OwnedPath c(LcOaTempPath::ReadTK3(stream));
        EXPECT_FALSE(stream->IsError());
        LcOaGroup *p = static_cast<LcOaGroup *>(root);
        LcOaGroup *a = static_cast<LcOaGroup *>(p->GetChild(0));
        ASSERT_TRUE(ab && again && c);
        EXPECT_EQ(*ab, Route({p, a, a->GetChild(0)}));
        // The second reference names the same stored path: an equal copy
        // that its caller frees on its own.
        EXPECT_NE(ab.get(), again.get());
        EXPECT_EQ(*again, *ab);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(*c, Route({p, p->GetChild(1)}));
        ab.reset();
        again.reset();
        c.reset();
        root->Unref();
    }));
}

TEST_F(PathObjectTest, RefusedAndTruncatedReferencesLeaveNothingBehind)
{
    // A group where a path is expected: refused, and the group made for it
    // is freed.
    std::vector<unsigned char> wrong =
        TkWriteDocument(kVersion, [&](LcUWriteStream *stream) { LcOaBase::Write(stream, m_p); });
    ASSERT_TRUE(TkReadDocument(wrong, [&](LcUReadStream *stream) {
        OwnedPath path(LcOaTempPath::ReadTK3(stream));
        EXPECT_EQ(path, nullptr);
        EXPECT_EQ(stream->GetError(), LcUStream::eWRONG_ENTRY);
    }));

    // A stream whose context cannot keep the persistent path refuses it.
    std::vector<unsigned char> bytes = WriteReferences();
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaBase *root = LcOaBase::Read(stream);
        ASSERT_NE(root, nullptr);
        root->Ref();
        LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
        LcOaBase::SetBaseStreamContext(stream, nullptr);
        OwnedPath path(LcOaTempPath::ReadTK3(stream));
        EXPECT_EQ(path, nullptr);
        EXPECT_EQ(stream->GetError(), LcUStream::eUNREADABLE_ENTRY);
        LcOaBase::SetBaseStreamContext(stream, context);
        root->Unref();
    }));

    // Every truncation: whatever comes back is the caller's, the rest the
    // context's or freed on the spot.
    int opened = 0;
    for (size_t size = 1; size < bytes.size(); ++size) {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + (long)size);
        opened += TkReadDocument(cut, [&](LcUReadStream *stream) {
            LcOaBase *root = LcOaBase::Read(stream);
            if (root)
                root->Ref();
            for (int i = 0; i < 4; ++i)
                OwnedPath path(LcOaTempPath::ReadTK3(stream));
            if (root)
                root->Unref();
        });
    }
    EXPECT_GT(opened, 0);
}

} // namespace
