#include "FakeRenderStyles.h"
#include "FakeShaderDb.h"
#include "if_vars.h"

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

std::vector<std::string> &FakeShaderClasses()
{
    static std::vector<std::string> classes;
    return classes;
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
    FakeShaderClasses().clear();
    FakeBuiltInCalls().clear();
    FakeBuiltInFailures().clear();
}

namespace
{

LtStatus Called(LtShader shader, const char *call)
{
    if (!shader)
        return 0x12;
    FakeShaderCalls().push_back(call);
    auto it = FakeRenderStyle().statuses.find(call);
    return it == FakeRenderStyle().statuses.end() ? 0 : it->second;
}

LtStatus BuiltIn(const char *name)
{
    FakeBuiltInCalls().push_back(name);
    auto it = FakeBuiltInFailures().find(name);
    return it == FakeBuiltInFailures().end() ? 0 : it->second;
}

} // namespace

LtStatus LiShaderReset(LtShader shader)
{
    return Called(shader, "reset");
}

LtStatus LiShaderPrerender(LtShader shader)
{
    return Called(shader, "prerender");
}

LtStatus LiShaderExecute(LtShader shader)
{
    LtStatus status = Called(shader, "execute");
    if (shader && FakeRenderStyle().duringExecute)
        FakeRenderStyle().duringExecute();
    return status;
}

LtStatus LiShaderPostrender(LtShader shader)
{
    return Called(shader, "postrender");
}

// A predefined argument is one the shader's prototype declares.
LtStatus LiShaderGetPredefinedArg(LtShader shader, const char *name, LtData *value, int *found)
{
    if (found)
        *found = 0;
    if (!shader || !name || !value || !found)
        return 0x12;
    *found = LiShaderGetArg(shader, name, value) == 0;
    return 0;
}

LtStatus LiShaderClassCreate(LtNat32 shaderClass, const char *name)
{
    char code[16];
    std::snprintf(code, sizeof code, "%X", shaderClass);
    FakeShaderClasses().push_back(std::string(code) + " " + name);
    return 0;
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
RL_BUILT_IN_SHADERS(FAKE_BUILT_IN)
#undef FAKE_BUILT_IN
#undef rls_add_displacement_pipeline
