// The pixel-format chooser: every descriptor of a list is examined in
// order; a candidate must be RGBA, support OpenGL, carry every required
// flag and pass the acceleration, colour, depth and buffering rules, and
// it replaces the best so far only when a rule makes it better. It reads
// nothing but its arguments, so the rules are tested over tables.
#include "od_state.h"

namespace
{

enum class Verdict
{
    Refuse,
    Better,
    Same
};

enum class Acceleration
{
    Hardware,
    GenericAccelerated,
    GenericSoftware
};

Acceleration ClassOf(const RlOGLDrvPixelFormat &f)
{
    if (f.flags & RL_OGLDRV_PF_GENERIC_ACCELERATED)
        return Acceleration::GenericAccelerated;
    if (f.flags & RL_OGLDRV_PF_GENERIC_FORMAT)
        return Acceleration::GenericSoftware;
    return Acceleration::Hardware;
}

// The rules give their verdict on a candidate against the best so far (none
// for the first candidate that passes); "better" carries what earlier
// rules decided, since some refusals hold only when nothing was better yet.
Verdict AccelerationRule(LtInt32 rule, const RlOGLDrvPixelFormat &c, const RlOGLDrvPixelFormat *best,
                         bool better)
{
    const Acceleration a = ClassOf(c);
    switch (rule) {
    case 1:
        if (a == Acceleration::GenericAccelerated)
            return Verdict::Refuse;
        if (!best)
            return Verdict::Same;
        if (a == Acceleration::Hardware && ClassOf(*best) != Acceleration::Hardware)
            return Verdict::Better;
        if (a == Acceleration::GenericSoftware && ClassOf(*best) == Acceleration::Hardware && !better)
            return Verdict::Refuse;
        return Verdict::Same;
    case 3:
        return a == Acceleration::GenericSoftware ? Verdict::Refuse : Verdict::Same;
    case 4:
        return a == Acceleration::GenericAccelerated ? Verdict::Same : Verdict::Refuse;
    case 5:
        return a == Acceleration::Hardware ? Verdict::Same : Verdict::Refuse;
    case 2:
    case 6:
        return a == Acceleration::GenericSoftware ? Verdict::Same : Verdict::Refuse;
    default:
        return Verdict::Same;
    }
}

// More (or, with fewer preferred, less) of a quantity: better against the
// best, refused on the other side unless already better.
Verdict Prefer(LtNat32 candidate, const LtNat32 *best, bool more, bool better)
{
    if (!best || candidate == *best)
        return Verdict::Same;
    if ((candidate > *best) == more)
        return Verdict::Better;
    return better ? Verdict::Same : Verdict::Refuse;
}

Verdict Exactly(LtNat32 candidate, LtNat32 wanted)
{
    return candidate == wanted ? Verdict::Same : Verdict::Refuse;
}

Verdict ColourRule(const RlOGLDrvPixelFormatRules &rules, const RlOGLDrvPixelFormat &c,
                   const RlOGLDrvPixelFormat *best, bool better)
{
    const LtNat32 *b = best ? &best->colourBits : nullptr;
    switch (rules.colour) {
    case 1:
        return c.colourBits == 0 ? Verdict::Refuse : Prefer(c.colourBits, b, false, better);
    case 2:
        return Exactly(c.colourBits, 8);
    case 3:
        return Exactly(c.colourBits, 16);
    case 4:
        return Exactly(c.colourBits, 24);
    case 5:
        return c.colourBits == 0 ? Verdict::Refuse : Prefer(c.colourBits, b, true, better);
    case 6:
        return Exactly(c.colourBits, rules.colourBits);
    default:
        return Verdict::Same;
    }
}

// Depth rule 2 wants a moderate depth: at least 16 bits and, above that,
// as few as will do.
constexpr LtNat32 kModerateDepth = 16;

Verdict DepthRule(LtInt32 rule, const RlOGLDrvPixelFormat &c, const RlOGLDrvPixelFormat *best, bool better)
{
    const LtNat32 *b = best ? &best->depthBits : nullptr;
    switch (rule) {
    case 0:
        return Prefer(c.depthBits, b, false, better);
    case 2:
        if (c.depthBits == 0)
            return Verdict::Refuse;
        if (!best)
            return Verdict::Same;
        if (c.depthBits >= kModerateDepth && c.depthBits < best->depthBits)
            return Verdict::Better;
        if (best->depthBits >= kModerateDepth && c.depthBits > best->depthBits && !better)
            return Verdict::Refuse;
        return Verdict::Same;
    case 3:
        return Exactly(c.depthBits, 16);
    case 4:
        return Exactly(c.depthBits, 24);
    case 5:
        return Exactly(c.depthBits, 32);
    case 6:
        return c.depthBits == 0 ? Verdict::Refuse : Prefer(c.depthBits, b, true, better);
    default:
        return Verdict::Same;
    }
}

Verdict BufferingRule(LtInt32 rule, const RlOGLDrvPixelFormat &c)
{
    const bool doubled = (c.flags & RL_OGLDRV_PF_DOUBLE_BUFFER) != 0;
    if (rule == 1)
        return doubled ? Verdict::Refuse : Verdict::Same;
    if (rule == 2)
        return doubled ? Verdict::Same : Verdict::Refuse;
    return Verdict::Same;
}

bool NeedsPalette(const RlOGLDrvPixelFormat &f)
{
    return (f.flags & (RL_OGLDRV_PF_NEED_PALETTE | RL_OGLDRV_PF_NEED_SYSTEM_PALETTE)) != 0;
}

// Whether the candidate replaces the best so far; false also when it is
// refused.
bool Replaces(const RlOGLDrvPixelFormatRules &rules, const RlOGLDrvPixelFormat &c,
              const RlOGLDrvPixelFormat *best)
{
    bool better = false;
    auto apply = [&](Verdict v) {
        if (v == Verdict::Refuse)
            return false;
        better = better || v == Verdict::Better;
        return true;
    };
    if (!apply(AccelerationRule(rules.acceleration, c, best, better)) ||
        !apply(ColourRule(rules, c, best, better)) || !apply(DepthRule(rules.depth, c, best, better)) ||
        !apply(BufferingRule(rules.buffering, c)))
        return false;
    if (!best || better)
        return true;
    if (c.stencilBits != best->stencilBits)
        return c.stencilBits > best->stencilBits;
    const bool copyCandidate = (c.flags & RL_OGLDRV_PF_SWAP_COPY) != 0;
    const bool copyBest = (best->flags & RL_OGLDRV_PF_SWAP_COPY) != 0;
    if (copyBest != copyCandidate)
        return copyCandidate;
    return NeedsPalette(*best) && !NeedsPalette(c);
}

} // namespace

LtNat32 RlOGLDrvPixelFormatChoose(const RlOGLDrvPixelFormat *formats, LtNat32 count,
                                  const RlOGLDrvPixelFormatRules &rules)
{
    if (!formats)
        return 0;
    const LtNat32 required = rules.requiredFlags | RL_OGLDRV_PF_SUPPORT_OPENGL;
    LtNat32 chosen = 0;
    for (LtNat32 i = 0; i < count; ++i) {
        const RlOGLDrvPixelFormat &c = formats[i];
        if (c.pixelType != RL_OGLDRV_PF_TYPE_RGBA || (c.flags & required) != required)
            continue;
        if (Replaces(rules, c, chosen ? &formats[chosen - 1] : nullptr))
            chosen = i + 1;
    }
    return chosen;
}
