// Whether the scan-line renderer shades a primitive per sample rather than
// per pixel.
#include "si_meta.h"

#include <unordered_set>
#include <vector>

LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);

namespace
{

// Anti-aliasing modes under which a shader may ask for per-sample shading.
constexpr LtNat32 kPerSampleModes = 0x2 | 0x8 | 0x20;
constexpr LtNat32 kPerSampleBit = 0x1;

// Whether the shader, or a shader among its arguments at any depth, has
// the per-sample bit in its flag word 4. A graph of shaders that name each
// other is walked once.
bool AsksPerSample(LtShader root)
{
    std::vector<LtShader> pending{root};
    std::unordered_set<LtShader> seen{root};
    while (!pending.empty()) {
        LtShader s = pending.back();
        pending.pop_back();
        LtNat32 flags = 0;
        if (LiShaderGetFlags(s, 4, &flags) == 0 && (flags & kPerSampleBit))
            return true;
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        if (LiShaderEnquire(s, &shaderClass, &name, &count, &names) != 0)
            continue;
        for (LtNat32 i = 0; i < count; ++i) {
            LtData value{};
            if (RlShaderArgGetValueByIndex(s, i, &value) == 0 && value.type == LtTypeShader &&
                value.value.ptr) {
                auto argument = static_cast<LtShader>(value.value.ptr);
                if (seen.insert(argument).second)
                    pending.push_back(argument);
            }
        }
    }
    return false;
}

} // namespace

LtNat32 LiScanSampleMethod(_LtPrimitive *primitive)
{
    _LtMaterial *m = primitive ? LiPrimitiveGetMaterial(primitive) : nullptr;
    if (!m)
        return 0;
    // The material's own word: a material that needs ray tracing (the flag
    // the image shader table gathers for the image) is shaded per sample.
    if (m->needsRayTracing)
        return 1;
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !(c->aaModeFlags & kPerSampleModes))
        return 0;
    for (int slot : {kRlSlotDisplacement, kRlSlotTransparency, kRlSlotColour, kRlSlotReflectance})
        if (LtShader s = m->slots[slot]; s && AsksPerSample(s))
            return 1;
    return 0;
}
