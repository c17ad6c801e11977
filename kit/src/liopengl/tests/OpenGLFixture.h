// A kit for the OpenGL renderer's tests: the memory module, the shader
// database, the kit's virtual machine, the shading module, geometry,
// transforms, views and the standard shaders, among them those the renderer
// makes at initialise ("z plane", "auto axis", "plain coverage", the "eye"
// light), run by a module of the test before the renderer's, and the renderer
// itself; the OpenGL driver runs in mode 2 over the test's own EGL
// context, through the recorder of its calls.
//
// OpenGLModuleTest needs no OpenGL; OpenGLDrawTest adds a current context
// with a framebuffer object and skips when the machine has none.
#pragma once

#include "FakeOGLDrv.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "lishader.h"
#include "ligeom.h"
#include "GlTestContext.h"
#include "OpenGLTestShaders.h"
#include "KitTestFixture.h"
#include "liopengl.h"
#include "lipoly.h"
#include "lishslte.h"
#include "livm.h"
#include "liview.h"
#include "lixform.h"
#include "og_state.h"
#include "ss_entry.h"

#include <gtest/gtest.h>

LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
// The OpenGL driver (in mode 2 under the recorder of its calls).
LI_EXPORT LtStatus LiEntryOGLDrv(LtNat32 query, LtData *answer);

namespace opengltest
{

inline LtStatus TestShadersEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 242},
        .initialise = MakeTestShaders,
        .name = "opengl test shaders",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

inline LtStatus InstallShading()
{
    return LiInstallModule(LiEntryShader);
}

} // namespace opengltest

class OpenGLModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeOGLDrvReset();
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        // The shading module declares its primitive properties (material
        // and texture space) on the geometry module's primitives, so it is
        // initialised after that module.
        for (LtEntryFunc entry : {LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, LiEntryView})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(opengltest::InstallShading(), 0u);
        for (LtEntryFunc entry : {LiEntrySuperLiteShaders, opengltest::TestShadersEntry})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryOGLDrv), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryOpenGL), 0u);
        RecordDiagnostics();
        const LtStatus started = LiSystemStart();
        for (const RecordedDiagnostic &d : Recorded())
            if (started)
                ADD_FAILURE() << "diagnostic " << d.message << " of module " << d.module << " status "
                              << std::hex << d.status;
        ASSERT_EQ(started, 0u);
        Recorded().clear();
        ASSERT_NE(RlOpenGLStateGet(), nullptr);
    }
    void TearDown() override
    {
        EndKit();
        FakeOGLDrvReset();
    }
    // Modules a test installs before the renderer.
    virtual void InstallMore() {}

    static RlOpenGLState &State() { return *RlOpenGLStateGet(); }
    static LtStatus Set(LtNat32 code, LtData value) { return LiControlSet(code, &value); }
    static LtData Get(LtNat32 code, LtStatus *status = nullptr)
    {
        LtData value{};
        const LtStatus s = LiControlGet(code, &value);
        if (status)
            *status = s;
        return value;
    }
};

class OpenGLDrawTest : public OpenGLModuleTest
{
protected:
    virtual int Width() const { return 64; }
    virtual int Height() const { return 64; }
    void SetUp() override
    {
        std::string reason;
        if (!m_gl.Create(Width(), Height(), &reason))
            GTEST_SKIP() << "no OpenGL here: " << reason;
        OpenGLModuleTest::SetUp();
    }
    void TearDown() override
    {
        OpenGLModuleTest::TearDown();
        m_gl.Destroy();
    }
    GlTestContext m_gl;
};
