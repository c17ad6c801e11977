// The ray-traced passes' tests shade through the real shading module and
// the standard shader set: a primitive's colour is a material of the
// "plain" colour and the "constant" reflectance, or "matte" once the scene
// is lit by a distant light and the ambient light; the background is the
// "plain" background; a clear primitive has the "plain" transparency of
// black. What the ray-trace core asked of the shading module is kept by
// link-time wraps of its calls, each passed on to the module.
#pragma once

#include "lisystem.h"

#include <array>
#include <map>
#include <vector>

struct _LtPrimitive;
struct _LtShader;
struct _LtMaterial;
struct RlGenericReference;

namespace raytest
{

// What the core asked of the shading module (all threads).
struct ShadeCalls
{
    // Eye-ray hits shaded.
    size_t eyeHits = 0;
    // The flags of every empty-pixel shade, in order.
    std::vector<LtNat32> emptyFlags;
    // Each transparency continuation: where it started and where it went.
    std::vector<std::vector<double>> continuations;
};
ShadeCalls &Shaded();
void ShadedClear();

// The scene's looks, made through the shading module's own calls and
// destroyed with the object.
class RayLooks
{
public:
    RayLooks() = default;
    RayLooks(const RayLooks &) = delete;
    RayLooks &operator=(const RayLooks &) = delete;
    ~RayLooks() { Release(); }

    // Shades the primitive in colour c (white for a primitive given none).
    LtStatus Colour(_LtPrimitive *p, const std::array<double, 3> &c);
    // Lets rays through the primitive wholly.
    LtStatus Clear(_LtPrimitive *p);
    // Lights the scene by the ambient light of `ambient` and a distant
    // light of 1 - ambient shining from `towards` (a unit vector towards
    // the light), casting ray-traced shadows when asked. The primitives'
    // colours become matte: colour × (ambient + (1 − ambient) × n · l).
    LtStatus Light(const double towards[3], bool shadows, double ambient = 0.2);
    // The "plain" background of colour c.
    LtStatus Background(const std::array<double, 3> &c);
    void Release();

private:
    _LtMaterial *MaterialOf(_LtPrimitive *p);
    LtStatus Reflectance(_LtMaterial *m);

    std::map<_LtPrimitive *, _LtMaterial *> materials_;
    std::vector<_LtShader *> lights_;
    RlGenericReference *lightList_ = nullptr;
    _LtShader *background_ = nullptr;
    bool lit_ = false;
};

} // namespace raytest
