// The module's lens-flare support: the settings record the "lens flares"
// shader hands over, the state each instance owns (the settings last
// prepared and the components built from them), the named presets, the
// flare sources found in an image or by the Lights pass, and the drawing
// that adds glow, halo, rays and ghosts around each source.
#pragma once

#include "lishpost.h"

#include <string>
#include <vector>

struct RlRandomGenerator;

// A colour argument value.
inline LtData RlLensFlareColour(double r, double g, double b)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = r;
    v.value.v[1] = g;
    v.value.v[2] = b;
    return v;
}

// The shader's arguments 0 to 33 in argument order. Angles and radii are
// in degrees of the field of view. The record owns its texts.
struct RlLensFlareSettings
{
    std::string lens;
    double fov = 50.0, sizeRange = 5.0, intensity = 1.0, rotation = 0.0, glowRadius = 8.0;
    std::string glowShape = "circle";
    double glowColour[3] = {1.0, 0.4, 0.6};
    double glowFocus = 1.0, glowFactor = 1.0;
    LtNat32 irisBlades = 6;
    double irisBladeShape = 1.0;
    std::string haloShape = "circle";
    double haloRadius = 9.0, haloWidth = 2.0;
    double haloColour[3] = {1.0, 0.5, 0.5};
    double haloFactor = 0.3;
    std::string raysType = "random", raysShape = "circle";
    LtNat32 raysCount = 4;
    double raysColour[3] = {1.0, 1.0, 1.0};
    double raysFactor = 0.5, raysContrast = 0.0, raysRange = 0.7, raysRotation = 0.0;
    LtNat32 ghosts = 1;
    std::string ghostsShape = "circle";
    double ghostsFactor = 1.0, ghostsMinRadius = 1.0, ghostsMaxRadius = 7.0, minIntensity = 10.0,
           maxIntensity = 1000.0;
    LtNat32 checkDepth = 0, clampColour = 1;
};

// Copies every field; when a text cannot be copied the destination is left
// as it was and the answer is 0x20000006.
LtStatus RlLensFlareSettingsCopy(RlLensFlareSettings *destination, const RlLensFlareSettings *source);

// Shape indices: 0 "none", 1 "circle", 2 "polygon", 3 "arc polygon".
// Rays types: 0 "none", 1 "random", 2 "regular", 3 "mixed", 4 "semi-regular".
int RlLensFlareShapeIndex(const std::string &name);
int RlLensFlareRaysTypeIndex(const std::string &name);

// The iris polygon of n blades, its rotation and the size scaling by
// source intensity.
struct RlLensFlareIris
{
    LtNat32 blades = 0;
    double bladeShape = 1.0;
    bool rotate = false;
    double cosine = 1.0, sine = 0.0;
    double sizeSlope = 0.0, sizeOffset = 1.0;
    double sector = 0.0;
    std::vector<double> normals; // (cosine, sine) per blade edge
};

struct RlLensFlareGlow
{
    static constexpr int kSamples = 500;
    int shape = 0;
    double factor = 0, radius = 0, o = 0, c1 = 1;
    double k[3] = {};
    double table[kSamples][3] = {};
    double inverseStep = 5.0, extent = 0;
};

struct RlLensFlareHalo
{
    int shape = 0;
    double radius = 0, halfWidth = 0, k = 0, factor = 0;
    double colour[3] = {}; // factor x halo colour
};

struct RlLensFlareRays
{
    int type = 0, shape = 0;
    double factor = 0; // rays factor x 0.3
    double colour[3] = {};
    LtNat32 count = 0;
    double seedMultiplier = 23, phaseScale = 1.0, amplitude = 2.0, fallOff = 4.0;
    double range = 1.0, contrast = 0; // contrast x 0.5
    int squarings = 2;
};

struct RlLensFlareGhost
{
    double colour[3] = {};
    double radius = 0, edge = 0.8, inner = 0, middle = 0, outer = 0, outerGain = 0, position = 0;
};

struct RlLensFlareGhosts
{
    int shape = 0;
    double factor = 0, minRadius = 0, maxRadius = 0;
    LtNat32 count = 0;
    std::vector<RlLensFlareGhost> ghost;
};

// One per "lens flares" instance, kept in its "shader private data".
struct RlLensFlareState
{
    RlLensFlareSettings prepared;
    RlLensFlareIris iris, raysIris;
    RlLensFlareGlow glow;
    RlLensFlareHalo halo;
    RlLensFlareRays rays;
    RlLensFlareGhosts ghosts;
};

