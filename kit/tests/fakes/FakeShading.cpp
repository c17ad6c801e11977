// A stand-in for the kit's shading services (module 27) as the render
// light lists use them: shadows made for a list of light shaders, each
// recorded, with a status a test sets; shadows destroyed; a validity a
// test sets per shader; environment objects, counted, filled from an
// environment interface shader with a status a test sets.
#include "FakeShading.h"
#include "sn_lower.h"

#include "FakeEntityCreators.h"
#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "liitface.h"

#include <string>
#include <utility>

FakeShadingRecord &FakeShadingCalls()
{
    static FakeShadingRecord record;
    return record;
}

LtStatus LiLightListCreateShadows(LtShaderReference *list)
{
    FakeShadingRecord &r = FakeShadingCalls();
    std::vector<LtShader> batch;
    for (LtShaderReference *n = list; n;) {
        batch.push_back(n->shader);
        n = n->next == list ? nullptr : n->next;
    }
    r.batches.push_back(batch);
    // The progress callback is told once per map made.
    if (r.onMap)
        while (const RlShadowQueueEntry *e = RlShadowQueueCurrent(nullptr)) {
            r.onMap(*e);
            RlShadowQueueMapDone();
        }
    return r.createStatus;
}

LtStatus LiLightDestroyShadow(LtShader light)
{
    ++FakeShadingCalls().destroyed[light];
    return 0;
}

// A light's map is the light shader itself here.
RlShadowMap *RlLightShadowMapOf(LtShader light)
{
    return reinterpret_cast<RlShadowMap *>(light);
}

LtStatus LiLightShadowMapGetValid(RlShadowMap *map, LtInt32 *valid)
{
    *valid = FakeShadingCalls().valid.count(reinterpret_cast<LtShader>(map)) ? 1 : 0;
    return 0;
}

namespace
{

LtShaderReference *&CurrentLightList()
{
    static LtShaderReference *list = nullptr;
    return list;
}

} // namespace

LtShaderReference *LiLightListGet(void)
{
    return CurrentLightList();
}

LtStatus LiLightListSet(LtShaderReference *list)
{
    CurrentLightList() = list;
    return 0;
}

LtEnvironment RlEnvironmentRecordAllocate()
{
    if (FakeShadingCalls().allocationFails)
        return nullptr;
    ++FakeShadingCalls().environments;
    return new _LtEnvironment;
}

// The shader must be an environment interface; the fill records its
// prototype and file names and answers the status a test set.
LtStatus RlEnvironmentFromShader(LtEnvironment environment, LtShader shader)
{
    if (!environment || !shader || LiInterfaceGetClass(shader) != 0x8C000A)
        return 0x20000012;
    environment->kind = FakeShaderName(shader);
    environment->files.clear();
    // The face file names the shader was given (the empty defaults are none).
    LtNat32 shaderClass = 0, count = 0;
    const char *kind = nullptr;
    const char *const *names = nullptr;
    if (LiShaderEnquire(shader, &shaderClass, &kind, &count, &names) == 0)
        for (LtNat32 i = 0; i < count; ++i) {
            LtData value{};
            const std::string name = names[i] ? names[i] : "";
            const std::string suffix = " file name";
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                LiShaderGetArg(shader, names[i], &value) == 0 && value.type == LtTypeString &&
                value.value.str && *value.value.str)
                environment->files[name] = value.value.str;
        }
    ++environment->fills;
    return FakeShadingCalls().fillStatus;
}

LtStatus LiEnvironmentDestroy(LtEnvironment environment)
{
    if (!environment)
        return 0x20000012;
    --FakeShadingCalls().environments;
    delete environment;
    return 0;
}

void FakeShadingAddEnvironmentShaders()
{
    FakeShaderIndexAddEnvironments();
    LtData none{}, empty{}, word{};
    none.type = LtTypeGenericPtr;
    empty.type = LtTypeString;
    empty.value.str = "";
    word.type = LtTypeNat32;
    word.value.n32 = 0x8C000A;
    for (const char *name : {"fixed cube map", "infinite cube map"}) {
        std::vector<TestShaderParameter> parameters = {{"interface class", LtTypeNat32, word}};
        // The face pairs as the cube map shaders name them, negative x first.
        static const char *const kFaces[6] = {"negative x", "positive x", "negative y",
                                              "positive y", "negative z", "positive z"};
        std::string names[12];
        for (LtNat32 k = 0; k < 6; ++k) {
            names[2 * k] = std::string(kFaces[k]) + " image";
            names[2 * k + 1] = std::string(kFaces[k]) + " file name";
        }
        for (LtNat32 k = 0; k < 6; ++k) {
            parameters.push_back({names[2 * k].c_str(), LtTypeGenericPtr, none});
            parameters.push_back({names[2 * k + 1].c_str(), LtTypeString, empty});
        }
        if (std::string(name) == "fixed cube map") {
            LtData origin{}, unit{};
            origin.type = LtTypePoint;
            unit.type = LtTypeDouble;
            unit.value.d = 1;
            parameters.push_back({"centre", LtTypePoint, origin});
            parameters.push_back({"size", LtTypeDouble, unit});
        }
        TestShaderDefine(0x8C0001, name, 1, parameters);
    }
    TestShaderDefine(0x8C0001, "none", 1, {{"interface class", LtTypeNat32, word}});
    // What the faces' materials are made of.
    TestShaderDefine(0x50001, "wrapped image", 1,
                     {{"image", LtTypeGenericPtr, none}, {"file name", LtTypeString, empty}});
    TestShaderDefine(0x50002, "constant", 1, {});
    TestShaderDefine(0x50003, "none", 1, {});
    TestShaderDefine(0x50004, "none", 1, {});
}
