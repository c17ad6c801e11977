// A kit with the memory, transforms, geometry, polygon construction, driver
// and geometry output modules installed and started, the driver module
// catching the user's interrupt (SIGINT) and its current driver (the null
// driver) handing its text to the test's text output, as a host's does; and
// helpers that build small primitives and read the script back: the texts
// the driver was given, and the journal name of an address formed
// independently of the writer.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "PrimitiveWalk.h"
#include "dr_drivr.h"
#include "ge_model.h"
#include "ligeoout.h"
#include "lipoly.h"
#include "lixform.h"

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

class GeometryOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Texts().clear();
        InterruptAfterText() = false;
        RlDriverInterruptHandlerAllow(1);
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPolygons), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometryOutput), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        struct sigaction caught
        {};
        ASSERT_EQ(sigaction(SIGINT, nullptr, &caught), 0);
        ASSERT_NE(caught.sa_handler, SIG_DFL) << "the driver module catches the interrupt";
        ASSERT_EQ(LiCallBackSet(0x1A0017, reinterpret_cast<LtFunc>(TextOutput)), 0u);
        // The transform property is the transforms module's declaration.
        const char *name = nullptr;
        LtNat32 type = 0, count = 0, size = 0;
        if (LiPropertyEnquire(291, &name, &type, &count, &size) != 0) {
            ASSERT_EQ(LiPrimitiveDeclareProperty("lixform:transform:291", LtTypeGenericPtr, 1), 291u);
        }
    }
    void TearDown() override
    {
        LiPrimitiveListSet(nullptr);
        for (LtReference *ring : rings_)
            LiPrimitiveReferenceDestroy(ring, 0);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            EXPECT_EQ(LiPrimitiveDestroy(*it), 0u);
        SetStream(nullptr);
        SetExpand(0);
        if (g_rlRegistry)
            LiSystemTerminate();
        RlDriverInterruptHandlerAllow(0);
        InterruptAfterText() = false;
    }
    // Everything the driver's text output was given, in order.
    static std::vector<std::string> &Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    // While set, the text output raises the user's interrupt after taking
    // its text: the writer's next interrupt check sees it.
    static bool &InterruptAfterText()
    {
        static bool after = false;
        return after;
    }
    static LtStatus TextOutput(const char *text)
    {
        Texts().emplace_back(text ? text : "");
        if (InterruptAfterText()) {
            InterruptAfterText() = false;
            raise(SIGINT);
        }
        return 0;
    }
    LtPrimitive Keep(LtPrimitive p)
    {
        if (p)
            made_.push_back(p);
        return p;
    }
    // A primitive list the fixture destroys (not its primitives).
    LtReference *List(std::vector<LtPrimitive> members)
    {
        LtReference *ring = LiPrimitiveListCreate(LtNat32(members.size()), members.data());
        rings_.push_back(ring);
        return ring;
    }
    static LtStatus SetStream(FILE *stream)
    {
        LtData d{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = stream;
        return LiControlSet(0x3B0001, &d);
    }
    static LtStatus SetExpand(LtNat32 on)
    {
        LtData d{};
        d.type = LtTypeBoolean;
        d.value.n32 = on;
        return LiControlSet(0x3B0003, &d);
    }
    // The primitive laid out with exactly these vertex properties besides
    // the ring link (and the polygon and primitive layouts it had).
    static void KeepOnlyVertexProperties(LtPrimitive p, std::vector<LtNat32> keep)
    {
        const LtNat32 all[] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_SCREEN, LI_PROP_VERT_COLOUR,
                               LI_PROP_VERT_NORMAL};
        std::vector<LtNat32> drop;
        for (LtNat32 id : all)
            if (std::find(keep.begin(), keep.end(), id) == keep.end())
                drop.push_back(id);
        LtContents c = LiContentsSubtract(LiPrimitiveGetContents(p), LtNat32(drop.size()), drop.data());
        c = LiContentsUnion(c, LtNat32(keep.size()), keep.data());
        ASSERT_EQ(LiPrimitiveSetContents(p, c), 0u);
    }
    // Everything the driver was given, in order.
    static std::string Script()
    {
        std::string all;
        for (const std::string &t : Texts())
            all += t;
        return all;
    }
    // The journal's name of an address: P, its sixteen digits reversed, a
    // space.
    static std::string Name(const void *object)
    {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%016" PRIXPTR, reinterpret_cast<uintptr_t>(object));
        std::string reversed(digits);
        std::reverse(reversed.begin(), reversed.end());
        return "P" + reversed + " ";
    }
    // A polygon (or polyline) primitive from corner positions.
    LtPrimitive Polygon(const std::vector<double> &xyz, bool polyline = false)
    {
        const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
        const double *data[] = {xyz.data()};
        const LtNat32 n = LtNat32(xyz.size() / 3);
        return Keep(polyline ? LiPrimitiveCreatePolyLine(n, 1, ids, data)
                             : LiPrimitiveCreatePolygon(n, 1, ids, data));
    }
    // A mesh of single-loop faces over positions.
    LtPrimitive Mesh(const std::vector<LtNat32> &counts, const std::vector<LtNat32> &indices,
                     const std::vector<double> &xyz)
    {
        const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
        const double *data[] = {xyz.data()};
        return Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(), 1,
                                          ids, data));
    }
    static std::vector<void *> Vertices(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    }
    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }

private:
    std::vector<LtPrimitive> made_;
    std::vector<LtReference *> rings_;
};
