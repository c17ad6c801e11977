// A kit with the session manager over the real archive, object-stream and
// shading modules, for tests of entity classes whose trees are stored: both stored
// forms are chosen by write version, trees go to and come from a caller
// store, and the live-entity count of the start lets a test check that a
// failed read leaves nothing behind.
#pragma once

#include "../../lirlaio/tests/CallerStore.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeEntityClasses.h"
#include "FakeGeometry.h"
#include "lishaddb.h"
#include "liview.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "lipoly.h"
#include "ShadingModuleEntries.h"

#include <gtest/gtest.h>

#include <vector>

class StoredClassTest : public ::testing::Test
{
protected:
    // The two stored forms: the tagged archive and the object stream.
    static constexpr LtNat32 kArchive = 0x07040300, kStream = 0x07000300;

    // The modules the kit starts with, in order of installation: the
    // session manager's neighbours with the real driver module and JPEG
    // driver, then the kit's virtual machine, the shading module (materials,
    // light lists), the standard shader set and the interfaces module, which
    // the session's materials, light studios and styles are made with.
    virtual std::vector<LtEntryFunc> Modules() const
    {
        return {LiEntryMemory,
                LiEntryShaderDatabase,
                LiEntryCrypto,
                LiEntryRLAIO,
                LiEntryObject,
                LiEntryIOManager,
                LiEntryView,
                LiEntryDriver,
                LiEntryDriverJPG,
                LiEntryGeometry,
                LiEntryTransforms,
                LiEntryPolygons,
                FakeNeighbourModulesEntry,
                LiEntryVirtualMachine,
                LiEntryShader,
                LiEntrySuperLiteShaders,
                LiEntryInterfaces,
                LiEntrySessionManager};
    }
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : Modules())
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        // The same seed words at every write, so that a tree written twice
        // gives the same bytes.
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    static void FixedSeeds(LtNat32, LtNat32 *seeds)
    {
        for (LtNat32 i = 0; i < 256; ++i)
            seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
    }
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    static Bytes Write(LtEntity entity, LtNat32 version)
    {
        SetVersion(version);
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(entity, &store, StoreWrite, 0), 0u);
        return store.bytes;
    }
    static LtEntity Read(const Bytes &bytes)
    {
        CallerStore store;
        store.bytes = bytes;
        return LiEntityRead(&store, StoreRead, 0);
    }
    static std::vector<LtEntity> Children(LtEntity e, LtNat32 flags = 0)
    {
        std::vector<LtEntity> out;
        LtEntityRef list = nullptr;
        RlEntityGetChildren(e, nullptr, flags, &list);
        for (LtEntityRef c = list; c; c = c->next)
            out.push_back(c->entity);
        RlEntityRefListFree(list);
        return out;
    }
    static std::vector<std::string> Names(LtEntity e, LtNat32 flags = 0)
    {
        std::vector<std::string> out;
        for (LtEntity c : Children(e, flags))
            out.push_back(RlEntityGetName(c) ? RlEntityGetName(c) : "");
        return out;
    }
    // A test-class entity of a built-in class number (the class registered
    // on first use).
    static LtEntity Make(const char *name, LtNat32 number, int value = 0)
    {
        _LtEntityClass *c = RlEntityClassFind(number);
        if (!c)
            c = FakeTestClassRegisterAs("stand-in", number);
        return c ? LiEntityCreate(name, c, FakeData(value)) : nullptr;
    }
};
