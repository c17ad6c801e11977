// Renumbering geometry for a save: new ids in the order met, shared
// geometry once, the same id in two page files as two geometries, and the
// way back to the old page file and id after a failed save.

#include <gtest/gtest.h>

#include "document/LcOpTkdGeomRemap.h"
#include "paging/LcUPageFile.h"

namespace
{

// A page file that stores nothing; only its identity matters here.
class NamedPageFile : public LcUPageFile
{
public:
    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned) override {}
    void CancelPrepared() override {}
    void ReadStatusHint(unsigned, int) override {}

protected:
    void *IRead(unsigned, Type, Status *status) override
    {
        *status = 2;
        return nullptr;
    }
};

TEST(TkdGeomRemap, GeometryIsNumberedOnceInTheOrderMet)
{
    NamedPageFile a, b;
    int memory1 = 0, memory2 = 0;
    LcOpTkdGeomRemap remap;
    EXPECT_EQ(remap.AddPaged(&a, 3), 1);
    EXPECT_EQ(remap.AddMemory(&memory1), 1);
    EXPECT_EQ(remap.AddPaged(&a, 3), 0); // shared: same geometry
    EXPECT_EQ(remap.AddPaged(&b, 3), 1); // same id, another page file
    EXPECT_EQ(remap.AddMemory(&memory1), 0);
    EXPECT_EQ(remap.AddPaged(&a, 1), 1);
    EXPECT_EQ(remap.AddMemory(&memory2), 1);
    EXPECT_EQ(remap.AddPaged(&a, 0), 0);
    EXPECT_EQ(remap.AddPaged(nullptr, 4), 0);
    EXPECT_EQ(remap.AddMemory(nullptr), 0);
    EXPECT_EQ(remap.GetCount(), 5u);

    EXPECT_EQ(remap.LookupPaged(&a, 3), 1u);
    EXPECT_EQ(remap.LookupMemory(&memory1), 2u);
    EXPECT_EQ(remap.LookupPaged(&b, 3), 3u);
    EXPECT_EQ(remap.LookupPaged(&a, 1), 4u);
    EXPECT_EQ(remap.LookupMemory(&memory2), 5u);
    EXPECT_EQ(remap.LookupPaged(&b, 1), 0u);
    EXPECT_EQ(remap.LookupMemory(&remap), 0u);
    ASSERT_EQ(remap.GetPageFiles().size(), 2u);
    EXPECT_EQ(remap.GetPageFiles()[0], &a);
}

TEST(TkdGeomRemap, ReverseGivesBackTheOldPageFileAndId)
{
    NamedPageFile a, b;
    int memory = 0;
    LcOpTkdGeomRemap remap;
    remap.AddPaged(&a, 7);
    remap.AddMemory(&memory);
    // An id far beyond anything a page file holds stays its own file's.
    remap.AddPaged(&b, 1000000);
    remap.AddPaged(&a, 1000001);
    remap.BuildReverse();

    const struct
    {
        unsigned newId;
        const LcUPageFile *file;
        unsigned id;
    } cases[] = {{1, &a, 7}, {2, nullptr, 0}, {3, &b, 1000000}, {4, &a, 1000001}};
    for (const auto &c : cases) {
        const LcUPageFile *file = &a;
        unsigned id = 99;
        ASSERT_EQ(remap.Reverse(c.newId, &file, &id), 1) << c.newId;
        EXPECT_EQ(file, c.file) << c.newId;
        EXPECT_EQ(id, c.id) << c.newId;
    }
    EXPECT_EQ(remap.Reverse(0, nullptr, nullptr), 0);
    EXPECT_EQ(remap.Reverse(5, nullptr, nullptr), 0);
}

} // namespace
