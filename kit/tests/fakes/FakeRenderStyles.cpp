#include "FakeRenderStyles.h"
#include "if_vars.h"
#include "FakeShaderConstructors.h"

FakeRenderStyleScript &FakeRenderStyle()
{
    static FakeRenderStyleScript script;
    return script;
}

std::vector<std::string> &FakeShaderCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::vector<std::string> &FakeBuiltInCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::map<std::string, LtStatus> &FakeBuiltInFailures()
{
    static std::map<std::string, LtStatus> failures;
    return failures;
}

void FakeRenderStylesReset()
{
    FakeRenderStyle() = FakeRenderStyleScript{};
    FakeShaderCalls().clear();
    FakeBuiltInCalls().clear();
    FakeBuiltInFailures().clear();
}

LtStatus FakeShaderCalled(LtShader shader, const char *call)
{
    if (!shader)
        return 0x12;
    FakeShaderCalls().push_back(call);
    auto it = FakeRenderStyle().statuses.find(call);
    return it == FakeRenderStyle().statuses.end() ? 0 : it->second;
}

namespace
{

LtStatus BuiltIn(const char *name)
{
    FakeBuiltInCalls().push_back(name);
    auto it = FakeBuiltInFailures().find(name);
    return it == FakeBuiltInFailures().end() ? 0 : it->second;
}

} // namespace

// Executing a shader belongs to the shader module, not to the database.
LtStatus LiShaderExecute(LtShader shader)
{
    LtStatus status = FakeShaderCalled(shader, "execute");
    if (shader && FakeRenderStyle().duringExecute)
        FakeRenderStyle().duringExecute();
    return status;
}

// Every constructor but the displacement pipeline's, which the session
// manager defines itself: its stub is made under a name nothing calls.
#define rls_add_displacement_pipeline FakeUnusedDisplacementPipelineStub
LtStatus FakeUnusedDisplacementPipelineStub(void);
#define FAKE_BUILT_IN(name)                                                                                  \
    LtStatus name(void)                                                                                      \
    {                                                                                                        \
        return BuiltIn(#name);                                                                               \
    }
// The standard set's render styles ("vector", "simple shaded",
// "photorealistic") are the tests' own: no stand-in is made of them either.
#define rls_vector_interface FakeUnusedVectorStub
#define rls_simple_shaded_interface FakeUnusedSimpleShadedStub
#define rls_photorealistic_interface FakeUnusedPhotorealisticStub
LtStatus FakeUnusedVectorStub(void);
LtStatus FakeUnusedSimpleShadedStub(void);
LtStatus FakeUnusedPhotorealisticStub(void);
RL_BUILT_IN_SHADERS(FAKE_BUILT_IN)
#undef FAKE_BUILT_IN
#undef rls_add_displacement_pipeline
#undef rls_vector_interface
#undef rls_simple_shaded_interface
#undef rls_photorealistic_interface

namespace
{

// The entries are handed the instance's data, which a live shader has.
LtStatus RecordedEntry(void *data, const char *call)
{
    if (!data)
        return 0x12;
    FakeShaderCalls().push_back(call);
    auto it = FakeRenderStyle().statuses.find(call);
    return it == FakeRenderStyle().statuses.end() ? 0 : it->second;
}

LtStatus ResetEntry(void *data)
{
    return RecordedEntry(data, "reset");
}

LtStatus PrerenderEntry(void *data)
{
    return RecordedEntry(data, "prerender");
}

LtStatus PostrenderEntry(void *data)
{
    return RecordedEntry(data, "postrender");
}

} // namespace

std::vector<struct FakeShaderEntry> FakeRenderStyleEntries()
{
    return {{4, reinterpret_cast<LtFunc>(ResetEntry)},
            {11, reinterpret_cast<LtFunc>(PrerenderEntry)},
            {13, reinterpret_cast<LtFunc>(PostrenderEntry)}};
}
