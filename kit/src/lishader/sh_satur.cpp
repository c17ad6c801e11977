// The estimated pixel saturation level: the brightest light the scene's
// lights give anywhere in its bounds, sampled along two diagonals of the
// scene box, or what the foreground (over the background) adds when that
// is brighter. Renderers cut off light rays and scale images by it when
// neither tone shaders nor colour clamping fix the level.
#include "sh_falof.h"

#include "lishader.h"
#include "sh_light.h"
#include "si_light.h"

struct LtReference;
LI_EXPORT LtStatus LiBoundsGet(double *bounds);
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT LtStatus LiShaderAliasPrerender(LtShader shader, void *alias);
LI_EXPORT LtStatus LiShaderAliasPostrender(LtShader shader, void *alias);

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kNothingFound = 0x20000002;
// Points on each diagonal, the first at one corner of the scene box and the
// last at the opposite one.
constexpr int kDiagonalPoints = 11;
// The level before any point was sampled: below every sum of colours.
constexpr double kNoLevel = -1e-20;
// A point of the second diagonal counts three times its light.
constexpr double kSecondDiagonalWeight = 3;

double Sum(const double *c)
{
    return c[0] + c[1] + c[2];
}

// Every light of the list in force, with its record, once each.
template <typename F>
void EachLight(F visit)
{
    auto *list = reinterpret_cast<RlGenericReference *>(RlLightListCurrent());
    if (!list)
        return;
    RlGenericReference *at = list->next;
    do {
        if (auto *light = static_cast<LtShader>(at->data))
            visit(light, LiLightAliasGetLight(light));
        at = at->next;
    } while (at && at != list->next);
}

bool HasLights()
{
    bool any = false;
    EachLight([&](LtShader, LtGenericLight record) { any = any || record; });
    return any;
}

bool HasPrimitives()
{
    return LiPrimitiveListGet();
}

// The summed colour of every light's samples at the point, unshadowed.
void LightAt(const double *point, double *colour)
{
    colour[0] = colour[1] = colour[2] = 0;
    EachLight([&](LtShader light, LtGenericLight record) {
        if (!record)
            return;
        LtLightSample samples = nullptr;
        if (LiLightIlluminatePoint(light, 0, nullptr, nullptr, point, nullptr, 0, 1, 0, &samples) != 0)
            return;
        LtLightSample s = samples;
        while (s) {
            for (int i = 0; i < 3; ++i)
                colour[i] += s->colour[i];
            s = s->visible;
            if (s == samples)
                break;
        }
    });
}

// The brightest light along the two diagonals of the box (x, X, y, Y, z,
// Z): the first from the minimum corner with x, y and z rising, the second
// from (X, y, Z) with x and z falling and y rising. Answers whether a level
// was found.
bool LevelFromLights(const double *box, double *level)
{
    level[0] = level[1] = level[2] = kNoLevel;
    const double step[3] = {(box[1] - box[0]) / (kDiagonalPoints - 1),
                            (box[3] - box[2]) / (kDiagonalPoints - 1),
                            (box[5] - box[4]) / (kDiagonalPoints - 1)};
    bool found = false;
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        const double weight = diagonal == 0 ? 1 : kSecondDiagonalWeight;
        for (int k = 0; k < kDiagonalPoints; ++k) {
            const double point[3] = {diagonal == 0 ? box[0] + k * step[0] : box[1] - k * step[0],
                                     box[2] + k * step[1],
                                     diagonal == 0 ? box[4] + k * step[2] : box[5] - k * step[2]};
            double colour[3];
            LightAt(point, colour);
            if (Sum(colour) > Sum(level)) {
                for (int i = 0; i < 3; ++i)
                    level[i] = weight * colour[i];
                found = true;
            }
        }
    }
    return found;
}

} // namespace

LtStatus RlPixelSaturationEstimate(double *colour)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !colour)
        return kBadArgument;
    double level[3] = {kNoLevel, kNoLevel, kNoLevel};
    bool found = false;
    if (HasLights() && HasPrimitives()) {
        double box[6];
        if (LtStatus status = LiBoundsGet(box))
            return status;
        if (LtStatus status = RlShaderGlobalsPush(c))
            return status;
        EachLight([](LtShader light, LtGenericLight record) {
            if (!record)
                return;
            LiLightGenericLightInitialise(record);
            LiShaderAliasPrerender(light, record);
        });
        found = LevelFromLights(box, level);
        EachLight([](LtShader light, LtGenericLight record) {
            if (record)
                LiShaderAliasPostrender(light, record);
        });
        RlShaderGlobalsPop(c);
    }
    // The foreground adds to what shows behind it; a background alone is
    // what a pixel shows where no light reaches.
    double candidate = 0;
    bool haveCandidate = true;
    if (c->foregroundShader)
        candidate = c->foregroundScale + (c->backgroundShader ? c->backgroundScale : 0);
    else if (c->backgroundShader)
        candidate = c->backgroundScale;
    else
        haveCandidate = false;
    if (haveCandidate && (!found || 3 * candidate > Sum(level))) {
        level[0] = level[1] = level[2] = candidate;
        found = true;
    }
    if (!found)
        return kNothingFound;
    for (int i = 0; i < 3; ++i)
        colour[i] = level[i];
    return 0;
}
