// GPU program pairs built from whatever a document's shaders may carry:
// random slot shaders (with and without Cg function texts, with uniforms of
// every value type and any generator flags, a function text of any length
// and bytes), a light list of 0 to 20 lights of every kind, and any bake
// options: setting the program lights and building the pair answer a
// status, both texts are generated within their buffers and end at their
// length, and the pair frees cleanly.
#include "FakeOGLDrv.h"
#include "si_entry.h"
#include "GlTestContext.h"
#include "OpenGLTestShaders.h"
#include "ProgramPairFuzzCase.h"
#include "limemman.h"
#include "liogldrv.h"
#include "liopengl.h"
#include "lishslte.h"
#include "livm.h"
#include "liview.h"
#include "lixform.h"
#include "og_gpupr.h"
#include "og_state.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryGeometry(LtNat32 query, LtData *answer);

namespace
{

// What the renderer's tests make before it starts: the standard shaders
// it makes at initialise and the tests' light and material shaders.
LtStatus StartShaders()
{
    return opengltest::MakeTestShaders() | lmtest::LightMaterialShadersConstruct();
}

LtStatus StartShadersEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 243},
        .initialise = StartShaders,
        .name = "program pair fuzz shaders",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

GlTestContext *g_gl = nullptr;
bool g_ready = false;

void Fail(const char *what)
{
    std::fprintf(stderr, "FuzzProgramPair: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_gl = new GlTestContext;
    std::string reason;
    if (!g_gl->Create(16, 16, &reason)) {
        std::fprintf(stderr, "FuzzProgramPair: no OpenGL here (%s); inputs are not built\n", reason.c_str());
        return 0;
    }
    FakeOGLDrvReset();
    LtStatus status = LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine})
        status |= LiInstallModule(entry);
    for (LtEntryFunc entry : {LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntryShader,
                              LiEntrySuperLiteShaders, StartShadersEntry, LiEntryOGLDrv, LiEntryOpenGL})
        status |= LiInstallModule(entry);
    status |= LiSystemStart();
    if (status || !RlOpenGLStateGet())
        Fail("the kit does not start");
    // The shaders are made as the tests make them, once the kit runs.
    if (programfuzz::VariantShadersConstruct())
        Fail("the shaders cannot be made");
    g_ready = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_ready)
        return 0;
    if (const char *fault = programfuzz::RunInput(data, size))
        Fail(fault);
    return 0;
}
