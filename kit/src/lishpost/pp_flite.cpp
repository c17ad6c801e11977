// The Lights pass (execute 0x440003): checks that a screen buffer of the
// view's size and a light list are there, then finds where each light of
// the list lands on the screen, whether it is lit from the eye, shadowed or
// off the screen, and leaves the lights of the kinds asked as flare sources
// that the lens-flare drawing takes in place of the image's bright pixels.
#include "lishader.h"
#include "sh_pipe.h"
#include "sh_tone.h"
#include "pp_flare.h"
#include "pp_state.h"
#include "si_light.h"
#include "liview.h"
#include "sh_light.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr LtStatus kRefused = 0x20000012;
// The light record's flag of a light with a place.
constexpr LtNat32 kPlaced = 0x2;

void Post(LtNat32 message)
{
    LiDiagnosticBegin(kRefused, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

void Progress(LtNat32 code)
{
    LtData none{};
    LiProgress(code, &none);
}

// Where the lights are lit from: the eye point towards the view direction;
// for a parallel projection (kind 1) each light is lit from the eye ray's
// origin at the pixel it lands on, towards the light.
struct Viewpoint
{
    double eye[3];
    double direction[3];
    // A view whose look-at point is its eye has no direction: lights are
    // then lit without a facing.
    bool hasDirection;
    LtNat32 projection;
};

// One light of the list seen from the eye: its position, where it lands
// on the screen, whether it is lit there, and its colour. The light is lit
// facing the view direction, so that a light in front of the eye is found
// wherever it stands, above or below the eye.
LtStatus FlaringLight(const RlPostprocessState &s, LtShader light, const Viewpoint &view, LtNat32 width,
                      LtNat32 height, RlFlareSources *store)
{
    // Only a light with a place flares: point, spot, projector and
    // goniometric lights mark their record so (bit 0x2 of its flag word)
    // when they are prepared; a distant light or the sun has no place on
    // the screen to flare from.
    const LtGenericLight record = LiLightAliasGetLight(light);
    if (!record || !(record->flags & kPlaced))
        return 0;
    const double *eye = view.eye;
    LtLightSample sample = nullptr;
    const double *facing = view.hasDirection ? view.direction : nullptr;
    if (LiLightIlluminatePoint(light, 0, nullptr, nullptr, eye, facing, 1.0, 1.0, 1.0, &sample) != 0 ||
        !sample)
        return 0;
    double position[3];
    for (int k = 0; k < 3; ++k)
        position[k] = eye[k] + sample->direction[k] * sample->distance[0];
    double screen[4] = {};
    if (LiViewProjectWorldToScreen(position, screen) != 0)
        return 0;
    const double w = screen[3];
    double sx = width * screen[0], sy = height * screen[1];
    if (w != 0 && w != 1) {
        sx /= w;
        sy /= w;
    }
    const bool onScreen =
        std::isfinite(sx) && std::isfinite(sy) && sx >= 0 && sx < width && sy >= 0 && sy < height;
    double origin[3] = {eye[0], eye[1], eye[2]},
           towards[3] = {view.direction[0], view.direction[1], view.direction[2]};
    const double *normal = facing;
    if (view.projection == 1 && std::isfinite(sx) && std::isfinite(sy)) {
        // The eye ray through the light's screen point starts on the image
        // plane; the light is lit from there.
        if (RlShaderGlobals *g = LiShaderGetGlobals()) {
            g->xs = sx;
            g->ys = sy;
            LiEmptyPixelShade(66);
            double length = 0;
            for (int k = 0; k < 3; ++k) {
                origin[k] = g->E[k];
                towards[k] = position[k] - origin[k];
                length += towards[k] * towards[k];
            }
            length = std::sqrt(length);
            if (!(length > 0))
                return 0;
            for (double &t : towards)
                t /= length;
            normal = towards;
        }
    }
    // Lit from the eye (with shadows) it is a visible light; otherwise a
    // shadowed one, or one off the screen.
    LtNat32 kind = 0;
    double colour[3] = {};
    LtLightSample lit = nullptr;
    if (LiLightIlluminatePoint(light, 1, nullptr, nullptr, origin, normal, 1.0, 1.0, 1.0, &lit) == 0 && lit &&
        (lit->colour[0] != 0 || lit->colour[1] != 0 || lit->colour[2] != 0)) {
        std::copy(lit->colour, lit->colour + 3, colour);
        kind = onScreen ? 1 : 4;
    } else if (LiLightIlluminatePoint(light, 0, nullptr, nullptr, origin, normal, 1.0, 1.0, 1.0, &lit) == 0 &&
               lit) {
        std::copy(lit->colour, lit->colour + 3, colour);
        kind = onScreen ? 2 : 4;
    }
    const double least = s.lightFlareScale > 0 ? 1 / s.lightFlareScale : 0;
    const bool bright =
        std::fabs(colour[0]) >= least || std::fabs(colour[1]) >= least || std::fabs(colour[2]) >= least;
    if (!kind || !bright || !(kind & s.lightFlareKinds) || !std::isfinite(sx) || !std::isfinite(sy) ||
        std::fabs(sx) > 1e9 || std::fabs(sy) > 1e9)
        return 0;
    RlFlareSource source;
    for (int k = 0; k < 3; ++k)
        source.colour[k] = colour[k] * s.lightFlareScale;
    source.intensity = (source.colour[0] + source.colour[1] + source.colour[2]) * 0.3333333333;
    double d2 = 0;
    for (int k = 0; k < 3; ++k)
        d2 += (position[k] - eye[k]) * (position[k] - eye[k]);
    source.depth = d2;
    source.x = sx;
    source.y = sy;
    return RlFlareSourceAdd(store, static_cast<LtInt32>(sx), static_cast<LtInt32>(sy), source);
}

LtStatus FlaringLights(const RlPostprocessState &s, RlFlareSources *store)
{
    LtView view = LiViewGet();
    LtNat32 width = 0, height = 0;
    double aspect = 1, at[3] = {}, up[3] = {}, fov = 0;
    Viewpoint from{};
    LiViewEvaluate(view);
    if (LiViewGetResolution(view, &width, &height, &aspect) != 0 ||
        LiViewGetPinhole(view, from.eye, at, up, &from.projection, &fov) != 0)
        return kRefused;
    double length = 0;
    for (int k = 0; k < 3; ++k) {
        from.direction[k] = at[k] - from.eye[k];
        length += from.direction[k] * from.direction[k];
    }
    length = std::sqrt(length);
    for (double &d : from.direction)
        d = length > 0 ? d / length : 0;
    from.hasDirection = length > 0;
    struct Node
    {
        Node *next;
        LtShader shader;
    };
    // The list is a ring known by its last node.
    auto *last = reinterpret_cast<Node *>(LiLightListGet());
    LtStatus status = 0;
    Node *node = last ? last->next : nullptr;
    for (size_t guard = 0; node && guard < (size_t{1} << 20); ++guard) {
        if (node->shader)
            status |= FlaringLight(s, node->shader, from, width, height, store);
        if (node == last)
            break;
        node = node->next;
    }
    return status;
}

} // namespace

void RlPostprocessFlareSourcesSet(RlFlareSources *store)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return RlFlareSourcesDestroy(store);
    RlPostprocessState *root = s->root ? s->root : s;
    if (root->flareSources != store)
        RlFlareSourcesDestroy(root->flareSources);
    root->flareSources = store;
}

