// The kit a tree needs, started as a host starts it: memory, drivers (the
// ".rli" pictures), the tagged archive and the object stream, the shader
// database, geometry, transforms, polygons, the shading module, the
// standard shaders and the tree module. The tree image path names the
// pictures the build generated beside the library.
#pragma once

#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "LcTagManager.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "dr_drivr.h"
#include "licrypto.h"
#include "lidriver.h"
#include "lidrvrli.h"
#include "ligeom.h"
#include "liiomgr.h"
#include "limemman.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "liview.h"
#include "litree.h"
#include "livm.h"
#include "lixform.h"
#include "tr_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiEntryMultiThread(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryInterfaces(LtNat32 query, LtData *answer);
LcDataSource *RlArchiveMemorySourceCreate(int text);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);
LtNat32 RlArchiveMemorySourceGetData(class LcDataSourceMemory *source, const void **data);
LtStatus RlArchiveMemorySourceAttach(class LcDataSourceMemory *source, const void *bytes, LtNat32 length);

// The string is a function-local static, built at the first call, so the returned reference stays
// good for the rest of the run.
inline const std::string &TreePictures()
{
    static const std::string folder = std::string(ZURTKIT_LIBRARY_DIR) + "/trees";
    return folder;
}

// Gives each test a freshly started system and takes it down afterwards, so type tables and image
// paths changed by one test do not reach the next. Trees made through Tree() belong to the
// fixture, and a test must not destroy them itself, or TearDown would destroy them a second time.
class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Memory and drivers are installed and started before the other modules go in. An ASSERT
        // that fails here ends SetUp, and the test framework then skips the test's body but still
        // runs TearDown.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        // The host's order.
        for (LtEntryFunc entry : {LiEntryMultiThread, LiEntryRLAIO, LiEntryShaderDatabase, LiEntryView,
                                  LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, LiEntryShader,
                                  LiEntryInterfaces, LiEntrySuperLiteShaders, LiEntryDriverRli, LiEntryTree,
                                  LiEntryObject, LiEntryIOManager, LiEntryCrypto, LiEntryVirtualMachine})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        // The second start brings up the modules installed by the loop. The image path follows it
        // because the control belongs to the tree module: the upper half of 0x2F0001 is 0x2F,
        // which is 47, its module number.
        ASSERT_EQ(LiSystemStart(), 0u);
        SetImagePath(TreePictures());
    }
    void TearDown() override
    {
        // The trees go while the modules that made them are still running; after LiSystemTerminate
        // there would be nothing left to destroy them with.
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        made.clear();
        LiSystemTerminate();
    }
    static void SetImagePath(const std::string &path)
    {
        // The data only points at the characters of path. That is enough because the module keeps
        // its own copy, so callers may pass a temporary string.
        const LtData d = RlDataText(path.c_str());
        ASSERT_EQ(LiControlSet(kRlTreeImagePath, &d), 0u);
    }
    // A tree this test destroys at its end.
    LtPrimitive Tree(const char *type, double scale, double theta, std::array<double, 3> at)
    {
        LtPrimitive p = LiPrimitiveCreateSimpleTree(type, scale, theta, at.data());
        // A failed creation is passed on as null and not recorded, so tests of refused trees can
        // use this helper too.
        if (p)
            made.push_back(p);
        return p;
    }
    // The record is borrowed from the primitive and may be shared with copies of it, so it lasts
    // only until its last sharer is destroyed.
    static RlTreeRecord *Record(LtPrimitive p) { return static_cast<RlTreeRecord *>(RlProceduralDataOf(p)); }
    static std::array<double, 6> Bounds(LtPrimitive p)
    {
        LtData d{};
        // EXPECT is used since ASSERT returns without a value and so fits only void functions. A
        // null pointer then gives six zeros instead of a crash.
        EXPECT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_BOUNDS, &d), 0u);
        const auto *b = static_cast<const double *>(d.value.ptr);
        if (!b)
            return {};
        // The bounds come as a minimum and maximum for each axis in turn: a tree of scale 2 turned
        // by 90 degrees at (0, 0, 1) gives -1, 1, -1, 1, 1, 3.
        return {b[0], b[1], b[2], b[3], b[4], b[5]};
    }
    // The members of a primitive reference ring, first to last.
    static std::vector<LtPrimitive> Members(LtReference *ring)
    {
        std::vector<LtPrimitive> out;
        // A ring is held by its last node, whose next is the first. A ring of one node points to
        // itself and gives one member.
        RlGenericReference *last = reinterpret_cast<RlGenericReference *>(ring);
        if (!last)
            return out;
        RlGenericReference *n = last->next;
        // The limit of 100 ends the walk should a damaged ring never come back to its last node.
        for (int guard = 0; guard < 100; ++guard) {
            out.push_back(static_cast<LtPrimitive>(n->data));
            if (n == last)
                break;
            n = n->next;
        }
        return out;
    }
    // A polygon's corners, in its vertex ring's order.
    static std::vector<std::array<double, 3>> Corners(LtPrimitive polygon)
    {
        std::vector<std::array<double, 3>> out;
        for (void *v : PrimitiveChain(polygon, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT)) {
            const double *w = RlModelDoubles(polygon, v, LI_PROP_VERT_WORLD);
            // The coordinates are copied, so the result stays usable after the polygon is
            // destroyed.
            out.push_back({w[0], w[1], w[2]});
        }
        return out;
    }

    std::vector<LtPrimitive> made;
};
