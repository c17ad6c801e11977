// A kit with the memory module and the kit's machine, and the
// transforms module initialised and started through its own entry;
// diagnostics are recorded. Helpers for procedural classes whose
// placement a test sets.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "VmTestProgram.h"
#include "liobject.h"
#include "xf_procl.h"

#include <array>
#include <cstring>

inline LtStatus TransformStep(LtNat32 query)
{
    LtData answer{};
    LiEntryTransforms(query, &answer);
    if (answer.type != LtTypeFunc || !answer.value.func)
        return 0x7FFFFFFF;
    return reinterpret_cast<LtStepFunc>(answer.value.func)();
}

class TransformModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
        RlObjectRegistryTerminate();
        ASSERT_EQ(TransformStep(5), 0u);
        ASSERT_EQ(TransformStep(10), 0u);
    }
    void TearDown() override
    {
        program.End();
        EXPECT_EQ(TransformStep(9), 0u);
        RlObjectRegistryTerminate();
        LiSystemTerminate();
    }
    VmTestProgram program;
};

using Matrix = std::array<double, 16>;

// A placement a procedural class hands out: the matrix, its inverse, and
// what the next update answers.
struct Placement
{
    Matrix matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix inverse{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LtStatus answer = 1;
    int updates = 0;
    int destroyed = 0;

    void Translate(double x, double y, double z)
    {
        matrix[12] = x, matrix[13] = y, matrix[14] = z;
        inverse[12] = -x, inverse[13] = -y, inverse[14] = -z;
    }
};

inline LtStatus PlacementMatrix(void *user, const LtFloat **matrix, const LtFloat **inverse)
{
    auto *p = static_cast<Placement *>(user);
    if (matrix)
        *matrix = p->matrix.data();
    if (inverse)
        *inverse = p->inverse.data();
    return 0;
}

inline LtStatus PlacementUpdate(void *user)
{
    auto *p = static_cast<Placement *>(user);
    ++p->updates;
    return p->answer;
}

inline LtStatus PlacementDestroy(void *user)
{
    ++static_cast<Placement *>(user)->destroyed;
    return 0;
}

template <typename F>
LtFunc AsFunc(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// A class with the matrix and update callbacks of Placement.
inline LtTransformClass PlacementClass(const char *name = nullptr)
{
    LtTransformClass c = LiTransformClassCreate();
    EXPECT_NE(c, nullptr);
    if (name) {
        EXPECT_EQ(LiTransformClassSetName(c, name), 0u);
    }
    EXPECT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackMatrix, AsFunc(PlacementMatrix)), 0u);
    EXPECT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackUpdate, AsFunc(PlacementUpdate)), 0u);
    EXPECT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackDestroy, AsFunc(PlacementDestroy)), 0u);
    return c;
}

inline int MemberCount(LtTransform t)
{
    int n = 0;
    if (t && t->transformClass->kind == kRlXformKindList)
        for (RlListNode *node = RlListChain(t); node; node = node->next)
            ++n;
    return n;
}

inline std::array<double, 3> Moved(LtTransform t, std::array<double, 3> p)
{
    std::array<double, 3> out{};
    EXPECT_EQ(LiTransformPoint(out.data(), p.data(), t), 0u);
    return out;
}

// Records of one of the module's free lists in use, from the kit's memory
// report.
inline int TransformRecordsInUse(LtNat32 listCode)
{
    Recorded().clear();
    LiMemoryDiagnostic(listCode);
    const auto lists = RecordedWith(293);
    Recorded().clear();
    return lists.empty() ? 0 : lists[0].arguments[3].value.i32;
}
