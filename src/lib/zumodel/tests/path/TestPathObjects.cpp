// Path objects: they come from the process's small-block allocator.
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

} // namespace
