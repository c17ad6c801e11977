#include "TestShaders.h"
#include "FakeShaderConstructors.h"

namespace
{

LtStatus Define(LtNat32 shaderClass, const char *name, LtNat32 version,
                const std::vector<TestShaderParameter> &parameters, const std::vector<LtNat32> &history,
                const std::vector<const char *> &uniforms, const std::vector<struct FakeShaderEntry> &entries)
{
    FakeShaderDefinition definition{.shaderClass = shaderClass, .name = name};
    definition.versions = history.empty() ? std::vector<LtNat32>{version} : history;
    const LtNat32 earliest = definition.versions.front();
    for (const TestShaderParameter &p : parameters) {
        LtData fallback = p.fallback;
        fallback.type = p.type;
        definition.arguments.push_back(
            {.name = p.name, .fallback = fallback, .flags = p.flags, .version = earliest});
    }
    for (const char *uniform : uniforms)
        definition.uniforms.push_back({.name = uniform, .fallback = RlDataReal(0), .version = earliest});
    definition.entries = entries;
    return FakeShaderConstruct(definition);
}

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r;
    d.value.v[1] = g;
    d.value.v[2] = b;
    return d;
}

} // namespace

LtShaderPrototype TestShaderDefine(LtNat32 shaderClass, const char *name, LtNat32 version,
                                   const std::vector<TestShaderParameter> &parameters,
                                   const std::vector<LtNat32> &history,
                                   const std::vector<const char *> &uniforms,
                                   const std::vector<struct FakeShaderEntry> &entries)
{
    // The database would register a second prototype of a class and name
    // beside the first, which look-ups keep finding: a test that defines
    // one twice gets none.
    if (RlShaderPrototypeExists(shaderClass, name) ||
        Define(shaderClass, name, version, parameters, history, uniforms, entries) != 0)
        return nullptr;
    return RlShaderPrototypeFind(shaderClass, name);
}

LtStatus TestShaderDefineDefaults()
{
    const LtData white = Colour(1, 1, 1);
    const LtData none = RlDataPointer(nullptr);
    const LtData empty = RlDataText("");
    auto real = [](double d) { return RlDataReal(d, LtTypeFloat); };
    const std::vector<TestShaderParameter> factors = {{"ambient factor", LtTypeFloat, real(0.5)},
                                                      {"diffuse factor", LtTypeFloat, real(0.5)},
                                                      {"specular factor", LtTypeFloat, real(0.5)},
                                                      {"roughness", LtTypeFloat, real(0.1)},
                                                      {"specular colour", LtTypeColour, white}};
    constexpr LtNat32 kVersion = 0x05060300;
    const struct
    {
        LtNat32 shaderClass;
        const char *name;
        std::vector<TestShaderParameter> parameters;
    } defaults[] = {
        {0x50001, "plain", {{"colour", LtTypeColour, white}}},
        {0x50002, "plastic", factors},
        {0x50002, "matte", factors},
        {0x50003, "none", {}},
        {0x50004, "none", {}},
        {0x50005, "auto axis", {{"scale", LtTypeFloat, real(1)}}},
        {0x50005, "st layout", {{"rotation", LtTypeFloat, real(0)}, {"s scale", LtTypeFloat, real(1)}}},
        {0x50005, "concatenate", {}},
        {0x50008,
         "sun",
         {{"intensity", LtTypeFloat, real(1)},
          {"time", LtTypeGenericPtr, none},
          {"sky type", LtTypeGenericPtr, none}}},
        {0x50008,
         "goniometric",
         {{"intensity", LtTypeFloat, real(1)},
          {"data", LtTypeGenericPtr, none},
          {"free", LtTypeBoolean, RlDataNat32(0, LtTypeBoolean)},
          {"file name", LtTypeString, empty}}},
    };
    LtStatus status = 0;
    for (const auto &d : defaults)
        status |= Define(d.shaderClass, d.name, kVersion, d.parameters, {}, {}, {});
    return status;
}
