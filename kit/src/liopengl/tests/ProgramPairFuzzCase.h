// One program pair case from a byte string, shared by the program pair
// fuzz target and the replay of its seeds: the shaders it picks among, the
// reading of the input, and the case itself, which answers the first fault
// it finds (none: null).
#pragma once

#include "ProgramPairShaders.h"
#include "og_gpupr.h"
#include "og_state.h"
#include "si_slist.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace programfuzz
{

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    LtNat32 Word()
    {
        LtNat32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    // Up to n bytes of the input as text (no NUL inside).
    std::string Text(size_t n)
    {
        std::string text;
        for (size_t i = 0; i < n && m_at < m_size; ++i) {
            const char c = static_cast<char>(m_data[m_at++]);
            text += c ? c : ' ';
        }
        return text;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Shaders whose generator flags and uniforms the fuzzer picks among: eight
// of each slot class, each with a uniform of every value type the program
// texts know, and flags spread over every global a program may use.
inline constexpr int kVariants = 8;
inline constexpr LtNat32 kSlotClasses[] = {0x50001, 0x50002, 0x50003, 0x50004};

inline std::string VariantName(LtNat32 shaderClass, int i)
{
    return "fuzz cg " + std::to_string(shaderClass & 0xF) + " " + std::to_string(i);
}

inline LtStatus VariantShadersConstruct()
{
    LtStatus status = programtest::PairShadersConstruct();
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    for (const char *light : {"spot", "sun", "ambient", "eye", "area"})
        status |= lmtest::Construct({.shaderClass = 0x50008, .name = light, .entries = {{4, reset}}});
    // The prototypes keep their names: the strings never move.
    static std::vector<std::string> names;
    names.reserve(std::size(kSlotClasses) * kVariants);
    for (LtNat32 shaderClass : kSlotClasses) {
        for (int i = 0; i < kVariants; ++i) {
            names.push_back(VariantName(shaderClass, i));
            FakeShaderDefinition d{.shaderClass = shaderClass,
                                   .name = names.back().c_str(),
                                   .uniforms = {{"f", lmtest::Real(0.5), 0x200},
                                                {"c", lmtest::Triple({1, 0, 0}, LtTypeColour), 0x200},
                                                {"p", lmtest::Triple({0, 1, 0}, LtTypePoint), 0x200},
                                                {"v", lmtest::Triple({0, 0, 1}, LtTypeVector), 0x200},
                                                {"n", lmtest::Integer(3), 0x200}},
                                   .entries = {{4, reset}}};
            d.defaultFlags[0] = LtNat32(i % 3);
            d.defaultFlags[7] = (0x9E3779B9u * LtNat32(i + 1) * (shaderClass & 0xF)) & kRlGpuDeclared;
            status |= lmtest::Construct(d);
        }
    }
    return status;
}

inline const char *TextFault(const RlOpenGLProgramText *t)
{
    if (!t)
        return "a pair has no text record";
    if (!t->buffer)
        return nullptr;
    if (t->length >= t->capacity)
        return "a text is as long as its buffer or longer";
    if (std::strlen(t->buffer) != t->length)
        return "a text does not end at its length";
    return nullptr;
}

inline const char *RunInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    RlOpenGLState *s = RlOpenGLStateGet();
    const char *fault = nullptr;
    s->textureBakeOptions = in.Byte() & 0xF;
    s->maxTextureSize = 1u << (in.Byte() % 6);

    // One fuzzed function text, on one of the variant shaders.
    const LtNat32 textClass = kSlotClasses[in.Byte() % 4];
    const int textVariant = in.Byte() % kVariants;
    // Prototypes keep the text they are given: each keeps its own string,
    // replaced only as it is handed the new one.
    static std::map<std::string, std::string> bodies;
    const std::string textName = VariantName(textClass, textVariant);
    std::string &body = bodies[textName];
    body = in.Text(in.Byte() < 128 ? in.Byte() : in.Word() % 20000);
    if (programtest::WithCgText(textClass, textName.c_str(), body.c_str()))
        fault = fault ? fault : "a function text cannot be set";

    static const char *const kLights[] = {"point", "spot",    "distant", "goniometric", "sun",
                                          "eye",   "ambient", "area",    "test unknown"};
    std::vector<LtShader> lights;
    LtShaderReference *list = nullptr;
    const int count = in.Byte() % 21;
    for (int i = 0; i < count; ++i) {
        LtShader light = LiShaderCreate(0x50008, kLights[in.Byte() % 9]);
        if (!light)
            continue;
        lights.push_back(light);
        list = LiShaderReferenceAppend(list, LiShaderReferenceCreate(light));
    }
    const LtStatus lightStatus = RlOpenGLProgramLightsSet(list);
    if (lightStatus != 0 && lightStatus != kRlGpuNoMemory)
        fault = fault ? fault : "the program lights answer an unknown status";
    if (s->programLightCount > 6)
        fault = fault ? fault : "more than six program lights";

    LtMaterial material = LiMaterialCreate();
    if (!material) {
        RlOpenGLProgramLightsFree();
        if (list)
            LiShaderReferenceDestroy(list, 0);
        for (LtShader light : lights)
            LiShaderDestroy(light);
        return "a material cannot be made";
    }
    static const char *const kColours[] = {"test cg colour", "test cg pattern", "wrapped image",
                                           "test colour"};
    for (LtNat32 shaderClass : kSlotClasses) {
        const uint8_t pick = in.Byte();
        if (pick < 160) {
            LiMaterialSetShaderByPrototype(material, shaderClass,
                                           VariantName(shaderClass, pick % kVariants).c_str());
        } else if (shaderClass == 0x50001) {
            LiMaterialSetShaderByPrototype(material, shaderClass, kColours[pick % 4]);
        } else if (shaderClass == 0x50002 && (pick & 1)) {
            LiMaterialSetShaderByPrototype(material, shaderClass, "test cg plastic");
        }
    }

    RlOpenGLProgramPair pair{};
    const LtStatus built = RlOpenGLProgramPairBuild(material, &pair);
    if (built == 0) {
        const LtStatus generated = RlOpenGLProgramGenerate(&pair);
        if (generated != 0 && generated != 2 && generated != kRlGpuNoMemory)
            fault = fault ? fault : "generation answers an unknown status";
        for (const RlOpenGLProgramText *t : {pair.vertex, pair.fragment})
            if (const char *textFault = TextFault(t))
                fault = fault ? fault : textFault;
        if (RlOpenGLProgramPairIsCurrent(&pair) != 1)
            fault = fault ? fault : "a pair just built is not current";
    }
    RlOpenGLProgramPairFree(&pair);

    RlOpenGLProgramLightsFree();
    if (list)
        LiShaderReferenceDestroy(list, 0);
    for (LtShader light : lights)
        LiShaderDestroy(light);
    LiMaterialDestroy(material);
    return fault;
}

} // namespace programfuzz
