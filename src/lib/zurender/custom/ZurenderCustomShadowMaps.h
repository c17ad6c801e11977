// ZurenderCustomShadowMaps: the pieces of the custom render's shadow maps
// that stand on their own: the size a light's map is drawn at, the start of
// the off-screen image at the largest size the graphics driver allows, the
// box of the model's shadow casters, and the viewer whose model the kit's
// shadow-frustum callback fits, which the kit passes no data to.
//
// Paths whose primitive flags carry the kit's no-shadows bit (0x4000) are
// not casters: they neither widen the box nor, in the shadow pass, draw.
//
// Component "ZurenderCustomShadowMaps": the failures of a map are posted
// under it as warnings, with the custom render's texts.
#pragma once

#include <functional>

#include "lisystem.h"

class LcNvCamera;
class LcOmDIBViewer;
class LcOaViewer;
class LcOcShape;
class LcOpState;
class LcUComponent;
struct _LtShader;
struct _LtView;

class ZurenderCustomShadowMaps
{
public:
    // The largest map when the settings give no limit, and the smallest.
    static constexpr int kDefaultMaxResolution = 2048;
    static constexpr int kLeastResolution = 256;
    // The largest power of two searched for a resolution: 2^29.
    static constexpr int kLargestPowerOfTwo = 1 << 29;
    // The texts posted when a map cannot be drawn.
    static constexpr const char *kNoPbufferText =
        "ZurenderCustomRender: pbuffer not supported for shadow map";
    static constexpr const char *kNoImageText = "ZurenderCustomRender: Can't create pbuffer for shadow map";

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The size of a light's map: its "shadow resolution" requested, limited
    // to limit (compared unsigned, so a negative request is above any
    // limit), 256 for 0, rounded down to a power of two.
    static int Resolution(int requested, int limit);
    // The limit from the settings: "Max Shadow Map Resolution" of section
    // "Vistrel", 2048 when absent.
    static int GetMaxResolutionSetting();
    // Resolution with the light's request and the settings' limit.
    static int ResolutionFor(int requested) { return Resolution(requested, GetMaxResolutionSetting()); }

    // Starts the image at *resolution (begin answers 1 when an image of
    // that square size was made), halving the size while begin refuses.
    // Once a size of 256 or less is refused too, posts kNoImageText and
    // answers 0. *resolution is the size reached.
    static int StartImage(const std::function<int(int size)> &begin, int *resolution);
    // How a map's off-screen image of a square size is started: by default
    // the viewer's SetSize and BeginImage. A stand-in driver (the tests'
    // refusing sizes) may take its place; an empty function restores the
    // default.
    using ImageStarter = std::function<int(LcOmDIBViewer *viewer, int size)>;
    static void SetImageStarter(ImageStarter starter);
    static int StartImage(LcOmDIBViewer *viewer, int size);
    // Posts kNoPbufferText: the off-screen viewer refused the pixel-buffer
    // target.
    static void PostNoPbuffer();

    // The box of every fragment of the state's root partition whose path
    // casts shadows and that is not hidden from rendering, in the kit's
    // order (x minimum, x maximum, y …, z …). 0 and an empty box (minima
    // above maxima) when there is none.
    static int CasterBounds(const LcOpState *state, double bounds[6]);
    // Whether the fragment path's primitive flags in the state switch its
    // shadows off.
    static int IsShadowless(const LcOpState *state, const void *frag_path);

    // Draws the casters of viewer's partition as camera sees them into the
    // target current now (the kit's map): shapes whose paths the state's
    // primitive flags switch off are culled, triangles only, no face
    // culling, no appearances, at full quality.
    static void DrawCasters(LcOaViewer *viewer, const LcOpState *state, const LcNvCamera &camera);
    // The traversal's shape cull of DrawCasters: 1 for a fragment whose path
    // the element (a LcOwPrimitiveFlagsElement) flags not to cast.
    static int CullShadowless(const LcOcShape *shape, void *element);

    // The viewer whose model is drawn into the map being made; null outside
    // the kit's map creation.
    static void SetShadowViewer(LcOaViewer *viewer);
    static LcOaViewer *GetShadowViewer();
    // The kit's shadow-frustum callback (control 0x6F0031), called while a
    // map is made with the light and its view: fits *near and *far to the
    // shadow viewer's model. 0 when fitted or for an orthographic view
    // (left alone); 2, with the distances unchanged, without a viewer, a
    // readable view or anything to fit.
    static LtStatus FitShadowFrustum(_LtShader *light, _LtView *view, double *near, double *far);
};
