/*
 * Supplies light and reflectance shaders for shading points end to end. TestLightsConstruct
 * registers the prototypes whose names the Make functions pass to LiShaderCreate. Each light gets
 * a generic record that points at the caller's light data and has an illuminate function in method
 * slot 19; that function fills one sample, kept in the record's aliasWord, and answers it as a
 * ring. TestLambertSum walks the visible samples of the active groups, and the lambert entry
 * scales the output colour by the sum.
 */
#include "TestLights.h"
#include "FakeShaderConstructors.h"

#include <cmath>

namespace
{

constexpr LtNat32 kLightClass = 0x50008;

LtStatus Quiet(void *)
{
    return 0;
}

LtStatus PointIlluminate(LtGenericLight l, LtNat32, double, double, const double *point, const double *normal,
                         LtLightSample *ring)
{
    *ring = nullptr;
    const auto *light = static_cast<const TestPointLight *>(l->instanceData);
    // Missing light data or a missing point means no light, not an error: the ring stays null and
    // the status is 0.
    if (!light || !point)
        return 0;
    auto sample = static_cast<LtLightSample>(l->aliasWord);
    // The sample is made on the first call and reused afterwards, so each call overwrites what the
    // previous one answered for this record.
    if (!sample) {
        sample = LiLightSampleCreate();
        if (!sample)
            return 0x20000006;
        l->aliasWord = sample;
    }
    double d[3], length = 0;
    for (int i = 0; i < 3; ++i) {
        d[i] = light->position[i] - point[i];
        length += d[i] * d[i];
    }
    length = std::sqrt(length);
    double cosine = 0;
    for (int i = 0; i < 3; ++i) {
        // A point at the light's own position has length 0; the direction is then zero, which
        // avoids a division by zero and gives a diffuse of 0.
        sample->direction[i] = length > 0 ? d[i] / length : 0;
        sample->colour[i] = light->colour[i];
        cosine += normal ? normal[i] * sample->direction[i] : 0;
    }
    // Surfaces facing away are clamped to 0, and without a normal the cosine stays 0. A light at
    // (0, 0, 2) over the origin with normal (0, 0, 1) gives diffuse 1 and distances 2 and 4.
    sample->diffuse = cosine > 0 ? cosine : 0;
    // The distance to the light and its square, as a point light gives them.
    sample->distance[0] = length;
    sample->distance[1] = length * length;
    // Linking the sample to itself closes a ring of one, which the walk in TestLambertSum relies
    // on to stop.
    sample->visible = sample;
    *ring = sample;
    return 0;
}

LtStatus DistantIlluminate(LtGenericLight l, LtNat32, double, double, const double *, const double *normal,
                           LtLightSample *ring)
{
    *ring = nullptr;
    const auto *light = static_cast<const TestDistantLight *>(l->instanceData);
    if (!light)
        return 0;
    auto sample = static_cast<LtLightSample>(l->aliasWord);
    if (!sample) {
        sample = LiLightSampleCreate();
        if (!sample)
            return 0x20000006;
        l->aliasWord = sample;
    }
    double cosine = 0;
    for (int i = 0; i < 3; ++i) {
        sample->direction[i] = light->direction[i];
        sample->colour[i] = light->colour[i];
        // The direction is used as given, without normalising, so its length scales the diffuse
        // term; a length of 2 would double it.
        cosine += normal ? normal[i] * light->direction[i] : 0;
    }
    sample->diffuse = cosine > 0 ? cosine : 0;
    sample->visible = sample;
    *ring = sample;
    return 0;
}

LtStatus Lambert(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    double sum[3];
    TestLambertSum(g, sum);
    // The sum multiplies the colour already in Co: 0.5 with a sum of 0.6 becomes 0.3, and no light
    // at all gives black.
    for (int i = 0; i < 3; ++i)
        g->Co[i] *= sum[i];
    return 0;
}

} // namespace

void TestLambertSum(RlShaderGlobals *g, double *sum)
{
    sum[0] = sum[1] = sum[2] = 0;
    LiShadingInitialiseLights();
    RlGenericReference *active = RlLightGroupActiveListGet();
    if (!active)
        return;
    // The list is held by its last node, so the first is active->next. The loop tests for the end
    // after handling a node, so the last one is included and a list of one node is handled once.
    RlGenericReference *n = active->next;
    do {
        auto *group = static_cast<LtLightGroup>(n->data);
        if (LtLightSample ring = group ? group->visibleSamples : nullptr) {
            LtLightSample s = ring;
            do {
                for (int i = 0; i < 3; ++i)
                    sum[i] += s->colour[i] * s->diffuse;
                // The walk ends on returning to the first sample, and also on null, so an unclosed
                // chain is summed too.
                s = s->visible;
            } while (s && s != ring);
        }
        if (n == active)
            break;
        n = n->next;
    } while (true);
    (void)g;
}

LtStatus TestLightsConstruct()
{
    LtStatus status = 0;
    const LtFunc quiet = reinterpret_cast<LtFunc>(Quiet);
    // Each prototype is checked on its own, so a repeated call adds only those that are absent and
    // answers 0 when none are.
    if (!RlShaderPrototypeExists(kLightClass, "test point"))
        status |=
            FakeShaderConstruct({.shaderClass = kLightClass, .name = "test point", .entries = {{4, quiet}}});
    if (!RlShaderPrototypeExists(kLightClass, "test distant"))
        status |= FakeShaderConstruct(
            {.shaderClass = kLightClass, .name = "test distant", .entries = {{4, quiet}}});
    if (!RlShaderPrototypeExists(kRlReflectanceClass, "lambert")) {
        const LtFunc lambert = reinterpret_cast<LtFunc>(Lambert);
        status |= FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                       .name = "lambert",
                                       .entries = {{2, lambert}, {3, lambert}, {4, quiet}}});
    }
    return status;
}

LtGenericLight TestPointLightBind(LtShader shader, const TestPointLight *light)
{
    LtGenericLight l = LiLightGenericLightCreate(2, 0);
    if (!l)
        return nullptr;
    // The record keeps the caller's pointer, not a copy. The cast only fits the field's type, as
    // the illuminate function reads the data through a const pointer.
    l->instanceData = const_cast<TestPointLight *>(light);
    // A light with a place, as the kit's point lights mark themselves.
    l->flags |= 0x2;
    l->methods[19] = reinterpret_cast<LtFunc>(PointIlluminate);
    RlGenericLightBind(shader, l);
    return l;
}

LtShader TestPointLightMake(const TestPointLight *light, LtGenericLight *record)
{
    *record = nullptr;
    LtShader shader = LiShaderCreate(kLightClass, "test point");
    if (!shader)
        return nullptr;
    *record = TestPointLightBind(shader, light);
    // When binding fails the shader is destroyed here, so the caller gets null for both and has
    // nothing to release.
    if (!*record) {
        LiShaderDestroy(shader);
        return nullptr;
    }
    return shader;
}

LtShader TestDistantLightMake(const TestDistantLight *light, LtGenericLight *record)
{
    *record = nullptr;
    LtShader shader = LiShaderCreate(kLightClass, "test distant");
    if (!shader)
        return nullptr;
    LtGenericLight l = LiLightGenericLightCreate(2, 0);
    if (!l) {
        LiShaderDestroy(shader);
        return nullptr;
    }
    // The 0x2 flag of the point light is not set here, since this light has a direction but no
    // place.
    l->instanceData = const_cast<TestDistantLight *>(light);
    l->methods[19] = reinterpret_cast<LtFunc>(DistantIlluminate);
    RlGenericLightBind(shader, l);
    *record = l;
    return shader;
}