void RlPostprocessListEnded()
{
    RlPostprocessFlareSourcesSet(nullptr);
}

RlFlareSources *RlPostprocessFlareSourcesGet()
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return nullptr;
    return s->root ? s->root->flareSources : s->flareSources;
}

LtStatus RlPostprocessFindLights()
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    RlPostprocessState *root = s->root ? s->root : s;
    root->lightsPassScale = s->lightFlareScale;
    root->lightsPassKinds = s->lightFlareKinds;
    LtStatus status = 0;
    LtScreenBuffer buffer = LiScreenBufferGet();
    if (!buffer) {
        Post(732);
        status |= kRefused;
    } else {
        LtData v{};
        LtNat32 width = 0, height = 0, viewWidth = 0, viewHeight = 0;
        double aspect = 1;
        if (LiScreenBufferGetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v) == 0)
            width = v.value.n32;
        if (LiScreenBufferGetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v) == 0)
            height = v.value.n32;
        _LtView *view = LiViewGet();
        if (!view || LiViewGetResolution(view, &viewWidth, &viewHeight, &aspect) != 0 || width != viewWidth ||
            height != viewHeight) {
            Post(735);
            status |= kRefused;
        }
    }
    if (!LiLightListGet()) {
        Post(734);
        status |= kRefused;
    }
    if (status)
        return status;
    RlFlareSources *store = nullptr;
    if (LtStatus made = RlFlareSourcesCreate(&store))
        return made;
    RlPostprocessFlareSourcesSet(store);
    const LtNat32 previousTask = s->task;
    s->task = 4;
    Progress(0x440403);
    LtNat32 flags = 0;
    LiLightShadingInitialise(2, &flags);
    status |= FlaringLights(*s, store);
    LiLightShadingTerminate();
    Progress(0x440409);
    s->task = previousTask;
    return status;
}
