// The kit the radiosity tests run on: the real session manager, mesh
// module and object and archive modules, the radiosity module (the real
// one or the stand-in, as a suite chooses) present or absent, the interface shaders of radiosity-ref and
// radiosity-control entities defined in the shader database with the
// argument numbers of their descriptions, scratch files in a folder of the
// test's own, and a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include "FakeEntityClasses.h"
#include "FakeGeometry.h"
#include "FakeKitModules.h"
#include "liview.h"
#include "FakeRadiosity.h"
#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "SessionManagerFixture.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_view.h"
#include "lipoly.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace radiosity_test
{

inline double g_now = 100.0;
inline double TestClock()
{
    return g_now;
}

inline void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

inline LtData Real(double v)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = v;
    return d;
}

inline LtData Word(LtNat32 type, LtNat32 v)
{
    LtData d{};
    d.type = type;
    d.value.n32 = v;
    return d;
}

// The control shader's arguments with the values a test gives them.
struct ControlValues
{
    double first = 10, second = 30, third = 50, interval = 10;
    bool primaries = true, secondaries = true;
};

class RadiosityKit : public ::testing::Test
{
protected:
    virtual bool WithModule() const { return true; }
    // The radiosity module the kit installs: the stand-in unless a suite
    // runs over the real module.
    virtual LtEntryFunc RadiosityEntry() const { return FakeRadiosityEntry; }
    // Checked once the test's entities are gone, before the kit ends.
    virtual void BeforeTerminate() {}
    void SetUp() override
    {
        FakeRadiosityReset();
        FakeSessionViewsReset();
        // Defined as the kit starts: the session manager's start makes shaders.
        TestShadersAtStart() = [] { FakeRadiosityShadersAdd(); };
        char pattern[] = "/tmp/radio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_scratch = pattern;
        const char *old = std::getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        setenv("TMPDIR", m_scratch.c_str(), 1);
        ASSERT_EQ(LiSystemInitialise(), 0u);
        std::vector<LtEntryFunc> entries = {LiEntryMemory,
                                            LiEntryShaderDatabase,
                                            TestShaderModuleEntry,
                                            LiEntryCrypto,
                                            LiEntryRLAIO,
                                            LiEntryObject,
                                            LiEntryIOManager,
                                            LiEntryView,
                                            FakeJpegDriverEntry,
                                            LiEntryGeometry,
                                            LiEntryTransforms,
                                            LiEntryPolygons,
                                            FakeNeighbourModulesEntry,
                                            LiEntryMeshIO};
        if (WithModule())
            entries.push_back(RadiosityEntry());
        entries.push_back(LiEntrySessionManager);
        for (LtEntryFunc entry : entries)
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        UseShippedShaderIndex();
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        ASSERT_EQ(FakeShaderDescTagRegister(), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        RlRadiositySetClock(TestClock);
        g_now = 100.0;
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            RlEntityDestroy(*it, 0x40000000);
        BeforeTerminate();
        if (g_rlRegistry)
            LiSystemTerminate();
        RlRadiositySetClock(nullptr);
        EXPECT_EQ(FakeSessionViews().live, 0) << "every description given back";
        EXPECT_EQ(FakeSessionViews().tonesLive, 0) << "every tone shader released";
        EXPECT_EQ(FakeRadiosity().refinements, 0) << "every refinement destroyed";
        FakeSessionViewsReset();
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        EXPECT_EQ(ScratchEntries(), 0) << "scratch files are unlinked at once";
        rmdir(m_scratch.c_str());
    }
    int ScratchEntries() const
    {
        int n = 0;
        if (DIR *d = opendir(m_scratch.c_str())) {
            while (dirent *e = readdir(d))
                n += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
            closedir(d);
        }
        return n;
    }
    LtEntity Session(const char *name)
    {
        LtEntity s = RlSessionCreate(name, nullptr);
        EXPECT_NE(s, nullptr);
        m_made.push_back(s);
        return s;
    }
    static RlRadiosityState *StateOf(LtEntity session) { return &RlSessionRecordOf(session)->radiosity; }
    // Gives the module a solution and the state the phase.
    static void Solve(RlRadiosityState *s, int phase)
    {
        ASSERT_EQ(RlRadiosityStateMakeCurrent(s), 0u);
        ASSERT_EQ(LiExecute(0x60005), 0u);
        s->phase = phase;
    }
    static std::vector<std::string> Calls(const char *prefix)
    {
        std::vector<std::string> out;
        for (const std::string &c : FakeRadiosity().calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    LtEntity Control(const ControlValues &v)
    {
        LtShader shader = LiShaderCreate(0x8C0001, "radiosity control");
        EXPECT_NE(shader, nullptr);
        const LtData values[] = {Real(v.first),
                                 Real(v.second),
                                 Real(v.third),
                                 Word(LtTypeBoolean, v.primaries),
                                 Word(LtTypeBoolean, v.secondaries),
                                 Real(v.interval)};
        const char *names[] = {"first phase convergence",   "second phase convergence",
                               "third phase convergence",   "render during primaries",
                               "render during secondaries", "update interval"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(LiShaderSetArg(shader, names[i], &values[i]), 0u) << names[i];
        LtEntity e = RlRadiosityControlEntityCreate("control", shader);
        EXPECT_NE(e, nullptr);
        m_made.push_back(e);
        return e;
    }
    // A session view of the session showing a scene, with the control
    // entity; the session owns the view, the view its scene and control.
    RlRadiosityViewState *View(LtEntity session, LtEntity control)
    {
        LtEntity view = RlSessionViewCreate("view", session, nullptr, nullptr, nullptr);
        EXPECT_NE(view, nullptr);
        LtEntity scene = RlSceneEntityCreate("scene");
        EXPECT_NE(scene, nullptr);
        EXPECT_EQ(LiEntitySetEntity(view, scene, nullptr, 0x20000), 0u);
        if (control) {
            m_made.erase(std::remove(m_made.begin(), m_made.end(), control), m_made.end());
            EXPECT_EQ(LiEntitySetEntity(view, control, nullptr, 0x20000), 0u);
        }
        RlRadiosityViewState *r = RlRadiosityViewStateOf(RlSessionViewRecordOf(view));
        EXPECT_NE(r, nullptr);
        return r;
    }
    static LtEntity EntityOf(RlRadiosityViewState *v, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(v->view, code, &d), 0u);
        return static_cast<LtEntity>(d.value.ptr);
    }
    // The view's radiosity flags, as the application writes them.
    static LtStatus SetRadiosityFlags(RlRadiosityViewState *v, LtNat32 flags)
    {
        const LtData d = Word(LtTypeBitfield, flags);
        return LiEntitySetVariable(v->view, 0xB0C032, &d);
    }
    std::vector<LtEntity> m_made;
    std::string m_scratch, m_oldTmp;
    bool m_hadTmp = false;
};

} // namespace radiosity_test