LtStatus RlLensFlareStateCreate(RlLensFlareState **out);
LtStatus RlLensFlareStateFree(RlLensFlareState *state);

// Loads a named preset into the settings or makes them "custom", checks
// them and rebuilds the components; changed tells whether the settings
// were rewritten (the shader then writes them back into its arguments).
LtStatus RlLensFlarePrepare(RlLensFlareSettings *settings, RlLensFlareState *state, LtBoolean *changed);

// Component builds, each from the settings alone.
LtStatus RlLensFlareIrisBuild(RlLensFlareIris *iris, const RlLensFlareSettings &s, double rotation);
LtStatus RlLensFlareGlowBuild(RlLensFlareGlow *glow, const RlLensFlareSettings &s);
void RlLensFlareGlowProfile(const RlLensFlareGlow &glow, double x, double *out);
LtStatus RlLensFlareHaloBuild(RlLensFlareHalo *halo, const RlLensFlareSettings &s);
LtStatus RlLensFlareRaysBuild(RlLensFlareRays *rays, const RlLensFlareSettings &s);
LtStatus RlLensFlareGhostsBuild(RlLensFlareGhosts *ghosts, const RlLensFlareSettings &s);

// The preset store: named prepared copies of "lens flares" instances,
// sorted by name, names unique.
struct RlLensFlarePreset;
RlLensFlarePreset *RlLensFlarePresetCreate(const char *name);
LtStatus RlLensFlarePresetSetShader(RlLensFlarePreset *node, LtShader shader);
LtShader RlLensFlarePresetGetShader(RlLensFlarePreset *node, const char *shaderName);
LtStatus RlLensFlarePresetAdd(RlLensFlarePreset *node);
void RlLensFlarePresetDiscard(RlLensFlarePreset *node);
RlLensFlarePreset *RlLensFlarePresetFind(const char *name);
void RlLensFlarePresetsClear();
LtStatus RlLensFlarePresetsBuild();
// The preset names in store order.
std::vector<std::string> RlLensFlarePresetNames();

// The shape evaluation of the iris (or rays) table at (x, y).
struct RlLensFlareShapeResult
{
    double x = 0, y = 0, d = 0, d2 = 0, q = 0, alpha = 0;
};
void RlLensFlareShape(int shape, const RlLensFlareIris &iris, double x, double y,
                      RlLensFlareShapeResult *out);
// Adds the ray value at a shape result to colour; m is the cluster's seed
// factor, random the calling worker's generator.
void RlLensFlareRay(const RlLensFlareRays &rays, const RlLensFlareShapeResult &shape, double *colour,
                    double m, RlRandomGenerator *random);

// A flare source: a bright pixel or a light on screen.
struct RlFlareSource
{
    double colour[3] = {};
    double intensity = 0;
    double depth = 0;
    double x = 0, y = 0;
};

// Sources grouped into clusters of touching runs of pixels.
struct RlFlareSources;
LtStatus RlFlareSourcesCreate(RlFlareSources **out);
void RlFlareSourcesDestroy(RlFlareSources *store);
LtStatus RlFlareSourceAdd(RlFlareSources *store, LtInt32 column, LtInt32 row, const RlFlareSource &source);
// Every source with its column, row and cluster index: clusters newest
// first, runs newest first, columns left to right, at one column the
// source last added first.
struct RlFlareSourceVisit
{
    const RlFlareSource *source;
    LtInt32 column, row;
    LtNat32 cluster;
};
std::vector<RlFlareSourceVisit> RlFlareSourcesList(const RlFlareSources *store);
LtNat32 RlFlareSourcesClusterCount(const RlFlareSources *store);

// Draws the flares of the state into the buffer, from the sources the
// Lights pass left in the module's state or else from the buffer's pixels.
LtStatus RlLensFlareDraw(LtScreenBuffer input, RlLensFlareState *state, LtBoolean full);

// Execute 0x440003: finds the lights that flare in the current view.
LtStatus RlPostprocessFindLights();

// Replaces the module's flare-source store (none drops it).
void RlPostprocessFlareSourcesSet(RlFlareSources *store);
RlFlareSources *RlPostprocessFlareSourcesGet();

// The lens-flare shader's private data argument and the state it holds.
RlLensFlareState *RlLensFlareStateOf(LtShader shader);
