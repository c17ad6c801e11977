// The shading API as byte code calls it: one row a function, registered with
// the interpreter (module 154) by name when the shading module starts, in the
// kit's stub convention (ss_vmstb.h).
//
// Byte code never holds a host address. Kit objects reach it as handle keys
// of the running program. An object the program made (a create or copy) is
// its own: the key can destroy it, and the program's end destroys what it
// left. An object a getter answers is lent: its key reaches every function
// but the destroys, and destroying any object of the program's own forgets
// every lent key, since the destroyed object may hold what they name. A
// destroy forgets the key it is given. Vectors, points, normals and
// colours are three doubles, the pipeline's saved state nine, s-t ranges four,
// and every out-parameter is a span of the program's arena of the size the
// function writes. Each parameter's kind comes from the function's C
// prototype; the result's form (a word, a double or none) is the one byte
// code is compiled against, so a function whose status the call site does
// not take pushes nothing.
//
// Rows without a stub are registered and answer 0x20000012, so a module
// naming them still loads, and they are outside the kit's allow-list
// (ss_vmstb.cpp). Left out, by group:
// - functions taking or answering host addresses: untyped data blocks and
//   primitive or polygon records (void *), vertex data, typed-data values
//   that may carry a host pointer (LtData), arrays of host pointers (point
//   and vertex lists handed out as double **), out-parameters answering an
//   object by address (T **), shadow faces and texture-space sample records;
// - functions taking host functions: height functions of the normal
//   calculations, shadeable notifications, the module entry;
// - buffers whose size the prototype does not give: image arrays, shader and
//   string lists, the fall-off parameter blocks;
// - the anti-aliasing event handlers (thread, sample, ray, light, shadow,
//   filtering, vertex-shading and reset events), which the kit's event
//   dispatch calls with the thread's shading record and the event's host
//   data; the footprint queries, which answer arrays the kit keeps by
//   address (double **); the secondary-ray updates, which hand the
//   renderer's ray record to the sampler; the view reset, answering an
//   address;
// - names the kit does not define (the transparent point-to-point hard
//   shadow);
// - calls that hand an object's ownership between the program and the kit
//   or another object: joining and splitting reference rings (the Append
//   and Remove calls), installing or fetching the kit's light, light-group
//   and plug-in light lists and a material's plug-in lights, setting the
//   active anti-aliasing context, adding and removing model-state classes
//   and objects and destroying their instances, and material reference
//   counting: a key would outlive the object the kit frees, or the kit
//   would use an object the program destroyed;
// - calls that leave the kit holding an object it does not count (the
//   background, foreground and environment map, a primitive's material and
//   texture space, a material's texture space): the program could destroy
//   the object, or the object that owns it, while the kit still uses it. A
//   material counts its shaders, so setting one is kept.
// A reference list is destroyed without its members, whatever the call
// asks: they are objects of their own keys.
// The samplers' argument setters take a typed value only of a type that
// carries no host pointer.
// The fifty shader-context accessors take their record as two keys (the
// prototype and the shade context), never the host record itself, whose
// prototype holds host functions.
// The calls that light a point take the primitive and polygon words as none
// only (the point is lit away from any primitive, as an unfiltered light
// query), and the samples a light answers come back as a lent key; the
// shadow tests take their context and skipped primitive as none.
// A function another file of the kit may leave out is declared weak; its row
// answers 0x20000012 when it is absent.

#include "lishaddb.h"
#include "lishader.h"
#include "sh_event.h"
#include "sh_falof.h"
#include "sh_image.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "sh_plgin.h"
#include "sh_rayrq.h"
#include "sh_rclas.h"
#include "sh_span.h"
#include "sh_state.h"
#include "sh_tone.h"
#include "si_aautl.h"
#include "si_bump.h"
#include "si_contx.h"
#include "si_env.h"
#include "si_filtr.h"
#include "si_fres.h"
#include "si_light.h"
#include "si_meta.h"
#include "si_noise.h"
#include "si_pattn.h"
#include "si_pixpl.h"
#include "si_ray.h"
#include "si_rint.h"
#include "si_shadw.h"
#include "si_slist.h"
#include "si_splin.h"
#include "si_stab.h"
#include "si_tex.h"
#include "si_texbd.h"
#include "si_txs2d.h"
#include "si_utils.h"
#include "si_vmstb.h"
#include "ss_vmstb.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <iterator>
#include <type_traits>
#include <vector>

// Environment sampling is declared in its own source file.
LI_EXPORT void LiAAEnvironmentSample(double *colour, RlEnvironmentMap *map, double scale)
    __attribute__((weak));
LI_EXPORT LtShadeContext LiShadeContextClear(LtShadeContext context) __attribute__((weak));
LI_EXPORT LtShadeContext LiShadeContextCreate(void) __attribute__((weak));
LI_EXPORT LtShadeContext LiShadeContextDestroy(LtShadeContext context) __attribute__((weak));
LI_EXPORT LtNat32 LiShadeContextPointInOffsetPolygon(LtShadeContextReference *ring, LtShadeContext point)
    __attribute__((weak));
LI_EXPORT LtNat32 LiShadeContextPointInTexturePolygon(LtShadeContext context, LtShadeContextReference *ring)
    __attribute__((weak));
LI_EXPORT LtNat32 LiShadeContextPointInWorldPolygon(LtShadeContext context, LtShadeContextReference *ring)
    __attribute__((weak));
LI_EXPORT LtShadeContextReference *LiShadeContextPolygonDestroy(LtShadeContextReference *ring)
    __attribute__((weak));
LI_EXPORT LtShadeContextReference *LiShadeContextReferenceCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextReferenceDestroy(LtShadeContextReference *reference, LtInt32 alsoContext)
    __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetAlpha(LtShadeContext context, double *alpha) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetAlpha(LtShadeContext context, double alpha) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetBi(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetBi(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetBo(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetBo(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetCb(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetCb(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetCi(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetCi(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetCo(LtShadeContext context, double *co) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetCo(LtShadeContext context, const double *co) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetDisplacedN(LtShadeContext context, double *n) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetdPds(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetdPds(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetdPdt(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetdPdt(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetdPdu(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetdPdu(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetdPdv(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetdPdv(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetDs(LtShadeContext context, double *ds) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetDs(LtShadeContext context, double ds) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetDt(LtShadeContext context, double *dt) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetDt(LtShadeContext context, double dt) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetDu(LtShadeContext context, double *du) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetDu(LtShadeContext context, double du) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetDv(LtShadeContext context, double *dv) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetDv(LtShadeContext context, double dv) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetE(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetE(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetFHeight(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetFHeight(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetFWidth(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetFWidth(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetI(LtShadeContext context, double *i) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetI(LtShadeContext context, const double *i) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetKAbs(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetKAbs(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetKGauss(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetKGauss(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetKMax(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetKMax(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetKMean(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetKMean(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetKMin(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetKMin(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetModI(LtShadeContext context, double *modI) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetModI(LtShadeContext context, double modI) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetN(LtShadeContext context, double *n) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetN(LtShadeContext context, const double *n) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetNg(LtShadeContext context, double *ng) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetNg(LtShadeContext context, const double *ng) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetP(LtShadeContext context, double *p) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetP(LtShadeContext context, const double *p) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetPhongPower(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetPhongPower(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetPw(LtShadeContext context, double *pw) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetPw(LtShadeContext context, const double *pw) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetReverse(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetReverse(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetS(LtShadeContext context, double *s) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetS(LtShadeContext context, double s) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetSpecularPower(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetSpecularPower(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetT(LtShadeContext context, double *t) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetT(LtShadeContext context, double t) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetTexValid(LtShadeContext context, LtInt32 flag) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetTi(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetTi(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetTo(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetTo(LtShadeContext context, const double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetU(LtShadeContext context, double *u) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetU(LtShadeContext context, double u) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetUnitI(LtShadeContext context, double *unitI) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetUnitI(LtShadeContext context, const double *unitI) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetV(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetV(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetXf(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetXf(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetXi(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetXi(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetXo(LtShadeContext context, double *xo) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetXo(LtShadeContext context, double xo) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetXp(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetXp(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetYf(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetYf(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetYi(LtShadeContext context, double *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetYi(LtShadeContext context, double v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetYo(LtShadeContext context, double *yo) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetYo(LtShadeContext context, double yo) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextGetYp(LtShadeContext context, LtInt32 *v) __attribute__((weak));
LI_EXPORT LtStatus LiShadeContextSetYp(LtShadeContext context, LtInt32 v) __attribute__((weak));
LI_EXPORT LiAAContext *LiAAContextCopy(LiAAContext *context) __attribute__((weak));
LI_EXPORT LiAAContext *LiAAContextCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextDestroy(LiAAContext *context) __attribute__((weak));
LI_EXPORT LiAAContext *LiAAContextGet(void) __attribute__((weak));
LI_EXPORT LtInt32 LiAAContextGetEnabled(LiAAContext *context) __attribute__((weak));
LI_EXPORT LtShadeContextReference *LiAAContextGetPPAreaPoly(LiAAContext *context, LtInt32 code)
    __attribute__((weak));
LI_EXPORT LiAAContext *LiAAContextGetShadingContext(LtInt32 slot) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextPPConfigure(LiAAContext *context, LtInt32 type, LtInt32 kind)
    __attribute__((weak));
LI_EXPORT LtStatus LiAAContextPReset(LiAAContext *context) __attribute__((weak));
LI_EXPORT LiAAContext *LiAAContextPop(void) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextPush(LiAAContext *context) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextSTConfigure(LiAAContext *context, LtInt32 type, LtInt32 kind)
    __attribute__((weak));
LI_EXPORT LtStatus LiAAContextSTReset(LiAAContext *context) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextSet(LiAAContext *context) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextSetDefaults(void) __attribute__((weak));
LI_EXPORT LtInt32 LiAAContextSetEnabled(LiAAContext *context, LtInt32 enabled) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextSetShadingContext(LiAAContext *context, LtInt32 slot) __attribute__((weak));
LI_EXPORT LtStatus LiAAContextSetSoftness(LiAAContext *context, double softness) __attribute__((weak));
LI_EXPORT RlTexture *LiTextureCreate(LtImage image, LtInt32 channels) __attribute__((weak));
LI_EXPORT LtStatus LiTextureDataFree(RlTexture *texture) __attribute__((weak));
LI_EXPORT LtInt32 LiTextureDataIsLinked(RlTexture *texture) __attribute__((weak));
LI_EXPORT LtStatus LiTextureDataSize(LtInt32 width, LtInt32 height, LtInt32 channels, LtInt32 pyramid,
                                     LtNat32 *size) __attribute__((weak));
LI_EXPORT LtStatus LiTextureDataUnlink(RlTexture *texture) __attribute__((weak));
LI_EXPORT RlTexture *LiTextureDestroy(RlTexture *texture) __attribute__((weak));
LI_EXPORT RlTexture *LiTextureRead(const char *name, LtInt32 channels) __attribute__((weak));
LI_EXPORT LtImage LiTextureToImage(RlTexture *texture) __attribute__((weak));
LI_EXPORT LtStatus LiTextureSampleArea(double *values, LtInt32 count, RlTexture *texture)
    __attribute__((weak));
LI_EXPORT LtStatus LiTextureSamplePoint(double *values, LtInt32 count, RlTexture *texture)
    __attribute__((weak));
LI_EXPORT LtStatus LiMaterialGetFlags(LtMaterial material, LtNat32 index, LtNat32 *result)
    __attribute__((weak));
LI_EXPORT LtStatus LiMaterialGetWrappedResolution(LtMaterial material, LtInt32 *width, LtInt32 *height,
                                                  LtInt32 *found) __attribute__((weak));
LI_EXPORT LtStatus LiShaderEvaluateAll(LtShadeContext context, LtMaterial material, double *colour)
    __attribute__((weak));
LI_EXPORT LtStatus LiShaderEvaluateBackground(LtShadeContext context, LtShader shader, double *colour)
    __attribute__((weak));
LI_EXPORT LtStatus LiShaderEvaluateColour(LtShadeContext context, LtMaterial material, double *colour)
    __attribute__((weak));
LI_EXPORT LtStatus LiShaderEvaluateTextureCoordinates(LtShadeContext context, LtShader shader, double *s,
                                                      double *t) __attribute__((weak));
LI_EXPORT LtStatus LiShaderEvaluateTransparency(LtShadeContext context, LtMaterial material, double *colour,
                                                double *opacity) __attribute__((weak));
LI_EXPORT LtStatus LiShaderGetAverageBackground(LtShader shader, double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiShaderGetAverageColour(LtMaterial material, double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiShaderGetAverageTransparency(LtMaterial material, double *colour, double *opacity)
    __attribute__((weak));
LI_EXPORT LtImage LiShaderGetImage(LtShader shader) __attribute__((weak));
LI_EXPORT LtStatus LiShaderGetWrappedResolution(LtShader shader, LtInt32 *width, LtInt32 *height,
                                                LtInt32 *found) __attribute__((weak));
LI_EXPORT LtStatus LiLightDistantEvaluateColour(const double *colour, double intensity, double kelvin,
                                                LtNat32 units, double *out) __attribute__((weak));
LI_EXPORT void LiLightGetIntensity(LtShader light, LtNat32 *on, double *intensity, double *colour)
    __attribute__((weak));
LI_EXPORT LtShaderReference *LiLightListGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiLightListSet(LtShaderReference *list) __attribute__((weak));
LI_EXPORT LtStatus LiLightPointEvaluateColour(const double *colour, double intensity, double kelvin,
                                              double solidAngle, LtNat32 units, double *out)
    __attribute__((weak));
LI_EXPORT LtStatus LiLightShadingBegin(LtInt32 ignored, LtNat32 *flags) __attribute__((weak));
LI_EXPORT LtStatus LiLightShadingEnd(void) __attribute__((weak));
LI_EXPORT LtStatus LiLightShadingInitialise(LtInt32 ignored, LtNat32 *flags) __attribute__((weak));
LI_EXPORT LtStatus LiLightShadingTerminate(void) __attribute__((weak));
LI_EXPORT LtStatus LiLightShadingThreadBegin(LtNat32 *flags) __attribute__((weak));
LI_EXPORT LtStatus LiLightShadingThreadEnd(void) __attribute__((weak));
LI_EXPORT LtStatus LiShadingGetVisibleSamples(LtNat32 *count) __attribute__((weak));
LI_EXPORT LtStatus LiShadingInitLightsShadingPoint(LtShader light, const double *position,
                                                   const double *normal, LtNat32 ignored)
    __attribute__((weak));
LI_EXPORT LtStatus LiShadingInitialiseLights(void) __attribute__((weak));
LI_EXPORT LtStatus LiShadingInitialiseLightsFromLightGroup(LtLightGroup group, LtNat32 mask)
    __attribute__((weak));
LI_EXPORT void LiShadingInitialisePoint(const double *position, const double *normal) __attribute__((weak));
LI_EXPORT LtStatus LiLightCalculateScreen(const double *direction, const double *up, double *screenX,
                                          double *screenY) __attribute__((weak));
LI_EXPORT LtStatus LiLightCalculateShadowType(LtInt32 wanted, LtInt32 *remembered, LtInt32 *type)
    __attribute__((weak));
LI_EXPORT LtStatus LiLightCalculateUpVector(const double *direction, double *up) __attribute__((weak));
LI_EXPORT LtStatus LiLightCreateShadow(LtShader light) __attribute__((weak));
LI_EXPORT LtStatus LiLightDestroyShadow(LtShader light) __attribute__((weak));
LI_EXPORT LtStatus LiLightDistantShadowMapCreate(LtGenericLight light, const double *position,
                                                 const double *direction) __attribute__((weak));
LI_EXPORT LtStatus LiLightDistantShadowMapValidate(LtGenericLight light, const double *position,
                                                   const double *direction) __attribute__((weak));
LI_EXPORT LtStatus LiLightListCreateShadows(LtShaderReference *list) __attribute__((weak));
LI_EXPORT LtStatus LiLightOmniShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position)
    __attribute__((weak));
LI_EXPORT LtStatus LiLightAreaShadowMapValidate(RlShadowMap *map, LtInt32 resolution, void *primitive)
    __attribute__((weak));
LI_EXPORT LtStatus LiLightOrthoShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                                 const double *direction, const double *up)
    __attribute__((weak));
LI_EXPORT LtStatus LiLightShadowMapGetValid(RlShadowMap *map, LtInt32 *flag) __attribute__((weak));
LI_EXPORT LtStatus LiLightShadowMapSetValid(RlShadowMap *map, LtInt32 flag) __attribute__((weak));
LI_EXPORT LtStatus LiLightSpotShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                                const double *direction, const double *up, double angle)
    __attribute__((weak));
LI_EXPORT LtStatus LiShadowBoundsGet(double *bounds) __attribute__((weak));
LI_EXPORT void LiShadowBoundsSet(const double *bounds) __attribute__((weak));
LI_EXPORT _LtImage *LiShadowMapToImage(LtShader light, LtInt32 face) __attribute__((weak));
LI_EXPORT LtStatus LiLightPointToPointSoftShadow(RlShadowMap *map, const double *point,
                                                 const double *direction, const double *normal,
                                                 double distance, double *transmission) __attribute__((weak));
LI_EXPORT LtStatus LiLightShadowMapSetSampling(RlShadowMap *map, double normalOffset, LtInt32 sampleCount,
                                               double softness, double bias) __attribute__((weak));
LI_EXPORT LtStatus LiLightGenericRayDataCreate(LtGenericLight light, _LtLightMedium *medium, double, double,
                                               double) __attribute__((weak));
LI_EXPORT LtStatus LiLightIlluminateRay(LtGenericLight light, const double *origin, const double *direction,
                                        double t0, double t1, LtLightMedium medium, double q1, double q2,
                                        double threshold, double *colour) __attribute__((weak));
LI_EXPORT LtLightMedium LiLightMediumCreate(void) __attribute__((weak));
LI_EXPORT LtLightMedium LiLightMediumDestroy(LtLightMedium medium) __attribute__((weak));
LI_EXPORT LtStatus LiLightMediumShaderDensity(LtShader shader, const double *point, double *colour)
    __attribute__((weak));
LI_EXPORT LtStatus LiLightOmniIlluminateRay(LtGenericLight light, const double *position,
                                            const double *origin, const double *direction, double t0,
                                            double t1, LtLightMedium medium, double q1, double q2,
                                            double threshold, double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiLightRayDataCreate(LtGenericLight light, LtLightMedium medium, double a, double b,
                                        double c) __attribute__((weak));
LI_EXPORT LtGenericLight LiLightRayDataDestroy(LtGenericLight light) __attribute__((weak));
LI_EXPORT LtStatus LiLightSpotIlluminateRay(LtGenericLight light, const double *apex, const double *axis,
                                            double cosine, const double *origin, const double *direction,
                                            double t0, double t1, LtLightMedium medium, double q1, double q2,
                                            double threshold, double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiRayClipToBounds(const double *bounds, const double *origin, const double *direction,
                                     double *tmin, double *tmax, LtInt32 *hit) __attribute__((weak));
LI_EXPORT LtStatus LiRayClipToCone(const double *apex, const double *axis, double cosine,
                                   const double *origin, const double *direction, double *tmin, double *tmax,
                                   LtInt32 *hit) __attribute__((weak));
LI_EXPORT LtStatus LiRayClipToSphere(const double *centre, double radius, const double *origin,
                                     const double *direction, double *tmin, double *tmax, LtInt32 *hit)
    __attribute__((weak));
LI_EXPORT void LiClampNormal(double *N, const double *M, const double *V) __attribute__((weak));
LI_EXPORT void LiFresnelReflect(double *reflectance, double *reflected, const double *n, const double *k)
    __attribute__((weak));
LI_EXPORT LtInt32 LiFresnelReflectCoeff(double *reflectance, double *reflected, double *refracted, double n,
                                        double Z, double *outSlot, double *mediumSlot) __attribute__((weak));
LI_EXPORT LtInt32 LiFresnelSolidReflect(double *reflectance, double *reflected, double *refracted, double n)
    __attribute__((weak));
LI_EXPORT void LiReflect(double *out, const double *I, const double *N) __attribute__((weak));
LI_EXPORT LtInt32 LiRefract(double *out, const double *I, const double *N, double n) __attribute__((weak));
LI_EXPORT void LiReverseNormals(void) __attribute__((weak));
LI_EXPORT double LiNoise1(double x) __attribute__((weak));
LI_EXPORT double LiNoise1Classic(double x) __attribute__((weak));
LI_EXPORT double LiNoise1Perlin(double x) __attribute__((weak));
LI_EXPORT double LiNoise1SparseConv(double x) __attribute__((weak));
LI_EXPORT double LiNoise2(double x, double y) __attribute__((weak));
LI_EXPORT double LiNoise2Classic(double x, double y) __attribute__((weak));
LI_EXPORT double LiNoise2Perlin(double x, double y) __attribute__((weak));
LI_EXPORT double LiNoise2SparseConv(double x, double y) __attribute__((weak));
LI_EXPORT double LiNoise3(const double *point) __attribute__((weak));
LI_EXPORT double LiNoise3Classic(const double *point) __attribute__((weak));
LI_EXPORT double LiNoise3Perlin(const double *point) __attribute__((weak));
LI_EXPORT double LiNoise3SparseConv(const double *point) __attribute__((weak));
LI_EXPORT double LiTurbulence1(double x, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence1Classic(double x, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence1Perlin(double x, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence1SparseConv(double x, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence2(double x, double y, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence2Classic(double x, double y, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence2Perlin(double x, double y, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence2SparseConv(double x, double y, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence3(const double *point, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence3Classic(const double *point, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence3Perlin(const double *point, LtInt32 octaves) __attribute__((weak));
LI_EXPORT double LiTurbulence3SparseConv(const double *point, LtInt32 octaves) __attribute__((weak));
LI_EXPORT LtStatus LiStringTableRead(LtNat32 first, LtNat32 second) __attribute__((weak));
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateCross(LtImage image) __attribute__((weak));
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateFixedCross(LtImage image, const double *centre, double size)
    __attribute__((weak));
LI_EXPORT RlEnvironmentMap *LiEnvironmentCreateSphere(LtImage image) __attribute__((weak));
LI_EXPORT LtStatus LiEnvironmentDestroy(RlEnvironmentMap *map) __attribute__((weak));
LI_EXPORT LtInt32 LiEnvironmentDetectMapType(LtImage image) __attribute__((weak));
LI_EXPORT RlEnvironmentMap *LiEnvironmentGet(void) __attribute__((weak));
LI_EXPORT RlEnvironmentMap *LiEnvironmentRenderCube(LtNat32 size, const double *position)
    __attribute__((weak));
LI_EXPORT RlEnvironmentMap *LiEnvironmentSet(RlEnvironmentMap *map) __attribute__((weak));
LI_EXPORT void LiAASampleGlobalEnvironment(double *colour, double scale) __attribute__((weak));
LI_EXPORT void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                                   const double *direction, double footprint) __attribute__((weak));
LI_EXPORT void LiSampleGlobalEnvironment(double *colour, const double *direction, double footprint)
    __attribute__((weak));
LI_EXPORT LtInt32 LiPixelPolygonAvailable(void) __attribute__((weak));
LI_EXPORT double LiSurfaceCurvature(void) __attribute__((weak));
LI_EXPORT double LiRectWaveIntegration(double x0, double x1, double duty) __attribute__((weak));
LI_EXPORT LtShaderReference *LiShaderReferenceAppend(LtShaderReference *ring, LtShaderReference *node)
    __attribute__((weak));
LI_EXPORT LtShaderReference *LiShaderReferenceCopy(LtShaderReference *ring, LtNat32 copyShaders)
    __attribute__((weak));
LI_EXPORT LtShaderReference *LiShaderReferenceCreate(LtShader shader) __attribute__((weak));
LI_EXPORT LtStatus LiShaderReferenceDestroy(LtShaderReference *ring, LtNat32 destroyShaders)
    __attribute__((weak));
LI_EXPORT LtStatus LiShadingSTRange(double *range) __attribute__((weak));
LI_EXPORT LtStatus LiShadingSTRangeExtended(double *range, double *diagonal) __attribute__((weak));
LI_EXPORT double LiSmoothStep(double edge0, double edge1, double x) __attribute__((weak));
LI_EXPORT LtNat32 LiScanSampleMethod(struct _LtPrimitive *primitive) __attribute__((weak));
LI_EXPORT LiTextureSpace2D *LiTextureSpace2DCopy(LiTextureSpace2D *space) __attribute__((weak));
LI_EXPORT LiTextureSpace2D *LiTextureSpace2DCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiTextureSpace2DDestroy(LiTextureSpace2D *space) __attribute__((weak));
LI_EXPORT LtStatus LiTextureSpace2DFilter(LiTextureSpace2D *space) __attribute__((weak));
LI_EXPORT LtStatus LiTextureSpace2DReset(LiTextureSpace2D *space) __attribute__((weak));
LI_EXPORT LiPattern *LiPatternCopy(LiPattern *pattern) __attribute__((weak));
LI_EXPORT LiPattern *LiPatternCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiPatternDestroy(LiPattern *pattern) __attribute__((weak));
LI_EXPORT LtStatus LiPatternReset(LiPattern *pattern) __attribute__((weak));
LI_EXPORT LtStatus LiPatternSampleArea(LiPattern *pattern, double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiPatternSamplePoint(LiPattern *pattern, double *colour) __attribute__((weak));
LI_EXPORT RlTexture *LiBumpCreate(LtImage image) __attribute__((weak));
LI_EXPORT LtStatus LiBumpDestroy(RlTexture *bump) __attribute__((weak));
LI_EXPORT RlTexture *LiBumpRead(const char *fileName) __attribute__((weak));
LI_EXPORT LtStatus LiBumpSampleArea(double *normal, double amount, RlTexture *bump) __attribute__((weak));
LI_EXPORT LtStatus LiBumpSamplePoint(double *normal, double amount, RlTexture *bump) __attribute__((weak));
LI_EXPORT RlTexture *LiBumpTileCreate(LtImage image, LtInt32 mode, double offset) __attribute__((weak));
LI_EXPORT RlTexture *LiBumpTileRead(const char *fileName, LtInt32 mode, double offset) __attribute__((weak));
LI_EXPORT LtInt32 LiSplineColour(double *colour, double x, LtInt32 n, const double *knots)
    __attribute__((weak));
LI_EXPORT LtInt32 LiSplineFloat(double *value, double x, LtInt32 n, const double *knots)
    __attribute__((weak));
LI_EXPORT LtInt32 LiSplinePoint(double *point, double x, LtInt32 n, const double *knots)
    __attribute__((weak));
LI_EXPORT LtStatus LiShaderAddGlobal(const char *name) __attribute__((weak));
LI_EXPORT size_t LiShaderFindGlobalOffset(const char *name) __attribute__((weak));
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void) __attribute__((weak));
LI_EXPORT LtStatus LiShaderGlobalsReset(void) __attribute__((weak));
LI_EXPORT LtStatus LiShaderPopEnvironment(void) __attribute__((weak));
LI_EXPORT LtStatus LiShaderPushEnvironment(void) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineBegin(RlShaderGlobals *globals, double *state) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineEnd(RlShaderGlobals *globals, const double *state) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineExecuteColour(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineExecuteDisplacement(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineExecuteForeground(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineExecuteMaterialTextureSpace(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineExecuteReflectance(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineExecuteTextureSpace(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineExecuteTransparency(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtNat32 LiPipelineHasTransparency(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtStatus LiPipelineInitialiseTransparency(RlShaderGlobals *globals) __attribute__((weak));
LI_EXPORT LtMaterial LiApplyVertexShading(double scale) __attribute__((weak));
LI_EXPORT LtStatus LiEmptyPixelShade(LtNat32 flags) __attribute__((weak));
LI_EXPORT LtStatus LiPixelSaturationValue(double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiShaderExecute(LtShader shader) __attribute__((weak));
LI_EXPORT LtStatus LiShadingDebugDump(void) __attribute__((weak));
LI_EXPORT LtStatus LiShadingInitialiseImage(LtInt32 method) __attribute__((weak));
LI_EXPORT LtStatus LiShadingInitialiseThread(LtInt32 ignored) __attribute__((weak));
LI_EXPORT LtNat32 LiShadingRequiresUVGlobals(_LtPrimitive *primitive) __attribute__((weak));
LI_EXPORT LtStatus LiShadingSetMethod(LtInt32 method) __attribute__((weak));
LI_EXPORT LtStatus LiShadingTerminateImage(LtInt32 ignored) __attribute__((weak));
LI_EXPORT LtStatus LiShadingTerminateThread(LtInt32 ignored) __attribute__((weak));
LI_EXPORT LtShader LiBackgroundGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiBackgroundSet(LtShader shader) __attribute__((weak));
LI_EXPORT LtShader LiForegroundGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiForegroundSet(LtShader shader) __attribute__((weak));
LI_EXPORT LtStatus LiInverseToneShade(void) __attribute__((weak));
LI_EXPORT LtStatus LiShaderEvaluateInverseTone(LtShadeContext context, double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiShaderEvaluateTone(LtShadeContext context, double *colour) __attribute__((weak));
LI_EXPORT RlGenericReference *LiToneInverseListGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiToneListAutoSetup(RlToneList *list) __attribute__((weak));
LI_EXPORT RlToneList *LiToneListGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiToneListSet(RlToneList *list) __attribute__((weak));
LI_EXPORT LtStatus LiToneShade(void) __attribute__((weak));
LI_EXPORT LtStatus LiAmbientTerm(double *out) __attribute__((weak));
LI_EXPORT LtStatus LiDiffuseTerm(double *out) __attribute__((weak));
LI_EXPORT LtStatus LiDiffuseTermWithNormal(double *out, const double *normal) __attribute__((weak));
LI_EXPORT LtStatus LiGenericReflectanceTerm(RlReflectanceClass *rclass, double *out) __attribute__((weak));
LI_EXPORT double LiMicroFacetSchlick(const double *N, const double *V, const double *L, double roughness)
    __attribute__((weak));
LI_EXPORT LtStatus LiPhongTerm(double *out, double exponent) __attribute__((weak));
LI_EXPORT LtStatus LiRayTrace(double *out, const double *origin, const double *direction, double weight)
    __attribute__((weak));
LI_EXPORT LtStatus LiRayTraceAlpha(double *out, const double *origin, const double *direction)
    __attribute__((weak));
LI_EXPORT LtStatus LiRayTraceReflected(double *out, const double *origin, const double *direction,
                                       double weight) __attribute__((weak));
LI_EXPORT LtStatus LiRayTraceRefracted(double *out, const double *origin, const double *direction,
                                       double weight) __attribute__((weak));
LI_EXPORT LtStatus LiShadowTerm(double *out, LtInt32 mode, double level, LtNat32 mask) __attribute__((weak));
LI_EXPORT LtStatus LiSpecularDiffuseSchlickTerm(double *out, double index, double b, double roughness,
                                                double *p, double *q) __attribute__((weak));
LI_EXPORT LtStatus LiSpecularFresnelTerm(double *out, const double *n, const double *k, double exponent)
    __attribute__((weak));
LI_EXPORT LtStatus LiSpecularSolidFresnelTerm(double *out, double index, double exponent)
    __attribute__((weak));
LI_EXPORT LtStatus LiSpecularSolidTerm(double *out, double index, double exponent) __attribute__((weak));
LI_EXPORT LtStatus LiSpecularTerm(double *out, double exponent) __attribute__((weak));
LI_EXPORT LtStatus LiSpecularTermWithNormal(double *out, double exponent, const double *normal)
    __attribute__((weak));
LI_EXPORT LtStatus LiTranslucentTerm(double *out) __attribute__((weak));
LI_EXPORT RlReflectanceClass *LiReflectanceClassCreate(LtNat32 id) __attribute__((weak));
LI_EXPORT LtStatus LiReflectanceClassDestroy(RlReflectanceClass *rclass) __attribute__((weak));
LI_EXPORT RlReflectanceClass *LiReflectanceClassFindById(LtNat32 id) __attribute__((weak));
LI_EXPORT LtNat32 LiReflectanceClassGetId(RlReflectanceClass *rclass) __attribute__((weak));
LI_EXPORT LtStatus LiReflectanceClassGetNextId(LtNat32 *id) __attribute__((weak));
LI_EXPORT RlEventHandler *LiEventHandlerCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiEventHandlerDestroy(RlEventHandler *handler) __attribute__((weak));
LI_EXPORT LtStatus LiEventHandlerRegister(RlEventHandler *handler) __attribute__((weak));
LI_EXPORT LtStatus LiEventHandlerUnregister(RlEventHandler *handler) __attribute__((weak));
LI_EXPORT LtMaterial LiMaterialCopy(LtMaterial material) __attribute__((weak));
LI_EXPORT LtMaterial LiMaterialCreate(void) __attribute__((weak));
LI_EXPORT LtNat32 LiMaterialDecrementReferenceCount(LtMaterial material) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialDestroy(LtMaterial material) __attribute__((weak));
LI_EXPORT double LiMaterialDiffuseReflectance(LtMaterial material) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialGetAverageColour(LtMaterial material, double *colour) __attribute__((weak));
LI_EXPORT LtNat32 LiMaterialGetId(LtMaterial material) __attribute__((weak));
LI_EXPORT LtShader LiMaterialGetShader(LtMaterial material, LtNat32 shaderClass) __attribute__((weak));
LI_EXPORT LtShader LiMaterialGetTextureSpace(LtMaterial material) __attribute__((weak));
LI_EXPORT LtNat32 LiMaterialIncrementReferenceCount(LtMaterial material) __attribute__((weak));
LI_EXPORT LtNat32 LiMaterialIsOpaque(LtMaterial material) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialReset(LtMaterial material) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialSetColour(LtMaterial material, const double *colour) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialSetId(LtMaterial material, LtNat32 id) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialSetShader(LtMaterial material, LtShader shader) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialSetShaderByPrototype(LtMaterial material, LtNat32 shaderClass, const char *name)
    __attribute__((weak));
LI_EXPORT LtStatus LiMaterialSetTextureSpace(LtMaterial material, LtShader space) __attribute__((weak));
LI_EXPORT double LiMaterialSpecularTransmission(LtMaterial material) __attribute__((weak));
LI_EXPORT LtNat32 LiMaterialSupportsPatchProps(LtMaterial material) __attribute__((weak));
LI_EXPORT LtMaterial LiPrimitiveGetMaterial(_LtPrimitive *primitive) __attribute__((weak));
LI_EXPORT LtShader LiPrimitiveGetTextureSpace(_LtPrimitive *primitive) __attribute__((weak));
LI_EXPORT LtStatus LiPrimitiveSetMaterial(_LtPrimitive *primitive, LtMaterial material) __attribute__((weak));
LI_EXPORT LtStatus LiPrimitiveSetTextureSpace(_LtPrimitive *primitive, LtShader space) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateAddClass(LtModelState state, LtModelStateClass instance) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateClassAddObject(LtModelStateClass instance, LtModelStateObject object)
    __attribute__((weak));
LI_EXPORT LtStatus LiModelStateClassCreate(LtNat32 classId) __attribute__((weak));
LI_EXPORT LtModelStateClass LiModelStateClassCreateInstance(LtModelState state, LtNat32 classId)
    __attribute__((weak));
LI_EXPORT LtStatus LiModelStateClassDestroy(LtNat32 classId) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateClassDestroyInstance(LtModelStateClass instance) __attribute__((weak));
LI_EXPORT LtModelStateObject LiModelStateClassGetFirstObject(LtModelStateClass instance)
    __attribute__((weak));
LI_EXPORT LtNat32 LiModelStateClassGetId(LtModelStateClass instance) __attribute__((weak));
LI_EXPORT LtNat32 LiModelStateClassGetInstanceId(LtModelStateClass instance) __attribute__((weak));
LI_EXPORT LtModelStateObject LiModelStateClassGetNextObject(LtModelStateClass instance,
                                                            LtModelStateObject object) __attribute__((weak));
LI_EXPORT LtModelStateObject LiModelStateClassGetObject(LtModelStateClass instance, LtNat32 objectId)
    __attribute__((weak));
LI_EXPORT LtNat32 LiModelStateClassGetObjectSize(LtNat32 classId) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateClassRemoveObject(LtModelStateClass instance, LtModelStateObject object)
    __attribute__((weak));
LI_EXPORT LtStatus LiModelStateClassSetId(LtModelStateClass instance, LtNat32 id) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateClassSetInstanceId(LtModelStateClass instance, LtNat32 id)
    __attribute__((weak));
LI_EXPORT void LiModelStateClassSetObjectSize(LtNat32 classId, LtNat32 size) __attribute__((weak));
LI_EXPORT LtModelState LiModelStateCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateDestroy(LtModelState state) __attribute__((weak));
LI_EXPORT LtModelStateClass LiModelStateGetClass(LtModelState state, LtNat32 classId) __attribute__((weak));
LI_EXPORT LtModelStateClass LiModelStateGetFirstClass(LtModelState state) __attribute__((weak));
LI_EXPORT LtNat32 LiModelStateGetId(LtModelState state) __attribute__((weak));
LI_EXPORT LtModelStateClass LiModelStateGetNextClass(LtModelState state, LtModelStateClass instance)
    __attribute__((weak));
LI_EXPORT LtNat32 LiModelStateMemory(LtModelState state) __attribute__((weak));
LI_EXPORT LtModelStateObject LiModelStateObjectCreateInstance(LtModelStateClass instance, LtNat32 objectId)
    __attribute__((weak));
LI_EXPORT LtStatus LiModelStateObjectDestroyInstance(LtModelStateObject object) __attribute__((weak));
LI_EXPORT LtNat32 LiModelStateObjectGetClassId(LtModelStateObject object) __attribute__((weak));
LI_EXPORT LtNat32 LiModelStateObjectGetId(LtModelStateObject object) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateObjectSetClassId(LtModelStateObject object, LtNat32 id) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateObjectSetId(LtModelStateObject object, LtNat32 id) __attribute__((weak));
LI_EXPORT LtStatus LiModelStateRemoveClass(LtModelState state, LtModelStateClass instance)
    __attribute__((weak));
LI_EXPORT LtStatus LiModelStateSetId(LtModelState state, LtNat32 id) __attribute__((weak));
LI_EXPORT LtStatus LiDataDictionaryDestroy(RlDataDictionary *dictionary) __attribute__((weak));
LI_EXPORT RlDataDictionary *LiDataDictionaryGet(LtNat32 number) __attribute__((weak));
LI_EXPORT LtGenericLight LiLightAliasCreate(LtGenericLight light) __attribute__((weak));
LI_EXPORT void LiLightAliasDestroy(LtGenericLight alias) __attribute__((weak));
LI_EXPORT LtGenericLight LiLightAliasGetLight(LtShader light) __attribute__((weak));
LI_EXPORT LtLightContext LiLightContextDestroy(LtLightContext context) __attribute__((weak));
LI_EXPORT LtStatus LiLightContextFill(LtGenericLight light, LtNat32 first, LtNat32 second,
                                      const double *point, const double *direction, LtNat32 shadows,
                                      LtLightContext context) __attribute__((weak));
LI_EXPORT LtStatus LiLightEvaluatePower(LtShader light, double *colour, LtNat32 *word) __attribute__((weak));
LI_EXPORT LtGenericLight LiLightGenericLightCreate(LtNat32 type, LtNat32 secondType) __attribute__((weak));
LI_EXPORT LtGenericLight LiLightGenericLightDestroy(LtGenericLight light) __attribute__((weak));
LI_EXPORT LtStatus LiLightGenericLightInitialise(LtGenericLight light) __attribute__((weak));
LI_EXPORT LtStatus LiLightGroupAddLights(LtLightGroup group, LtShaderReference *lights) __attribute__((weak));
LI_EXPORT LtLightGroup LiLightGroupCopy(LtLightGroup group) __attribute__((weak));
LI_EXPORT LtLightGroup LiLightGroupCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiLightGroupDestroy(LtLightGroup group) __attribute__((weak));
LI_EXPORT LtNat32 LiLightGroupGetId(LtLightGroup group) __attribute__((weak));
LI_EXPORT LtShaderReference *LiLightGroupGetLights(LtLightGroup group) __attribute__((weak));
LI_EXPORT LtLightGroupReference *LiLightGroupListGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiLightGroupListSet(LtLightGroupReference *groups) __attribute__((weak));
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceAppend(LtLightGroupReference *list,
                                                             LtLightGroupReference *other)
    __attribute__((weak));
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceCopy(LtLightGroupReference *list, LtNat32 copyGroups)
    __attribute__((weak));
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceCreate(LtLightGroup group) __attribute__((weak));
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceDestroy(LtLightGroupReference *list,
                                                              LtNat32 destroyGroups) __attribute__((weak));
LI_EXPORT LtStatus LiLightGroupSetId(LtLightGroup group, LtNat32 id) __attribute__((weak));
LI_EXPORT LtLightSample LiLightSampleCopy(LtLightSample sample) __attribute__((weak));
LI_EXPORT LtLightSample LiLightSampleCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiLightSampleDestroy(LtLightSample sample) __attribute__((weak));
LI_EXPORT RlGenericReference *LiLightSampleReferenceAppend(RlGenericReference *list,
                                                           RlGenericReference *other) __attribute__((weak));
LI_EXPORT RlGenericReference *LiLightSampleReferenceCreate(LtLightSample sample) __attribute__((weak));
LI_EXPORT LtStatus LiLightSampleReferenceDestroy(RlGenericReference *list, LtNat32 destroySamples)
    __attribute__((weak));
LI_EXPORT LtLightSample LiLightSampleVisibleAppend(LtLightSample ring, LtLightSample sample)
    __attribute__((weak));
LI_EXPORT LtStatus LiMaterialPluginLightAttach(LtMaterial material, RlPluginLight *light, LtNat32 index)
    __attribute__((weak));
LI_EXPORT LtStatus LiMaterialPluginLightDetach(LtMaterial material, RlPluginLight *light, LtNat32 index)
    __attribute__((weak));
LI_EXPORT LtStatus LiMaterialPluginLightIsAttached(LtMaterial material, RlPluginLight *light, LtNat32 *out)
    __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiMaterialPluginLightListGet(LtMaterial material) __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiPluginLightListCopy(RlPluginLightReference *list) __attribute__((weak));
LI_EXPORT LtStatus LiPluginLightListDestroy(RlPluginLightReference *list, LtNat32 release)
    __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiPluginLightListRemove(RlPluginLightReference *list, RlPluginLight *light,
                                                          LtNat32 release) __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceAppend(RlPluginLightReference *list,
                                                               RlPluginLightReference *more)
    __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceCopy(RlPluginLightReference *reference)
    __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceCreate(RlPluginLight *light) __attribute__((weak));
LI_EXPORT LtStatus LiPluginLightReferenceDestroy(RlPluginLightReference *reference, LtNat32 release)
    __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceRemove(RlPluginLightReference *reference)
    __attribute__((weak));
LI_EXPORT RlPluginLight *LiShadingPluginLightCreate(void) __attribute__((weak));
LI_EXPORT LtStatus LiShadingPluginLightDestroy(RlPluginLight *light) __attribute__((weak));
LI_EXPORT LtStatus LiShadingPluginLightIsRegistered(RlPluginLight *light, LtNat32 *registered)
    __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiShadingPluginLightListGet(void) __attribute__((weak));
LI_EXPORT RlPluginLightReference *LiShadingPluginLightListSet(RlPluginLightReference *list)
    __attribute__((weak));
LI_EXPORT LtStatus LiShadingPluginLightRegister(RlPluginLight *light) __attribute__((weak));
LI_EXPORT LtStatus LiShadingPluginLightRegisterAsFirst(RlPluginLight *light) __attribute__((weak));
LI_EXPORT LtStatus LiShadingPluginLightUnregister(RlPluginLight *light) __attribute__((weak));

namespace
{

using namespace rlvm;

// A kit object by key, named by its handle type.
template <typename Handle>
using KP = K<std::remove_pointer_t<Handle>>;
// An object the program owns, which the function destroys: a key the kit
// lent is refused, and every lent key is forgotten, since the destroyed
// object may hold what they name. The key itself is forgotten after the
// call.
template <typename Handle>
struct KD
{
    using T = std::remove_pointer_t<Handle>;
    using type = T *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        const LtNat32 key = a[i].value.n32;
        if (!call.handles || !call.handles->Owned(key, RlVmHandles::Kind<T>()))
            return false;
        out = static_cast<T *>(call.handles->Find(key, RlVmHandles::Kind<T>()));
        call.handles->ForgetLent();
        return true;
    }
};

// An object the kit keeps and lends the program: its key is kept without
// a destroy function, so it is never destroyed through it.
template <typename Handle>
struct RLent
{
    using T = std::remove_pointer_t<Handle>;
    static constexpr bool needsHandles = true;
    static LtStatus Put(const RlVmCall &call, LtData *r, T *object)
    {
        r->type = 0;
        r->value.n32 = call.handles->Add(object, RlVmHandles::Kind<T>(), nullptr);
        return r->value.n32;
    }
};

} // namespace

template <typename Handle>
struct rlvm::IsDrop<KD<Handle>> : std::true_type
{};

namespace
{

// A spline's knots: Per doubles a knot, the knot count being parameter 2.
template <size_t Per>
struct Knots
{
    using type = const double *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        double *at = nullptr;
        if (!Span<double>(call, Word(a[i]), uint64_t{Word(a[2])} * Per, at))
            return false;
        out = at;
        return true;
    }
};

// A span the function may be given as none (0).
template <typename T, size_t N = 1>
using Optional = P<T, N, true>;

// A host record byte code cannot name (the primitive or polygon a point
// lies on, a shadow test's context, the record of a parameter the function
// does not read): only none (0) is taken.
template <typename T = void>
struct None
{
    using type = T *;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0;
    }
};

// An out-parameter answering a kit object by address: after the call the
// object lands in the arena word the program gives as a key (0 for none).
// Without Free the object is the kit's and the key is lent, and the program
// may give none; with it the call made the object for the program, the key
// owns it (Free destroys what the program leaves) and the word must be
// given, or the object would have no owner.
template <typename Handle, auto Free = nullptr>
struct KeyOut
{
    using T = std::remove_pointer_t<Handle>;
    static constexpr bool kLent = std::is_same_v<decltype(Free), std::nullptr_t>;
    struct Slot
    {
        LtNat32 *at = nullptr;
        RlVmHandles *handles = nullptr;
        void Put(T *object) const
        {
            if constexpr (kLent) {
                if (at)
                    *at = object ? handles->Add(object, RlVmHandles::Kind<T>(), nullptr) : 0;
            } else {
                auto destroy = [](void *o) { Free(static_cast<T *>(o)); };
                *at = object ? handles->Add(object, RlVmHandles::Kind<T>(), destroy) : 0;
                if (object && *at == 0)
                    destroy(object);
            }
        }
    };
    using type = Slot;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out.handles = call.handles;
        return call.handles && Span<LtNat32>(call, Word(a[i]), 1, out.at, kLent);
    }
};

// The stub of F, refusing when the kit was linked without Present.
template <auto Present, auto F, typename Result, typename... Kinds>
LtStatus Bound(LtData *a, void *call, LtData *r)
{
    if (!Present)
        return Refuse(r);
    return Call<F, Result, Kinds...>(a, call, r);
}

#define BOUND(F, ...) (&Bound<F, F, __VA_ARGS__>)
#define BOUND_BY(Present, F, ...) (&Bound<Present, F, __VA_ARGS__>)
// The stub of a function the module always links.
#define LINKED(F, ...) (&Call<F, __VA_ARGS__>)

// The record a shading-context accessor reads through, as byte code holds
// it: the key of the prototype whose accessor entry reads the variable and
// the key of the shade context it reads. The stub builds the host record
// from the live objects, so the entry called is the prototype's own and the
// context it is handed is one the program holds: byte code never names a
// host function or address.
struct AccessorRecord
{
    LtNat32 prototype;
    LtNat32 context;
};

// A shading variable is at most three doubles (a colour, point or vector);
// the accessor writes into a cleared buffer wider than any, and the
// program's span of three doubles gets the value.
template <LtStatus (*Accessor)(RlShaderAccessor *, void *)>
LtStatus AccessorStub(LtData *a, void *c, LtData *r)
{
    const RlVmCall &call = *static_cast<const RlVmCall *>(c);
    AccessorRecord *record = nullptr;
    double *out = nullptr;
    if (call.count < 2 || !call.handles || !Span(call, Word(a[0]), 1, record) ||
        !Span(call, Word(a[1]), 3, out))
        return Refuse(r);
    void *prototype = call.handles->Find(record->prototype, RlVmHandles::Kind<_LtShaderPrototype>());
    void *context =
        call.handles->Find(record->context, RlVmHandles::Kind<std::remove_pointer_t<LtShadeContext>>());
    if (!prototype || !context)
        return Refuse(r);
    RlShaderAccessor host{static_cast<LtShaderPrototype>(prototype), context};
    double value[16] = {};
    const LtStatus status = Accessor(&host, value);
    std::memcpy(out, value, 3 * sizeof(double));
    r->type = 0;
    r->value.n32 = status;
    return status;
}

#define ACCESSOR(F) (&AccessorStub<F>)

// The pipeline's end takes its saved state by value: it works on a copy and
// the program's record is left as it was.
LtStatus PipelineEndCopy(RlShaderGlobals *globals, const double *state)
{
    double copy[kRlPipelineSavedCount];
    std::memcpy(copy, state, sizeof copy);
    return LiPipelineEnd(globals, copy);
}

void FreeLightContextDestroy(LtLightContext object)
{
    LiLightContextDestroy(object);
}

// A light's context for lighting points is the program's own.
LtStatus LightContextCreateOwned(LtGenericLight light,
                                 KeyOut<LtLightContext, FreeLightContextDestroy>::Slot context)
{
    LtLightContext made = nullptr;
    const LtStatus status = LiLightContextCreate(light, &made);
    context.Put(made);
    return status;
}

// The samples a light gives a point are the light's: they reach the
// program as a lent key.
LtStatus LightIlluminatePointLending(LtShader light, LtInt32 shadows, void *primitive, void *polygon,
                                     const double *position, const double *normal, double first,
                                     double second, double third, KeyOut<LtLightSample>::Slot samples)
{
    LtLightSample answer = nullptr;
    const LtStatus status = LiLightIlluminatePoint(light, shadows, primitive, polygon, position, normal,
                                                   first, second, third, &answer);
    samples.Put(answer);
    return status;
}

// A getter of an object's typed value by index, as byte code gets it: the
// value with a host pointer's value cleared.
template <typename Object, LtStatus (*Getter)(Object *, LtNat32, LtData *)>
LtStatus PlainGet(Object *object, LtNat32 index, LtData *out)
{
    LtData value{};
    const LtStatus status = Getter(object, index, &value);
    return Give(status, value, out);
}

// A setter of an object's typed value by index, as byte code sets it: only
// a value that carries no host pointer reaches the object.
template <typename Object, LtStatus (*Setter)(Object *, LtNat32, const LtData *)>
LtStatus PlainSet(Object *object, LtNat32 index, const LtData *value)
{
    if (!PlainType(value->type))
        return kRlVmRefused;
    return Setter(object, index, value);
}

// Procedures that byte code calls as functions answer 0.

LtStatus LightGetIntensityAnswering(LtShader light, LtNat32 *on, double *intensity, double *colour)
{
    LiLightGetIntensity(light, on, intensity, colour);
    return 0;
}

LtStatus ShadingInitialisePointAnswering(const double *position, const double *normal)
{
    LiShadingInitialisePoint(position, normal);
    return 0;
}

LtStatus ShadowBoundsSetAnswering(const double *bounds)
{
    LiShadowBoundsSet(bounds);
    return 0;
}

// A list is destroyed without its members: they are the program's objects
// by key (or the kit's), destroyed through their own keys.
LtStatus ShaderReferenceDestroyAlone(LtShaderReference *list, LtNat32)
{
    return LiShaderReferenceDestroy(list, 0);
}

LtLightGroupReference *LightGroupReferenceDestroyAlone(LtLightGroupReference *list, LtNat32)
{
    return LiLightGroupReferenceDestroy(list, 0);
}

LtStatus LightSampleReferenceDestroyAlone(RlGenericReference *list, LtNat32)
{
    return LiLightSampleReferenceDestroy(list, 0);
}

LtStatus PluginLightListDestroyAlone(RlPluginLightReference *list, LtNat32)
{
    return LiPluginLightListDestroy(list, 0);
}

LtStatus PluginLightReferenceDestroyAlone(RlPluginLightReference *list, LtNat32)
{
    return LiPluginLightReferenceDestroy(list, 0);
}

LtStatus ShadeContextReferenceDestroyAlone(LtShadeContextReference *list, LtInt32)
{
    return LiShadeContextReferenceDestroy(list, 0);
}

void FreeShadeContextReferenceDestroy(LtShadeContextReference *object)
{
    if (LiShadeContextReferenceDestroy)
        LiShadeContextReferenceDestroy(object, 0);
}

void FreeShaderReferenceDestroy(LtShaderReference *object)
{
    if (LiShaderReferenceDestroy)
        LiShaderReferenceDestroy(object, 0);
}

void FreeLightGroupReferenceDestroy(LtLightGroupReference *object)
{
    if (LiLightGroupReferenceDestroy)
        LiLightGroupReferenceDestroy(object, 0);
}

void FreeLightSampleReferenceDestroy(RlGenericReference *object)
{
    if (LiLightSampleReferenceDestroy)
        LiLightSampleReferenceDestroy(object, 0);
}

void FreePluginLightListDestroy(RlPluginLightReference *object)
{
    if (LiPluginLightListDestroy)
        LiPluginLightListDestroy(object, 0);
}

void FreePluginLightReferenceDestroy(RlPluginLightReference *object)
{
    if (LiPluginLightReferenceDestroy)
        LiPluginLightReferenceDestroy(object, 0);
}

// Objects a program made and left behind are destroyed with it.
void FreeShadeContextDestroy(LtShadeContext object)
{
    if (LiShadeContextDestroy)
        LiShadeContextDestroy(object);
}

void FreeAAContextDestroy(LiAAContext *object)
{
    if (LiAAContextDestroy)
        LiAAContextDestroy(object);
}

void FreeTextureDestroy(RlTexture *object)
{
    if (LiTextureDestroy)
        LiTextureDestroy(object);
}

void FreeLightMediumDestroy(LtLightMedium object)
{
    if (LiLightMediumDestroy)
        LiLightMediumDestroy(object);
}

void FreeEnvironmentDestroy(RlEnvironmentMap *object)
{
    if (LiEnvironmentDestroy)
        LiEnvironmentDestroy(object);
}

void FreeTextureSpace2DDestroy(LiTextureSpace2D *object)
{
    if (LiTextureSpace2DDestroy)
        LiTextureSpace2DDestroy(object);
}

void FreePatternDestroy(LiPattern *object)
{
    if (LiPatternDestroy)
        LiPatternDestroy(object);
}

void FreeBumpDestroy(RlTexture *object)
{
    if (LiBumpDestroy)
        LiBumpDestroy(object);
}

void FreeReflectanceClassDestroy(RlReflectanceClass *object)
{
    if (LiReflectanceClassDestroy)
        LiReflectanceClassDestroy(object);
}

void FreeEventHandlerDestroy(RlEventHandler *object)
{
    if (LiEventHandlerDestroy)
        LiEventHandlerDestroy(object);
}

void FreeMaterialDestroy(LtMaterial object)
{
    if (LiMaterialDestroy)
        LiMaterialDestroy(object);
}

void FreeModelStateDestroy(LtModelState object)
{
    if (LiModelStateDestroy)
        LiModelStateDestroy(object);
}

void FreeLightAliasDestroy(LtGenericLight object)
{
    if (LiLightAliasDestroy)
        LiLightAliasDestroy(object);
}

void FreeLightGenericLightDestroy(LtGenericLight object)
{
    if (LiLightGenericLightDestroy)
        LiLightGenericLightDestroy(object);
}

void FreeLightGroupDestroy(LtLightGroup object)
{
    if (LiLightGroupDestroy)
        LiLightGroupDestroy(object);
}

void FreeLightSampleDestroy(LtLightSample object)
{
    if (LiLightSampleDestroy)
        LiLightSampleDestroy(object);
}

void FreeShadingPluginLightDestroy(RlPluginLight *object)
{
    if (LiShadingPluginLightDestroy)
        LiShadingPluginLightDestroy(object);
}

// The 642 functions in registration order; the first is the probe.
constexpr RlVmTableRow kBindings[] = {
    {"LiAAEnvironmentSample", BOUND(LiAAEnvironmentSample, RNone, P<double, 3>, KP<RlEnvironmentMap *>, R)},
    {"LiShadeContextClear", BOUND(LiShadeContextClear, RLent<LtShadeContext>, KP<LtShadeContext>)},
    {"LiShadeContextCreate",
     BOUND(LiShadeContextCreate, RKey<std::remove_pointer_t<LtShadeContext>, FreeShadeContextDestroy>)},
    {"LiShadeContextDestroy", BOUND(LiShadeContextDestroy, RLent<LtShadeContext>, KD<LtShadeContext>)},
    {"LiShadeContextPointInOffsetPolygon",
     BOUND(LiShadeContextPointInOffsetPolygon, RWord, KP<LtShadeContextReference *>, KP<LtShadeContext>)},
    {"LiShadeContextPointInTexturePolygon",
     BOUND(LiShadeContextPointInTexturePolygon, RWord, KP<LtShadeContext>, KP<LtShadeContextReference *>)},
    {"LiShadeContextPointInWorldPolygon",
     BOUND(LiShadeContextPointInWorldPolygon, RWord, KP<LtShadeContext>, KP<LtShadeContextReference *>)},
    {"LiShadeContextPolygonCreate", nullptr},
    {"LiShadeContextPolygonDestroy",
     BOUND(LiShadeContextPolygonDestroy, RLent<LtShadeContextReference *>, KD<LtShadeContextReference *>)},
    {"LiShadeContextReferenceCreate",
     BOUND(LiShadeContextReferenceCreate,
           RKey<std::remove_pointer_t<LtShadeContextReference *>, FreeShadeContextReferenceDestroy>)},
    {"LiShadeContextReferenceDestroy",
     BOUND_BY(LiShadeContextReferenceDestroy, ShadeContextReferenceDestroyAlone, RWord,
              KD<LtShadeContextReference *>, W<LtInt32>)},
    {"LiShadeContextGetAlpha", BOUND(LiShadeContextGetAlpha, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetAlpha", BOUND(LiShadeContextSetAlpha, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetBi", BOUND(LiShadeContextGetBi, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetBi", BOUND(LiShadeContextSetBi, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetBo", BOUND(LiShadeContextGetBo, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetBo", BOUND(LiShadeContextSetBo, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetCb", BOUND(LiShadeContextGetCb, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetCb", BOUND(LiShadeContextSetCb, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetCi", BOUND(LiShadeContextGetCi, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetCi", BOUND(LiShadeContextSetCi, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetCo", BOUND(LiShadeContextGetCo, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetCo", BOUND(LiShadeContextSetCo, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetDisplacedN",
     BOUND(LiShadeContextGetDisplacedN, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextGetdPds", BOUND(LiShadeContextGetdPds, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPds", BOUND(LiShadeContextSetdPds, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetdPdt", BOUND(LiShadeContextGetdPdt, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPdt", BOUND(LiShadeContextSetdPdt, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetdPdu", BOUND(LiShadeContextGetdPdu, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPdu", BOUND(LiShadeContextSetdPdu, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetdPdv", BOUND(LiShadeContextGetdPdv, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetdPdv", BOUND(LiShadeContextSetdPdv, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetDs", BOUND(LiShadeContextGetDs, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDs", BOUND(LiShadeContextSetDs, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetDt", BOUND(LiShadeContextGetDt, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDt", BOUND(LiShadeContextSetDt, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetDu", BOUND(LiShadeContextGetDu, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDu", BOUND(LiShadeContextSetDu, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetDv", BOUND(LiShadeContextGetDv, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetDv", BOUND(LiShadeContextSetDv, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetE", BOUND(LiShadeContextGetE, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetE", BOUND(LiShadeContextSetE, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetFHeight", BOUND(LiShadeContextGetFHeight, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetFHeight", BOUND(LiShadeContextSetFHeight, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetFWidth", BOUND(LiShadeContextGetFWidth, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetFWidth", BOUND(LiShadeContextSetFWidth, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetI", BOUND(LiShadeContextGetI, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetI", BOUND(LiShadeContextSetI, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetKAbs", BOUND(LiShadeContextGetKAbs, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKAbs", BOUND(LiShadeContextSetKAbs, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKGauss", BOUND(LiShadeContextGetKGauss, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKGauss", BOUND(LiShadeContextSetKGauss, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKMax", BOUND(LiShadeContextGetKMax, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKMax", BOUND(LiShadeContextSetKMax, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKMean", BOUND(LiShadeContextGetKMean, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKMean", BOUND(LiShadeContextSetKMean, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetKMin", BOUND(LiShadeContextGetKMin, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetKMin", BOUND(LiShadeContextSetKMin, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetModI", BOUND(LiShadeContextGetModI, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetModI", BOUND(LiShadeContextSetModI, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetN", BOUND(LiShadeContextGetN, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetN", BOUND(LiShadeContextSetN, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetNg", BOUND(LiShadeContextGetNg, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetNg", BOUND(LiShadeContextSetNg, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetP", BOUND(LiShadeContextGetP, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetP", BOUND(LiShadeContextSetP, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetPhongPower",
     BOUND(LiShadeContextGetPhongPower, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetPhongPower",
     BOUND(LiShadeContextSetPhongPower, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetPrim", nullptr},
    {"LiShadeContextSetPrim", nullptr},
    {"LiShadeContextGetPw", BOUND(LiShadeContextGetPw, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetPw", BOUND(LiShadeContextSetPw, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetReverse", BOUND(LiShadeContextGetReverse, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetReverse", BOUND(LiShadeContextSetReverse, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetS", BOUND(LiShadeContextGetS, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetS", BOUND(LiShadeContextSetS, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetSpecularPower",
     BOUND(LiShadeContextGetSpecularPower, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetSpecularPower",
     BOUND(LiShadeContextSetSpecularPower, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetT", BOUND(LiShadeContextGetT, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetT", BOUND(LiShadeContextSetT, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextSetTexValid", BOUND(LiShadeContextSetTexValid, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetTi", BOUND(LiShadeContextGetTi, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetTi", BOUND(LiShadeContextSetTi, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetTo", BOUND(LiShadeContextGetTo, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetTo", BOUND(LiShadeContextSetTo, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetU", BOUND(LiShadeContextGetU, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetU", BOUND(LiShadeContextSetU, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetUnitI", BOUND(LiShadeContextGetUnitI, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShadeContextSetUnitI", BOUND(LiShadeContextSetUnitI, RWord, KP<LtShadeContext>, P<const double, 3>)},
    {"LiShadeContextGetV", BOUND(LiShadeContextGetV, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetV", BOUND(LiShadeContextSetV, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetVert", nullptr},
    {"LiShadeContextSetVert", nullptr},
    {"LiShadeContextGetXf", BOUND(LiShadeContextGetXf, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetXf", BOUND(LiShadeContextSetXf, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetXi", BOUND(LiShadeContextGetXi, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetXi", BOUND(LiShadeContextSetXi, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetXo", BOUND(LiShadeContextGetXo, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetXo", BOUND(LiShadeContextSetXo, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetXp", BOUND(LiShadeContextGetXp, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetXp", BOUND(LiShadeContextSetXp, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetYf", BOUND(LiShadeContextGetYf, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetYf", BOUND(LiShadeContextSetYf, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiShadeContextGetYi", BOUND(LiShadeContextGetYi, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetYi", BOUND(LiShadeContextSetYi, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetYo", BOUND(LiShadeContextGetYo, RWord, KP<LtShadeContext>, P<double>)},
    {"LiShadeContextSetYo", BOUND(LiShadeContextSetYo, RWord, KP<LtShadeContext>, R)},
    {"LiShadeContextGetYp", BOUND(LiShadeContextGetYp, RWord, KP<LtShadeContext>, P<LtInt32>)},
    {"LiShadeContextSetYp", BOUND(LiShadeContextSetYp, RWord, KP<LtShadeContext>, W<LtInt32>)},
    {"LiAAContextBackSampleBegin", nullptr},
    {"LiAAContextBackSampleEnd", nullptr},
    {"LiAAContextCopy",
     BOUND(LiAAContextCopy, RKey<std::remove_pointer_t<LiAAContext *>, FreeAAContextDestroy>,
           KP<LiAAContext *>)},
    {"LiAAContextCreate",
     BOUND(LiAAContextCreate, RKey<std::remove_pointer_t<LiAAContext *>, FreeAAContextDestroy>)},
    {"LiAAContextDestroy", BOUND(LiAAContextDestroy, RWord, KD<LiAAContext *>)},
    {"LiAAContextFilteringBegin", nullptr},
    {"LiAAContextFilteringEnd", nullptr},
    {"LiAAContextFrontSampleBegin", nullptr},
    {"LiAAContextFrontSampleEnd", nullptr},
    {"LiAAContextGet", BOUND(LiAAContextGet, RLent<LiAAContext *>)},
    {"LiAAContextGetDecomposedSTArea", nullptr},
    {"LiAAContextGetEnabled", BOUND(LiAAContextGetEnabled, RWord, KP<LiAAContext *>)},
    {"LiAAContextGetPPAreaPoly",
     BOUND(LiAAContextGetPPAreaPoly, RLent<LtShadeContextReference *>, KP<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextGetSPPCoordsP", nullptr},
    {"LiAAContextGetSPPCoordsPw", nullptr},
    {"LiAAContextGetSPPCoordsPwN", nullptr},
    {"LiAAContextGetSTAreaPoly", nullptr},
    {"LiAAContextGetShadingContext", BOUND(LiAAContextGetShadingContext, RLent<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextInitThread", nullptr},
    {"LiAAContextLightsBegin", nullptr},
    {"LiAAContextLightsEnd", nullptr},
    {"LiAAContextPPConfigure",
     BOUND(LiAAContextPPConfigure, RWord, KP<LiAAContext *>, W<LtInt32>, W<LtInt32>)},
    {"LiAAContextPPGetArg",
     LINKED((PlainGet<LiAAContext, LiAAContextPPGetArg>), RWord, KP<LiAAContext *>, W<LtNat32>, P<LtData>)},
    {"LiAAContextPPSetArg", LINKED((PlainSet<LiAAContext, LiAAContextPPSetArg>), RWord, KP<LiAAContext *>,
                                   W<LtNat32>, P<const LtData>)},
    {"LiAAContextPReset", BOUND(LiAAContextPReset, RWord, KP<LiAAContext *>)},
    {"LiAAContextPolygonInitialise", nullptr},
    {"LiAAContextPop", BOUND(LiAAContextPop, RKey<LiAAContext, FreeAAContextDestroy>)},
    {"LiAAContextPush", BOUND(LiAAContextPush, RWord, KP<LiAAContext *>)},
    {"LiAAContextPwReset", nullptr},
    {"LiAAContextReflectedRayBegin", nullptr},
    {"LiAAContextReflectedRayEnd", nullptr},
    {"LiAAContextRefractedRayBegin", nullptr},
    {"LiAAContextRefractedRayEnd", nullptr},
    {"LiAAContextSTConfigure",
     BOUND(LiAAContextSTConfigure, RWord, KP<LiAAContext *>, W<LtInt32>, W<LtInt32>)},
    {"LiAAContextSTGetArg",
     LINKED((PlainGet<LiAAContext, LiAAContextSTGetArg>), RWord, KP<LiAAContext *>, W<LtNat32>, P<LtData>)},
    {"LiAAContextSTReset", BOUND(LiAAContextSTReset, RWord, KP<LiAAContext *>)},
    {"LiAAContextSTSetArg", LINKED((PlainSet<LiAAContext, LiAAContextSTSetArg>), RWord, KP<LiAAContext *>,
                                   W<LtNat32>, P<const LtData>)},
    {"LiAAContextScnReset", nullptr},
    {"LiAAContextSecondaryRayBegin", nullptr},
    {"LiAAContextSecondaryRayEnd", nullptr},
    {"LiAAContextSet", nullptr},
    {"LiAAContextSetDefaults", BOUND(LiAAContextSetDefaults, RWord)},
    {"LiAAContextSetEnabled", BOUND(LiAAContextSetEnabled, RWord, KP<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextSetForScreenSample",
     LINKED(LiAAContextSetForScreenSample, RWord, KP<LiAAContext *>, None<>, P<const double, 4>)},
    {"LiAAContextSetShadingContext",
     BOUND(LiAAContextSetShadingContext, RWord, KP<LiAAContext *>, W<LtInt32>)},
    {"LiAAContextSetSoftness", BOUND(LiAAContextSetSoftness, RWord, KP<LiAAContext *>, R)},
    {"LiAAContextShadowBegin", nullptr},
    {"LiAAContextShadowEnd", nullptr},
    {"LiAAContextStReset", nullptr},
    {"LiAAContextTermThread", nullptr},
    {"LiAAContextUpdateForFiltering",
     LINKED(LiAAContextUpdateForFiltering, RWord, KP<LiAAContext *>, None<>, None<>)},
    {"LiAAContextUpdateForReflectedRay", nullptr},
    {"LiAAContextUpdateForRefractedRay", nullptr},
    {"LiAAContextUpdateForShadowTest",
     LINKED(LiAAContextUpdateForShadowTest, RWord, KP<LiAAContext *>, None<>, None<>, R)},
    {"LiAAContextUpdateForUndefSecondaryRay", nullptr},
    {"LiAAContextVertexShadeBegin", nullptr},
    {"LiAAContextVertexShadeEnd", nullptr},
    {"LiAAContextViewReset", nullptr},
    {"LiTextureCreate", BOUND(LiTextureCreate, RKey<std::remove_pointer_t<RlTexture *>, FreeTextureDestroy>,
                              KP<LtImage>, W<LtInt32>)},
    {"LiTextureDataFree", BOUND(LiTextureDataFree, RWord, KP<RlTexture *>)},
    {"LiTextureDataGet", nullptr},
    {"LiTextureDataIsLinked", BOUND(LiTextureDataIsLinked, RWord, KP<RlTexture *>)},
    {"LiTextureDataLink", nullptr},
    {"LiTextureDataSize",
     BOUND(LiTextureDataSize, RWord, W<LtInt32>, W<LtInt32>, W<LtInt32>, W<LtInt32>, P<LtNat32>)},
    {"LiTextureDataUnlink", BOUND(LiTextureDataUnlink, RWord, KP<RlTexture *>)},
    {"LiTextureDestroy", BOUND(LiTextureDestroy, RLent<RlTexture *>, KD<RlTexture *>)},
    {"LiTexturePropertyGet",
     LINKED((PlainGet<RlTexture, LiTexturePropertyGet>), RWord, KP<RlTexture *>, W<LtNat32>, P<LtData>)},
    {"LiTexturePropertySet", nullptr},
    {"LiTextureRead", BOUND(LiTextureRead, RLent<RlTexture *>, S, W<LtInt32>)},
    {"LiTextureToImage", BOUND(LiTextureToImage, RLent<LtImage>, KP<RlTexture *>)},
    {"LiTextureSampleArea", BOUND(LiTextureSampleArea, RWord, A<double, 1>, W<LtInt32>, KP<RlTexture *>)},
    {"LiTextureSamplePoint", BOUND(LiTextureSamplePoint, RWord, A<double, 1>, W<LtInt32>, KP<RlTexture *>)},
    {"LiMaterialGetFlags", BOUND(LiMaterialGetFlags, RWord, KP<LtMaterial>, W<LtNat32>, P<LtNat32>)},
    {"LiMaterialGetWrappedResolution",
     BOUND(LiMaterialGetWrappedResolution, RWord, KP<LtMaterial>, P<LtInt32>, P<LtInt32>, P<LtInt32>)},
    {"LiShaderCreateBackgroundTextureMap", nullptr},
    {"LiShaderCreateColourTextureMap", nullptr},
    {"LiShaderCreateTransparencyTextureMap", nullptr},
    {"LiShaderEvaluateAll",
     BOUND(LiShaderEvaluateAll, RWord, KP<LtShadeContext>, KP<LtMaterial>, P<double, 3>)},
    {"LiShaderEvaluateBackground",
     BOUND(LiShaderEvaluateBackground, RWord, KP<LtShadeContext>, KP<LtShader>, P<double, 3>)},
    {"LiShaderEvaluateColour",
     BOUND(LiShaderEvaluateColour, RWord, KP<LtShadeContext>, KP<LtMaterial>, P<double, 3>)},
    {"LiShaderEvaluateTextureCoordinates", BOUND(LiShaderEvaluateTextureCoordinates, RWord,
                                                 KP<LtShadeContext>, KP<LtShader>, P<double>, P<double>)},
    {"LiShaderEvaluateTransparency", BOUND(LiShaderEvaluateTransparency, RWord, KP<LtShadeContext>,
                                           KP<LtMaterial>, P<double, 3>, P<double, 3>)},
    {"LiShaderGetAverageBackground", BOUND(LiShaderGetAverageBackground, RWord, KP<LtShader>, P<double, 3>)},
    {"LiShaderGetAverageColour", BOUND(LiShaderGetAverageColour, RWord, KP<LtMaterial>, P<double, 3>)},
    {"LiShaderGetAverageTransparency",
     BOUND(LiShaderGetAverageTransparency, RWord, KP<LtMaterial>, P<double, 3>, P<double, 3>)},
    {"LiShaderGetImage", BOUND(LiShaderGetImage, RLent<LtImage>, KP<LtShader>)},
    {"LiShaderGetWrappedResolution",
     BOUND(LiShaderGetWrappedResolution, RWord, KP<LtShader>, P<LtInt32>, P<LtInt32>, P<LtInt32>)},
    {"LiLightDistantEvaluateColour",
     BOUND(LiLightDistantEvaluateColour, RWord, P<const double, 3>, R, R, W<LtNat32>, P<double, 3>)},
    {"LiLightGetIntensity", BOUND_BY(LiLightGetIntensity, LightGetIntensityAnswering, RWord, KP<LtShader>,
                                     P<LtNat32>, P<double>, P<double, 3>)},
    {"LiLightIlluminatePoint",
     LINKED(LightIlluminatePointLending, RWord, KP<LtShader>, W<LtInt32>, None<>, None<>, P<const double, 3>,
            Optional<const double, 3>, R, R, R, KeyOut<LtLightSample>)},
    {"LiLightIrradianceAtPoint",
     LINKED(LiLightIrradianceAtPoint, RWord, KP<LtShader>, W<LtInt32>, None<>, None<>, P<const double, 3>,
            Optional<const double, 3>, R, R, R, Optional<double, 3>, Optional<LtNat32>)},
    {"LiLightListGet", nullptr},
    {"LiLightListSet", nullptr},
    {"LiLightPointEvaluateColour",
     BOUND(LiLightPointEvaluateColour, RWord, P<const double, 3>, R, R, R, W<LtNat32>, P<double, 3>)},
    {"LiLightShadingBegin", BOUND(LiLightShadingBegin, RWord, W<LtInt32>, P<LtNat32>)},
    {"LiLightShadingEnd", BOUND(LiLightShadingEnd, RWord)},
    {"LiLightShadingInitialise", BOUND(LiLightShadingInitialise, RWord, W<LtInt32>, P<LtNat32>)},
    {"LiLightShadingTerminate", BOUND(LiLightShadingTerminate, RWord)},
    {"LiLightShadingThreadBegin", BOUND(LiLightShadingThreadBegin, RWord, P<LtNat32>)},
    {"LiLightShadingThreadEnd", BOUND(LiLightShadingThreadEnd, RWord)},
    {"LiShadingGetVisibleSamples", BOUND(LiShadingGetVisibleSamples, RWord, P<LtNat32>)},
    {"LiShadingInitLightsShadingPoint", BOUND(LiShadingInitLightsShadingPoint, RWord, KP<LtShader>,
                                              P<const double, 3>, P<const double, 3>, W<LtNat32>)},
    {"LiShadingInitialiseLights", BOUND(LiShadingInitialiseLights, RWord)},
    {"LiShadingInitialiseLightsFromLightGroup",
     BOUND(LiShadingInitialiseLightsFromLightGroup, RWord, KP<LtLightGroup>, W<LtNat32>)},
    {"LiShadingInitialisePoint", BOUND_BY(LiShadingInitialisePoint, ShadingInitialisePointAnswering, RWord,
                                          P<const double, 3>, P<const double, 3>)},
    {"LiShadingTerminateLights", nullptr},
    {"LiLightAreaShadowMapCreate", nullptr},
    {"LiLightAreaShadowMapValidate",
     BOUND(LiLightAreaShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>, KP<_LtPrimitive *>)},
    {"LiLightCalculateScreen",
     BOUND(LiLightCalculateScreen, RWord, P<const double, 3>, P<const double, 3>, P<double>, P<double>)},
    {"LiLightCalculateShadowType",
     BOUND(LiLightCalculateShadowType, RWord, W<LtInt32>, P<LtInt32>, P<LtInt32>)},
    {"LiLightCalculateUpVector", BOUND(LiLightCalculateUpVector, RWord, P<const double, 3>, P<double, 3>)},
    {"LiLightCreateShadow", BOUND(LiLightCreateShadow, RWord, KP<LtShader>)},
    {"LiLightDestroyShadow", BOUND(LiLightDestroyShadow, RWord, KP<LtShader>)},
    {"LiLightDistantShadowMapCreate",
     BOUND(LiLightDistantShadowMapCreate, RWord, KP<LtGenericLight>, P<const double, 3>, P<const double, 3>)},
    {"LiLightDistantShadowMapValidate", BOUND(LiLightDistantShadowMapValidate, RWord, KP<LtGenericLight>,
                                              P<const double, 3>, P<const double, 3>)},
    {"LiLightListCreateShadows", BOUND(LiLightListCreateShadows, RWord, KP<LtShaderReference *>)},
    {"LiLightListDestroyShadows", nullptr},
    {"LiLightOmniShadowMapCreate", nullptr},
    {"LiLightOmniShadowMapValidate",
     BOUND(LiLightOmniShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>, P<const double, 3>)},
    {"LiLightOrthoShadowMapCreate", nullptr},
    {"LiLightOrthoShadowMapValidate",
     BOUND(LiLightOrthoShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>, P<const double, 3>,
           P<const double, 3>, P<const double, 3>)},
    {"LiLightShadowMapDestroy", nullptr},
    {"LiLightShadowMapGetValid", BOUND(LiLightShadowMapGetValid, RWord, KP<RlShadowMap *>, P<LtInt32>)},
    {"LiLightShadowMapSetValid", BOUND(LiLightShadowMapSetValid, RWord, KP<RlShadowMap *>, W<LtInt32>)},
    {"LiLightSpotShadowMapCreate", nullptr},
    {"LiLightSpotShadowMapValidate", BOUND(LiLightSpotShadowMapValidate, RWord, KP<RlShadowMap *>, W<LtInt32>,
                                           P<const double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiShadowBoundsGet", BOUND(LiShadowBoundsGet, RWord, P<double, 6>)},
    {"LiShadowBoundsReset", nullptr},
    {"LiShadowBoundsSet", BOUND_BY(LiShadowBoundsSet, ShadowBoundsSetAnswering, RWord, P<const double, 6>)},
    {"LiShadowMapToImage", BOUND(LiShadowMapToImage, RLent<_LtImage *>, KP<LtShader>, W<LtInt32>)},
    {"LiLightApproximateHardShadow", LINKED(LiLightApproximateHardShadow, RWord, KP<LtGenericLight>, None<>,
                                            KP<LtLightSample>, Optional<LtNat32>)},
    {"LiLightEvaluateHardShadow", LINKED(LiLightEvaluateHardShadow, RWord, KP<LtGenericLight>, None<>,
                                         KP<LtLightSample>, Optional<LtNat32>)},
    {"LiLightEvaluateSoftShadow", LINKED(LiLightEvaluateSoftShadow, RWord, KP<LtGenericLight>, None<>,
                                         KP<LtLightSample>, Optional<LtNat32>)},
    {"LiLightEvaluateTransparentHardShadow",
     LINKED(LiLightEvaluateTransparentHardShadow, RWord, KP<LtGenericLight>, None<>, KP<LtLightSample>,
            Optional<LtNat32>)},
    {"LiLightEvaluateTransparentSoftShadow",
     LINKED(LiLightEvaluateTransparentSoftShadow, RWord, KP<LtGenericLight>, None<>, KP<LtLightSample>,
            Optional<LtNat32>)},
    {"LiLightGetShadowDistance", nullptr},
    {"LiLightPointToPointHardShadow", LINKED(LiLightPointToPointHardShadow, RWord, None<>, P<const double, 3>,
                                             P<const double, 3>, W<LtNat32>, W<LtNat32>, R, P<double>)},
    {"LiLightPointToPointSoftShadow",
     BOUND(LiLightPointToPointSoftShadow, RWord, KP<RlShadowMap *>, P<const double, 3>, P<const double, 3>,
           P<const double, 3>, R, P<double, 3>)},
    {"LiLightPointToPointTransparentHardShadow",
     LINKED(LiLightPointToPointTransparentHardShadow, RWord, W<LtNat32>, None<>, P<const double, 3>,
            P<const double, 3>, W<LtNat32>, W<LtNat32>, R, P<double>, P<double, 3>)},
    {"LiLightSampleShadow", nullptr},
    {"LiLightShadowMapSetSampling",
     BOUND(LiLightShadowMapSetSampling, RWord, KP<RlShadowMap *>, R, W<LtInt32>, R, R)},
    {"LiLightDistantIlluminateRay",
     LINKED(LiLightDistantIlluminateRay, RWord, KP<LtGenericLight>, None<>, P<const double, 3>,
            P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiLightGenericRayDataCreate",
     BOUND(LiLightGenericRayDataCreate, RWord, KP<LtGenericLight>, KP<_LtLightMedium *>, R, R, R)},
    {"LiLightGenericRayDataDestroy", nullptr},
    {"LiLightIlluminateRay", BOUND(LiLightIlluminateRay, RWord, KP<LtGenericLight>, P<const double, 3>,
                                   P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiLightMediumCreate",
     BOUND(LiLightMediumCreate, RKey<std::remove_pointer_t<LtLightMedium>, FreeLightMediumDestroy>)},
    {"LiLightMediumDestroy", BOUND(LiLightMediumDestroy, RLent<LtLightMedium>, KD<LtLightMedium>)},
    {"LiLightMediumShaderDensity",
     BOUND(LiLightMediumShaderDensity, RWord, KP<LtShader>, P<const double, 3>, P<double, 3>)},
    {"LiLightOmniIlluminateRay",
     BOUND(LiLightOmniIlluminateRay, RWord, KP<LtGenericLight>, P<const double, 3>, P<const double, 3>,
           P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiLightRayDataCreate",
     BOUND(LiLightRayDataCreate, RWord, KP<LtGenericLight>, KP<LtLightMedium>, R, R, R)},
    {"LiLightRayDataDestroy", BOUND(LiLightRayDataDestroy, RLent<LtGenericLight>, KD<LtGenericLight>)},
    {"LiLightSpotIlluminateRay",
     BOUND(LiLightSpotIlluminateRay, RWord, KP<LtGenericLight>, P<const double, 3>, P<const double, 3>, R,
           P<const double, 3>, P<const double, 3>, R, R, KP<LtLightMedium>, R, R, R, P<double, 3>)},
    {"LiRayClipToBounds", BOUND(LiRayClipToBounds, RWord, P<const double, 6>, P<const double, 3>,
                                P<const double, 3>, P<double>, P<double>, P<LtInt32>)},
    {"LiRayClipToCone", BOUND(LiRayClipToCone, RWord, P<const double, 3>, P<const double, 3>, R,
                              P<const double, 3>, P<const double, 3>, P<double>, P<double>, P<LtInt32>)},
    {"LiRayClipToSphere", BOUND(LiRayClipToSphere, RWord, P<const double, 3>, R, P<const double, 3>,
                                P<const double, 3>, P<double>, P<double>, P<LtInt32>)},
    {"LiClampNormal", BOUND(LiClampNormal, RNone, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiFresnelReflect",
     BOUND(LiFresnelReflect, RNone, P<double, 3>, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiFresnelReflectCoeff", BOUND(LiFresnelReflectCoeff, RWord, P<double, 3>, Optional<double, 3>,
                                    Optional<double, 3>, R, R, Optional<double>, Optional<double>)},
    {"LiFresnelSolidReflect",
     BOUND(LiFresnelSolidReflect, RWord, P<double, 3>, Optional<double, 3>, Optional<double, 3>, R)},
    {"LiReflect", BOUND(LiReflect, RNone, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiRefract", BOUND(LiRefract, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiReverseNormals", BOUND(LiReverseNormals, RNone)},
    {"LiNoise1", BOUND(LiNoise1, RReal, R)},
    {"LiNoise1Classic", BOUND(LiNoise1Classic, RReal, R)},
    {"LiNoise1Perlin", BOUND(LiNoise1Perlin, RReal, R)},
    {"LiNoise1SparseConv", BOUND(LiNoise1SparseConv, RReal, R)},
    {"LiNoise2", BOUND(LiNoise2, RReal, R, R)},
    {"LiNoise2Classic", BOUND(LiNoise2Classic, RReal, R, R)},
    {"LiNoise2Perlin", BOUND(LiNoise2Perlin, RReal, R, R)},
    {"LiNoise2SparseConv", BOUND(LiNoise2SparseConv, RReal, R, R)},
    {"LiNoise3", BOUND(LiNoise3, RReal, P<const double, 3>)},
    {"LiNoise3Classic", BOUND(LiNoise3Classic, RReal, P<const double, 3>)},
    {"LiNoise3Perlin", BOUND(LiNoise3Perlin, RReal, P<const double, 3>)},
    {"LiNoise3SparseConv", BOUND(LiNoise3SparseConv, RReal, P<const double, 3>)},
    {"LiTurbulence1", BOUND(LiTurbulence1, RReal, R, W<LtInt32>)},
    {"LiTurbulence1Classic", BOUND(LiTurbulence1Classic, RReal, R, W<LtInt32>)},
    {"LiTurbulence1Perlin", BOUND(LiTurbulence1Perlin, RReal, R, W<LtInt32>)},
    {"LiTurbulence1SparseConv", BOUND(LiTurbulence1SparseConv, RReal, R, W<LtInt32>)},
    {"LiTurbulence2", BOUND(LiTurbulence2, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence2Classic", BOUND(LiTurbulence2Classic, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence2Perlin", BOUND(LiTurbulence2Perlin, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence2SparseConv", BOUND(LiTurbulence2SparseConv, RReal, R, R, W<LtInt32>)},
    {"LiTurbulence3", BOUND(LiTurbulence3, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiTurbulence3Classic", BOUND(LiTurbulence3Classic, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiTurbulence3Perlin", BOUND(LiTurbulence3Perlin, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiTurbulence3SparseConv", BOUND(LiTurbulence3SparseConv, RReal, P<const double, 3>, W<LtInt32>)},
    {"LiStringTableCreate", nullptr},
    {"LiStringTableRead", BOUND(LiStringTableRead, RWord, W<LtNat32>, W<LtNat32>)},
    {"LiEnvironmentCreate", nullptr},
    {"LiEnvironmentCreateCross",
     BOUND(LiEnvironmentCreateCross, RKey<std::remove_pointer_t<RlEnvironmentMap *>, FreeEnvironmentDestroy>,
           KP<LtImage>)},
    {"LiEnvironmentCreateCube", nullptr},
    {"LiEnvironmentCreateFixedCross",
     BOUND(LiEnvironmentCreateFixedCross,
           RKey<std::remove_pointer_t<RlEnvironmentMap *>, FreeEnvironmentDestroy>, KP<LtImage>,
           P<const double, 3>, R)},
    {"LiEnvironmentCreateFixedCube", nullptr},
    {"LiEnvironmentCreateSphere",
     BOUND(LiEnvironmentCreateSphere, RKey<std::remove_pointer_t<RlEnvironmentMap *>, FreeEnvironmentDestroy>,
           KP<LtImage>)},
    {"LiEnvironmentDestroy", BOUND(LiEnvironmentDestroy, RWord, KD<RlEnvironmentMap *>)},
    {"LiEnvironmentDetectMapType", BOUND(LiEnvironmentDetectMapType, RWord, KP<LtImage>)},
    {"LiEnvironmentGet", BOUND(LiEnvironmentGet, RLent<RlEnvironmentMap *>)},
    {"LiEnvironmentRenderCube",
     BOUND(LiEnvironmentRenderCube, RLent<RlEnvironmentMap *>, W<LtNat32>, P<const double, 3>)},
    {"LiEnvironmentSet", nullptr},
    {"LiAASampleGlobalEnvironment", BOUND(LiAASampleGlobalEnvironment, RNone, P<double, 3>, R)},
    {"LiEnvironmentSample", BOUND(LiEnvironmentSample, RNone, P<double, 3>, KP<RlEnvironmentMap *>,
                                  P<const double, 3>, P<const double, 3>, R)},
    {"LiSampleGlobalEnvironment",
     BOUND(LiSampleGlobalEnvironment, RNone, P<double, 3>, P<const double, 3>, R)},
    {"LiPixelPolygonAvailable", BOUND(LiPixelPolygonAvailable, RWord)},
    {"LiPixelPolygonGet", nullptr},
    {"LiPixelPrimitiveGet", nullptr},
    {"LiSurfaceCurvature", BOUND(LiSurfaceCurvature, RReal)},
    {"LiRectWaveIntegration", BOUND(LiRectWaveIntegration, RReal, R, R, R)},
    {"LiShaderListCreate", nullptr},
    {"LiShaderReferenceAppend", nullptr},
    {"LiShaderReferenceCopy",
     BOUND(LiShaderReferenceCopy,
           RKey<std::remove_pointer_t<LtShaderReference *>, FreeShaderReferenceDestroy>,
           KP<LtShaderReference *>, W<LtNat32>)},
    {"LiShaderReferenceCreate",
     BOUND(LiShaderReferenceCreate,
           RKey<std::remove_pointer_t<LtShaderReference *>, FreeShaderReferenceDestroy>, KP<LtShader>)},
    {"LiShaderReferenceDestroy", BOUND_BY(LiShaderReferenceDestroy, ShaderReferenceDestroyAlone, RWord,
                                          KD<LtShaderReference *>, W<LtNat32>)},
    {"LiShaderReferenceRemove", nullptr},
    {"LiShadingEvalPatchColour", nullptr},
    {"LiShadingSTRange", BOUND(LiShadingSTRange, RWord, P<double, 4>)},
    {"LiShadingSTRangeExtended", BOUND(LiShadingSTRangeExtended, RWord, P<double, 4>, P<double, 4>)},
    {"LiSmoothStep", BOUND(LiSmoothStep, RReal, R, R, R)},
    {"LiEntryShader", nullptr},
    {"LiScanSampleMethod", BOUND(LiScanSampleMethod, RWord, KP<struct _LtPrimitive *>)},
    {"LiShaderEvaluateShadeableColour", nullptr},
    {"LiShaderLazyEvaluateShadeableColour", nullptr},
    {"LiTextureSpace2DCopy",
     BOUND(LiTextureSpace2DCopy, RKey<std::remove_pointer_t<LiTextureSpace2D *>, FreeTextureSpace2DDestroy>,
           KP<LiTextureSpace2D *>)},
    {"LiTextureSpace2DCreate",
     BOUND(LiTextureSpace2DCreate,
           RKey<std::remove_pointer_t<LiTextureSpace2D *>, FreeTextureSpace2DDestroy>)},
    {"LiTextureSpace2DDestroy", BOUND(LiTextureSpace2DDestroy, RWord, KD<LiTextureSpace2D *>)},
    {"LiTextureSpace2DFilter", BOUND(LiTextureSpace2DFilter, RWord, KP<LiTextureSpace2D *>)},
    {"LiTextureSpace2DGetArg", LINKED((PlainGet<LiTextureSpace2D, LiTextureSpace2DGetArg>), RWord,
                                      KP<LiTextureSpace2D *>, W<LtNat32>, P<LtData>)},
    {"LiTextureSpace2DReset", BOUND(LiTextureSpace2DReset, RWord, KP<LiTextureSpace2D *>)},
    {"LiTextureSpace2DSetArg", nullptr},
    {"LiTextureSpace2DTransform", nullptr},
    {"LiPatternCopy",
     BOUND(LiPatternCopy, RKey<std::remove_pointer_t<LiPattern *>, FreePatternDestroy>, KP<LiPattern *>)},
    {"LiPatternCreate", BOUND(LiPatternCreate, RKey<std::remove_pointer_t<LiPattern *>, FreePatternDestroy>)},
    {"LiPatternDestroy", BOUND(LiPatternDestroy, RWord, KD<LiPattern *>)},
    {"LiPatternGetArg",
     LINKED((PlainGet<LiPattern, LiPatternGetArg>), RWord, KP<LiPattern *>, W<LtNat32>, P<LtData>)},
    {"LiPatternReset", BOUND(LiPatternReset, RWord, KP<LiPattern *>)},
    {"LiPatternSampleArea", BOUND(LiPatternSampleArea, RWord, KP<LiPattern *>, P<double, 3>)},
    {"LiPatternSamplePoint", BOUND(LiPatternSamplePoint, RWord, KP<LiPattern *>, P<double, 3>)},
    {"LiPatternSetArg", nullptr},
    {"LiBumpCreate",
     BOUND(LiBumpCreate, RKey<std::remove_pointer_t<RlTexture *>, FreeBumpDestroy>, KP<LtImage>)},
    {"LiBumpDestroy", BOUND(LiBumpDestroy, RWord, KD<RlTexture *>)},
    {"LiBumpRead", BOUND(LiBumpRead, RLent<RlTexture *>, S)},
    {"LiBumpSampleArea", BOUND(LiBumpSampleArea, RWord, P<double, 3>, R, KP<RlTexture *>)},
    {"LiBumpSamplePoint", BOUND(LiBumpSamplePoint, RWord, P<double, 3>, R, KP<RlTexture *>)},
    {"LiBumpTileCreate", BOUND(LiBumpTileCreate, RKey<std::remove_pointer_t<RlTexture *>, FreeBumpDestroy>,
                               KP<LtImage>, W<LtInt32>, R)},
    {"LiBumpTileRead", BOUND(LiBumpTileRead, RLent<RlTexture *>, S, W<LtInt32>, R)},
    {"LiCalculateNormal2D", nullptr},
    {"LiCalculateNormal3D", nullptr},
    {"LiSplineColour", BOUND(LiSplineColour, RWord, P<double, 3>, R, W<LtInt32>, Knots<3>)},
    {"LiSplineFloat", BOUND(LiSplineFloat, RWord, P<double>, R, W<LtInt32>, Knots<1>)},
    {"LiSplinePoint", BOUND(LiSplinePoint, RWord, P<double, 3>, R, W<LtInt32>, Knots<3>)},
    {"LiShaderContextGetBi", ACCESSOR(LiShaderContextGetBi)},
    {"LiShaderContextGetBo", ACCESSOR(LiShaderContextGetBo)},
    {"LiShaderContextGetCb", ACCESSOR(LiShaderContextGetCb)},
    {"LiShaderContextGetCi", ACCESSOR(LiShaderContextGetCi)},
    {"LiShaderContextGetCo", ACCESSOR(LiShaderContextGetCo)},
    {"LiShaderContextGetE", ACCESSOR(LiShaderContextGetE)},
    {"LiShaderContextGetFheight", ACCESSOR(LiShaderContextGetFheight)},
    {"LiShaderContextGetFwidth", ACCESSOR(LiShaderContextGetFwidth)},
    {"LiShaderContextGetI", ACCESSOR(LiShaderContextGetI)},
    {"LiShaderContextGetN", ACCESSOR(LiShaderContextGetN)},
    {"LiShaderContextGetNg", ACCESSOR(LiShaderContextGetNg)},
    {"LiShaderContextGetP", ACCESSOR(LiShaderContextGetP)},
    {"LiShaderContextGetPw", ACCESSOR(LiShaderContextGetPw)},
    {"LiShaderContextGetTi", ACCESSOR(LiShaderContextGetTi)},
    {"LiShaderContextGetTo", ACCESSOR(LiShaderContextGetTo)},
    {"LiShaderContextGetalpha", ACCESSOR(LiShaderContextGetalpha)},
    {"LiShaderContextGetdPds", ACCESSOR(LiShaderContextGetdPds)},
    {"LiShaderContextGetdPdt", ACCESSOR(LiShaderContextGetdPdt)},
    {"LiShaderContextGetdPdu", ACCESSOR(LiShaderContextGetdPdu)},
    {"LiShaderContextGetdPdv", ACCESSOR(LiShaderContextGetdPdv)},
    {"LiShaderContextGetds", ACCESSOR(LiShaderContextGetds)},
    {"LiShaderContextGetdt", ACCESSOR(LiShaderContextGetdt)},
    {"LiShaderContextGetdu", ACCESSOR(LiShaderContextGetdu)},
    {"LiShaderContextGetdv", ACCESSOR(LiShaderContextGetdv)},
    {"LiShaderContextGetglob_kt", ACCESSOR(LiShaderContextGetglob_kt)},
    {"LiShaderContextGetinside_shadow", ACCESSOR(LiShaderContextGetinside_shadow)},
    {"LiShaderContextGetinside_solid", ACCESSOR(LiShaderContextGetinside_solid)},
    {"LiShaderContextGetkabs", ACCESSOR(LiShaderContextGetkabs)},
    {"LiShaderContextGetkgauss", ACCESSOR(LiShaderContextGetkgauss)},
    {"LiShaderContextGetkmax", ACCESSOR(LiShaderContextGetkmax)},
    {"LiShaderContextGetkmean", ACCESSOR(LiShaderContextGetkmean)},
    {"LiShaderContextGetkmin", ACCESSOR(LiShaderContextGetkmin)},
    {"LiShaderContextGetmodI", ACCESSOR(LiShaderContextGetmodI)},
    {"LiShaderContextGetphong_power", ACCESSOR(LiShaderContextGetphong_power)},
    {"LiShaderContextGetreverse", ACCESSOR(LiShaderContextGetreverse)},
    {"LiShaderContextGets", ACCESSOR(LiShaderContextGets)},
    {"LiShaderContextGetsample_type", ACCESSOR(LiShaderContextGetsample_type)},
    {"LiShaderContextGetspecular_power", ACCESSOR(LiShaderContextGetspecular_power)},
    {"LiShaderContextGett", ACCESSOR(LiShaderContextGett)},
    {"LiShaderContextGetu", ACCESSOR(LiShaderContextGetu)},
    {"LiShaderContextGetunitI", ACCESSOR(LiShaderContextGetunitI)},
    {"LiShaderContextGetv", ACCESSOR(LiShaderContextGetv)},
    {"LiShaderContextGetxf", ACCESSOR(LiShaderContextGetxf)},
    {"LiShaderContextGetxi", ACCESSOR(LiShaderContextGetxi)},
    {"LiShaderContextGetxp", ACCESSOR(LiShaderContextGetxp)},
    {"LiShaderContextGetxs", ACCESSOR(LiShaderContextGetxs)},
    {"LiShaderContextGetyf", ACCESSOR(LiShaderContextGetyf)},
    {"LiShaderContextGetyi", ACCESSOR(LiShaderContextGetyi)},
    {"LiShaderContextGetyp", ACCESSOR(LiShaderContextGetyp)},
    {"LiShaderContextGetys", ACCESSOR(LiShaderContextGetys)},
    {"LiShaderAddGlobal", BOUND(LiShaderAddGlobal, RWord, S)},
    {"LiShaderFindGlobalAddress", nullptr},
    {"LiShaderFindGlobalOffset", BOUND(LiShaderFindGlobalOffset, RWord, S)},
    {"LiShaderGetGlobals", BOUND(LiShaderGetGlobals, RLent<RlShaderGlobals *>)},
    {"LiShaderGlobalsReset", BOUND(LiShaderGlobalsReset, RWord)},
    {"LiShaderPopEnvironment", BOUND(LiShaderPopEnvironment, RWord)},
    {"LiShaderPushEnvironment", BOUND(LiShaderPushEnvironment, RWord)},
    {"LiPipelineBegin", BOUND(LiPipelineBegin, RNone, KP<RlShaderGlobals *>, P<double, 9>)},
    {"LiPipelineEnd",
     BOUND_BY(LiPipelineEnd, PipelineEndCopy, RNone, KP<RlShaderGlobals *>, P<const double, 9>)},
    {"LiPipelineExecuteColour", BOUND(LiPipelineExecuteColour, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteDisplacement", BOUND(LiPipelineExecuteDisplacement, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteForeground", BOUND(LiPipelineExecuteForeground, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteMaterialTextureSpace",
     BOUND(LiPipelineExecuteMaterialTextureSpace, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteReflectance", BOUND(LiPipelineExecuteReflectance, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteTextureSpace", BOUND(LiPipelineExecuteTextureSpace, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineExecuteTransparency", BOUND(LiPipelineExecuteTransparency, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineGetVertexData", nullptr},
    {"LiPipelineHasTransparency", BOUND(LiPipelineHasTransparency, RWord, KP<RlShaderGlobals *>)},
    {"LiPipelineInitialiseTransparency",
     BOUND(LiPipelineInitialiseTransparency, RNone, KP<RlShaderGlobals *>)},
    {"LiPipelineSetVertexData", nullptr},
    {"LiApplyVertexShading", BOUND(LiApplyVertexShading, RLent<LtMaterial>, R)},
    {"LiEmptyPixelShade", BOUND(LiEmptyPixelShade, RWord, W<LtNat32>)},
    {"LiEyeRayShade", nullptr},
    {"LiEyeVertexShade", nullptr},
    {"LiPixelSaturationValue", BOUND(LiPixelSaturationValue, RWord, P<double, 3>)},
    {"LiRayShade", nullptr},
    {"LiShaderExecute", BOUND(LiShaderExecute, RWord, KP<LtShader>)},
    {"LiShadingDebugDump", BOUND(LiShadingDebugDump, RWord)},
    {"LiShadingInitialiseImage", BOUND(LiShadingInitialiseImage, RWord, W<LtInt32>)},
    {"LiShadingInitialisePolygon", nullptr},
    {"LiShadingInitialiseThread", BOUND(LiShadingInitialiseThread, RWord, W<LtInt32>)},
    {"LiShadingRequiresUVGlobals", BOUND(LiShadingRequiresUVGlobals, RWord, KP<_LtPrimitive *>)},
    {"LiShadingSetMethod", BOUND(LiShadingSetMethod, RWord, W<LtInt32>)},
    {"LiShadingTerminateImage", BOUND(LiShadingTerminateImage, RWord, W<LtInt32>)},
    {"LiShadingTerminateThread", BOUND(LiShadingTerminateThread, RWord, W<LtInt32>)},
    {"LiVertexShade", nullptr},
    {"LiBackgroundGet", BOUND(LiBackgroundGet, RLent<LtShader>)},
    {"LiBackgroundSet", nullptr},
    {"LiForegroundGet", BOUND(LiForegroundGet, RLent<LtShader>)},
    {"LiForegroundSet", nullptr},
    {"LiInverseToneShade", BOUND(LiInverseToneShade, RWord)},
    {"LiShaderEvaluateInverseTone",
     BOUND(LiShaderEvaluateInverseTone, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiShaderEvaluateTone", BOUND(LiShaderEvaluateTone, RWord, KP<LtShadeContext>, P<double, 3>)},
    {"LiToneInverseListGet", BOUND(LiToneInverseListGet, RLent<RlGenericReference *>)},
    {"LiToneListAutoSetup", BOUND(LiToneListAutoSetup, RWord, KP<RlToneList *>)},
    {"LiToneListGet", BOUND(LiToneListGet, RLent<RlToneList *>)},
    {"LiToneListSet", BOUND(LiToneListSet, RWord, KP<RlToneList *>)},
    {"LiToneShade", BOUND(LiToneShade, RWord)},
    {"LiAmbientTerm", BOUND(LiAmbientTerm, RNone, P<double, 3>)},
    {"LiDiffuseTerm", BOUND(LiDiffuseTerm, RNone, P<double, 3>)},
    {"LiDiffuseTermWithNormal", BOUND(LiDiffuseTermWithNormal, RNone, P<double, 3>, P<const double, 3>)},
    {"LiGenericReflectanceTerm",
     BOUND(LiGenericReflectanceTerm, RNone, KP<RlReflectanceClass *>, P<double, 3>)},
    {"LiMicroFacetSchlick",
     BOUND(LiMicroFacetSchlick, RReal, P<const double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiPhongTerm", BOUND(LiPhongTerm, RNone, P<double, 3>, R)},
    {"LiRayTrace", BOUND(LiRayTrace, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiRayTraceAlpha", BOUND(LiRayTraceAlpha, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>)},
    {"LiRayTraceReflected",
     BOUND(LiRayTraceReflected, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiRayTraceRefracted",
     BOUND(LiRayTraceRefracted, RWord, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiShadowTerm", BOUND(LiShadowTerm, RNone, P<double, 3>, W<LtInt32>, R, W<LtNat32>)},
    {"LiSpecularDiffuseSchlickTerm",
     BOUND(LiSpecularDiffuseSchlickTerm, RNone, P<double, 3>, R, R, R, P<double, 3>, P<double, 3>)},
    {"LiSpecularFresnelTerm",
     BOUND(LiSpecularFresnelTerm, RNone, P<double, 3>, P<const double, 3>, P<const double, 3>, R)},
    {"LiSpecularSolidFresnelTerm", BOUND(LiSpecularSolidFresnelTerm, RNone, P<double, 3>, R, R)},
    {"LiSpecularSolidTerm", BOUND(LiSpecularSolidTerm, RNone, P<double, 3>, R, R)},
    {"LiSpecularTerm", BOUND(LiSpecularTerm, RNone, P<double, 3>, R)},
    {"LiSpecularTermWithNormal", BOUND(LiSpecularTermWithNormal, RNone, P<double, 3>, R, P<const double, 3>)},
    {"LiTranslucentTerm", BOUND(LiTranslucentTerm, RNone, P<double, 3>)},
    {"LiReflectanceClassCreate",
     BOUND(LiReflectanceClassCreate,
           RKey<std::remove_pointer_t<RlReflectanceClass *>, FreeReflectanceClassDestroy>, W<LtNat32>)},
    {"LiReflectanceClassDestroy", BOUND(LiReflectanceClassDestroy, RWord, KD<RlReflectanceClass *>)},
    {"LiReflectanceClassFindById",
     BOUND(LiReflectanceClassFindById, RLent<RlReflectanceClass *>, W<LtNat32>)},
    {"LiReflectanceClassGetData", nullptr},
    {"LiReflectanceClassGetId", BOUND(LiReflectanceClassGetId, RWord, KP<RlReflectanceClass *>)},
    {"LiReflectanceClassGetMethod", nullptr},
    {"LiReflectanceClassGetNextId", BOUND(LiReflectanceClassGetNextId, RWord, P<LtNat32>)},
    {"LiReflectanceClassSetData", nullptr},
    {"LiReflectanceClassSetMethod", nullptr},
    {"LiReflectanceClassThreadData", nullptr},
    {"LiEventHandlerCallBackGet", nullptr},
    {"LiEventHandlerCallBackSet", nullptr},
    {"LiEventHandlerCreate",
     BOUND(LiEventHandlerCreate, RKey<std::remove_pointer_t<RlEventHandler *>, FreeEventHandlerDestroy>)},
    {"LiEventHandlerDataGet", nullptr},
    {"LiEventHandlerDataSet", nullptr},
    {"LiEventHandlerDestroy", BOUND(LiEventHandlerDestroy, RWord, KD<RlEventHandler *>)},
    {"LiEventHandlerDestructorSet", nullptr},
    {"LiEventHandlerRegister", BOUND(LiEventHandlerRegister, RWord, KP<RlEventHandler *>)},
    {"LiEventHandlerUnregister", BOUND(LiEventHandlerUnregister, RWord, KP<RlEventHandler *>)},
    {"LiEventSignal", nullptr},
    {"LiMaterialCompare", nullptr},
    {"LiMaterialCopy",
     BOUND(LiMaterialCopy, RKey<std::remove_pointer_t<LtMaterial>, FreeMaterialDestroy>, KP<LtMaterial>)},
    {"LiMaterialCreate",
     BOUND(LiMaterialCreate, RKey<std::remove_pointer_t<LtMaterial>, FreeMaterialDestroy>)},
    {"LiMaterialDecrementReferenceCount", nullptr},
    {"LiMaterialDestroy", BOUND(LiMaterialDestroy, RWord, KD<LtMaterial>)},
    {"LiMaterialDiffuseReflectance", BOUND(LiMaterialDiffuseReflectance, RReal, KP<LtMaterial>)},
    {"LiMaterialGetAverageColour", BOUND(LiMaterialGetAverageColour, RWord, KP<LtMaterial>, P<double, 3>)},
    {"LiMaterialGetGenericPtr", nullptr},
    {"LiMaterialGetId", BOUND(LiMaterialGetId, RWord, KP<LtMaterial>)},
    {"LiMaterialGetName", nullptr},
    {"LiMaterialGetShader", BOUND(LiMaterialGetShader, RLent<LtShader>, KP<LtMaterial>, W<LtNat32>)},
    {"LiMaterialGetTextureSpace", BOUND(LiMaterialGetTextureSpace, RLent<LtShader>, KP<LtMaterial>)},
    {"LiMaterialIncrementReferenceCount", nullptr},
    {"LiMaterialIsOpaque", BOUND(LiMaterialIsOpaque, RWord, KP<LtMaterial>)},
    {"LiMaterialReset", BOUND(LiMaterialReset, RWord, KP<LtMaterial>)},
    {"LiMaterialSetColour", BOUND(LiMaterialSetColour, RWord, KP<LtMaterial>, P<const double, 3>)},
    {"LiMaterialSetGenericPtr", nullptr},
    {"LiMaterialSetId", BOUND(LiMaterialSetId, RWord, KP<LtMaterial>, W<LtNat32>)},
    {"LiMaterialSetShader", BOUND(LiMaterialSetShader, RWord, KP<LtMaterial>, KP<LtShader>)},
    {"LiMaterialSetShaderByPrototype",
     BOUND(LiMaterialSetShaderByPrototype, RWord, KP<LtMaterial>, W<LtNat32>, S)},
    {"LiMaterialSetTextureSpace", nullptr},
    {"LiMaterialSpecularTransmission", BOUND(LiMaterialSpecularTransmission, RReal, KP<LtMaterial>)},
    {"LiMaterialSupportsPatchProps", BOUND(LiMaterialSupportsPatchProps, RWord, KP<LtMaterial>)},
    {"LiPrimitiveGetMaterial", BOUND(LiPrimitiveGetMaterial, RLent<LtMaterial>, KP<_LtPrimitive *>)},
    {"LiPrimitiveGetTextureSpace", BOUND(LiPrimitiveGetTextureSpace, RLent<LtShader>, KP<_LtPrimitive *>)},
    {"LiPrimitiveSetMaterial", nullptr},
    {"LiPrimitiveSetTextureSpace", nullptr},
    {"LiModelStateAddClass", nullptr},
    {"LiModelStateClassAddObject", nullptr},
    {"LiModelStateClassCreate", BOUND(LiModelStateClassCreate, RWord, W<LtNat32>)},
    {"LiModelStateClassCreateInstance",
     BOUND(LiModelStateClassCreateInstance, RLent<LtModelStateClass>, KP<LtModelState>, W<LtNat32>)},
    {"LiModelStateClassDestroy", BOUND(LiModelStateClassDestroy, RWord, W<LtNat32>)},
    {"LiModelStateClassDestroyInstance", nullptr},
    {"LiModelStateClassGetCallBack", nullptr},
    {"LiModelStateClassGetFirstObject",
     BOUND(LiModelStateClassGetFirstObject, RLent<LtModelStateObject>, KP<LtModelStateClass>)},
    {"LiModelStateClassGetId", BOUND(LiModelStateClassGetId, RWord, KP<LtModelStateClass>)},
    {"LiModelStateClassGetInstanceId", BOUND(LiModelStateClassGetInstanceId, RWord, KP<LtModelStateClass>)},
    {"LiModelStateClassGetNextObject", BOUND(LiModelStateClassGetNextObject, RLent<LtModelStateObject>,
                                             KP<LtModelStateClass>, KP<LtModelStateObject>)},
    {"LiModelStateClassGetObject",
     BOUND(LiModelStateClassGetObject, RLent<LtModelStateObject>, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateClassGetObjectSize", BOUND(LiModelStateClassGetObjectSize, RWord, W<LtNat32>)},
    {"LiModelStateClassRemoveObject", nullptr},
    {"LiModelStateClassSetCallBack", nullptr},
    {"LiModelStateClassSetId", BOUND(LiModelStateClassSetId, RWord, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateClassSetInstanceId",
     BOUND(LiModelStateClassSetInstanceId, RWord, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateClassSetObjectSize", BOUND(LiModelStateClassSetObjectSize, RNone, W<LtNat32>, W<LtNat32>)},
    {"LiModelStateCompare", nullptr},
    {"LiModelStateCreate",
     BOUND(LiModelStateCreate, RKey<std::remove_pointer_t<LtModelState>, FreeModelStateDestroy>)},
    {"LiModelStateDestroy", BOUND(LiModelStateDestroy, RWord, KD<LtModelState>)},
    {"LiModelStateEnquire", nullptr},
    {"LiModelStateGetCallBack", nullptr},
    {"LiModelStateGetClass",
     BOUND(LiModelStateGetClass, RLent<LtModelStateClass>, KP<LtModelState>, W<LtNat32>)},
    {"LiModelStateGetFirstClass",
     BOUND(LiModelStateGetFirstClass, RLent<LtModelStateClass>, KP<LtModelState>)},
    {"LiModelStateGetId", BOUND(LiModelStateGetId, RWord, KP<LtModelState>)},
    {"LiModelStateGetNextClass",
     BOUND(LiModelStateGetNextClass, RLent<LtModelStateClass>, KP<LtModelState>, KP<LtModelStateClass>)},
    {"LiModelStateMemory", BOUND(LiModelStateMemory, RWord, KP<LtModelState>)},
    {"LiModelStateObjectCreateInstance",
     BOUND(LiModelStateObjectCreateInstance, RLent<LtModelStateObject>, KP<LtModelStateClass>, W<LtNat32>)},
    {"LiModelStateObjectDestroyInstance", nullptr},
    {"LiModelStateObjectGetCallBack", nullptr},
    {"LiModelStateObjectGetClassId", BOUND(LiModelStateObjectGetClassId, RWord, KP<LtModelStateObject>)},
    {"LiModelStateObjectGetId", BOUND(LiModelStateObjectGetId, RWord, KP<LtModelStateObject>)},
    {"LiModelStateObjectGetItem", nullptr},
    {"LiModelStateObjectSetCallBack", nullptr},
    {"LiModelStateObjectSetClassId",
     BOUND(LiModelStateObjectSetClassId, RWord, KP<LtModelStateObject>, W<LtNat32>)},
    {"LiModelStateObjectSetId", BOUND(LiModelStateObjectSetId, RWord, KP<LtModelStateObject>, W<LtNat32>)},
    {"LiModelStateObjectSetItem", nullptr},
    {"LiModelStateRemoveClass", nullptr},
    {"LiModelStateSetCallBack", nullptr},
    {"LiModelStateSetId", BOUND(LiModelStateSetId, RWord, KP<LtModelState>, W<LtNat32>)},
    {"LiModelStateStore", nullptr},
    {"LiModelStateUpdate", nullptr},
    {"LiDataDictionaryAdd", nullptr},
    {"LiDataDictionaryDestroy", BOUND(LiDataDictionaryDestroy, RNone, KD<RlDataDictionary *>)},
    {"LiDataDictionaryFindDefinition", nullptr},
    {"LiDataDictionaryFindHistory", nullptr},
    {"LiDataDictionaryGet", BOUND(LiDataDictionaryGet, RLent<RlDataDictionary *>, W<LtNat32>)},
    {"LiLightAliasCreate",
     BOUND(LiLightAliasCreate, RKey<std::remove_pointer_t<LtGenericLight>, FreeLightAliasDestroy>,
           KP<LtGenericLight>)},
    {"LiLightAliasDestroy", BOUND(LiLightAliasDestroy, RNone, KD<LtGenericLight>)},
    {"LiLightAliasGetLight", BOUND(LiLightAliasGetLight, RLent<LtGenericLight>, KP<LtShader>)},
    {"LiLightContextCreate", LINKED(LightContextCreateOwned, RWord, KP<LtGenericLight>,
                                    KeyOut<LtLightContext, FreeLightContextDestroy>)},
    {"LiLightContextDestroy", BOUND(LiLightContextDestroy, RLent<LtLightContext>, KD<LtLightContext>)},
    {"LiLightContextFill", BOUND(LiLightContextFill, RWord, KP<LtGenericLight>, W<LtNat32>, W<LtNat32>,
                                 P<const double, 3>, P<const double, 3>, W<LtNat32>, KP<LtLightContext>)},
    {"LiLightEvaluatePower", BOUND(LiLightEvaluatePower, RWord, KP<LtShader>, P<double, 3>, P<LtNat32>)},
    {"LiLightExtendedFallOff",
     LINKED(LiLightExtendedFallOff, RReal, W<LtNat32>, Optional<const double, 2>, R, R)},
    {"LiLightExtendedInverseFallOff",
     LINKED(LiLightExtendedInverseFallOff, RReal, W<LtNat32>, Optional<const double, 2>, R)},
    {"LiLightFallOff", LINKED(LiLightFallOff, RReal, W<LtNat32>, None<>, R, R)},
    {"LiLightGenericLightCreate",
     BOUND(LiLightGenericLightCreate,
           RKey<std::remove_pointer_t<LtGenericLight>, FreeLightGenericLightDestroy>, W<LtNat32>,
           W<LtNat32>)},
    {"LiLightGenericLightDestroy",
     BOUND(LiLightGenericLightDestroy, RLent<LtGenericLight>, KD<LtGenericLight>)},
    {"LiLightGenericLightInitialise", BOUND(LiLightGenericLightInitialise, RWord, KP<LtGenericLight>)},
    {"LiLightGetFallOffData", nullptr},
    {"LiLightGetMethod", nullptr},
    {"LiLightGetPrimitive", nullptr},
    {"LiLightGroupAddLights", BOUND(LiLightGroupAddLights, RWord, KP<LtLightGroup>, KP<LtShaderReference *>)},
    {"LiLightGroupCopy",
     BOUND(LiLightGroupCopy, RKey<std::remove_pointer_t<LtLightGroup>, FreeLightGroupDestroy>,
           KP<LtLightGroup>)},
    {"LiLightGroupCreate",
     BOUND(LiLightGroupCreate, RKey<std::remove_pointer_t<LtLightGroup>, FreeLightGroupDestroy>)},
    {"LiLightGroupDestroy", BOUND(LiLightGroupDestroy, RWord, KD<LtLightGroup>)},
    {"LiLightGroupGetArg", LINKED((PlainGet<std::remove_pointer_t<LtLightGroup>, LiLightGroupGetArg>), RWord,
                                  KP<LtLightGroup>, W<LtNat32>, P<LtData>)},
    {"LiLightGroupGetId", BOUND(LiLightGroupGetId, RWord, KP<LtLightGroup>)},
    {"LiLightGroupGetLights", BOUND(LiLightGroupGetLights, RLent<LtShaderReference *>, KP<LtLightGroup>)},
    {"LiLightGroupListGet", nullptr},
    {"LiLightGroupListSet", nullptr},
    {"LiLightGroupReferenceAppend", nullptr},
    {"LiLightGroupReferenceCopy",
     BOUND(LiLightGroupReferenceCopy,
           RKey<std::remove_pointer_t<LtLightGroupReference *>, FreeLightGroupReferenceDestroy>,
           KP<LtLightGroupReference *>, W<LtNat32>)},
    {"LiLightGroupReferenceCreate",
     BOUND(LiLightGroupReferenceCreate,
           RKey<std::remove_pointer_t<LtLightGroupReference *>, FreeLightGroupReferenceDestroy>,
           KP<LtLightGroup>)},
    {"LiLightGroupReferenceDestroy",
     BOUND_BY(LiLightGroupReferenceDestroy, LightGroupReferenceDestroyAlone, RLent<LtLightGroupReference *>,
              KD<LtLightGroupReference *>, W<LtNat32>)},
    {"LiLightGroupReferenceListCreate", nullptr},
    {"LiLightGroupReferenceRemove", nullptr},
    {"LiLightGroupSetArg", nullptr},
    {"LiLightGroupSetId", BOUND(LiLightGroupSetId, RWord, KP<LtLightGroup>, W<LtNat32>)},
    {"LiLightInverseFallOff", LINKED(LiLightInverseFallOff, RReal, W<LtNat32>, None<>, R)},
    {"LiLightSampleCopy",
     BOUND(LiLightSampleCopy, RKey<std::remove_pointer_t<LtLightSample>, FreeLightSampleDestroy>,
           KP<LtLightSample>)},
    {"LiLightSampleCreate",
     BOUND(LiLightSampleCreate, RKey<std::remove_pointer_t<LtLightSample>, FreeLightSampleDestroy>)},
    {"LiLightSampleDestroy", BOUND(LiLightSampleDestroy, RWord, KD<LtLightSample>)},
    {"LiLightSampleListCreate", nullptr},
    {"LiLightSampleReferenceAppend", nullptr},
    {"LiLightSampleReferenceCreate",
     BOUND(LiLightSampleReferenceCreate,
           RKey<std::remove_pointer_t<RlGenericReference *>, FreeLightSampleReferenceDestroy>,
           KP<LtLightSample>)},
    {"LiLightSampleReferenceDestroy",
     BOUND_BY(LiLightSampleReferenceDestroy, LightSampleReferenceDestroyAlone, RWord,
              KD<RlGenericReference *>, W<LtNat32>)},
    {"LiLightSampleReferenceRemove", nullptr},
    {"LiLightSampleVisibleAppend", nullptr},
    {"LiLightSampleVisibleListCreate", nullptr},
    {"LiLightSampleVisibleRemove", nullptr},
    {"LiLightSetFallOffData", nullptr},
    {"LiLightSetMethod", nullptr},
    {"LiMaterialPluginLightAttach",
     BOUND(LiMaterialPluginLightAttach, RWord, KP<LtMaterial>, KP<RlPluginLight *>, W<LtNat32>)},
    {"LiMaterialPluginLightDetach",
     BOUND(LiMaterialPluginLightDetach, RWord, KP<LtMaterial>, KP<RlPluginLight *>, W<LtNat32>)},
    {"LiMaterialPluginLightGetData", nullptr},
    {"LiMaterialPluginLightIsAttached",
     BOUND(LiMaterialPluginLightIsAttached, RWord, KP<LtMaterial>, KP<RlPluginLight *>, P<LtNat32>)},
    {"LiMaterialPluginLightListGet", nullptr},
    {"LiMaterialPluginLightSetData", nullptr},
    {"LiPluginLightListCopy",
     BOUND(LiPluginLightListCopy,
           RKey<std::remove_pointer_t<RlPluginLightReference *>, FreePluginLightListDestroy>,
           KP<RlPluginLightReference *>)},
    {"LiPluginLightListDestroy", BOUND_BY(LiPluginLightListDestroy, PluginLightListDestroyAlone, RWord,
                                          KD<RlPluginLightReference *>, W<LtNat32>)},
    {"LiPluginLightListRemove", nullptr},
    {"LiPluginLightReferenceAppend", nullptr},
    {"LiPluginLightReferenceCopy",
     BOUND(LiPluginLightReferenceCopy,
           RKey<std::remove_pointer_t<RlPluginLightReference *>, FreePluginLightReferenceDestroy>,
           KP<RlPluginLightReference *>)},
    {"LiPluginLightReferenceCreate",
     BOUND(LiPluginLightReferenceCreate,
           RKey<std::remove_pointer_t<RlPluginLightReference *>, FreePluginLightReferenceDestroy>,
           KP<RlPluginLight *>)},
    {"LiPluginLightReferenceDestroy",
     BOUND_BY(LiPluginLightReferenceDestroy, PluginLightReferenceDestroyAlone, RWord,
              KD<RlPluginLightReference *>, W<LtNat32>)},
    {"LiPluginLightReferenceRemove", nullptr},
    {"LiShadingPluginLightCallBackGet", nullptr},
    {"LiShadingPluginLightCallBackSet", nullptr},
    {"LiShadingPluginLightCreate",
     BOUND(LiShadingPluginLightCreate,
           RKey<std::remove_pointer_t<RlPluginLight *>, FreeShadingPluginLightDestroy>)},
    {"LiShadingPluginLightDestroy", BOUND(LiShadingPluginLightDestroy, RWord, KD<RlPluginLight *>)},
    {"LiShadingPluginLightGetData", nullptr},
    {"LiShadingPluginLightIsRegistered",
     BOUND(LiShadingPluginLightIsRegistered, RWord, KP<RlPluginLight *>, P<LtNat32>)},
    {"LiShadingPluginLightListGet", nullptr},
    {"LiShadingPluginLightListSet", nullptr},
    {"LiShadingPluginLightRegister", BOUND(LiShadingPluginLightRegister, RWord, KP<RlPluginLight *>)},
    {"LiShadingPluginLightRegisterAsFirst",
     BOUND(LiShadingPluginLightRegisterAsFirst, RWord, KP<RlPluginLight *>)},
    {"LiShadingPluginLightSetData", nullptr},
    {"LiShadingPluginLightUnregister", BOUND(LiShadingPluginLightUnregister, RWord, KP<RlPluginLight *>)},
};

static_assert(std::size(kBindings) == 642);

// The functions byte code calls as answering nothing, in byte order: the
// machine pushes no value after them, so a verified module's stack depth
// holds whatever the function returns in C.
constexpr std::string_view kAnswersNothing[] = {
    "LiAAEnvironmentSample",
    "LiAASampleGlobalEnvironment",
    "LiAmbientTerm",
    "LiCalculateNormal2D",
    "LiCalculateNormal3D",
    "LiClampNormal",
    "LiDataDictionaryDestroy",
    "LiDiffuseTerm",
    "LiDiffuseTermWithNormal",
    "LiEnvironmentSample",
    "LiFresnelReflect",
    "LiGenericReflectanceTerm",
    "LiLightAliasDestroy",
    "LiModelStateClassSetObjectSize",
    "LiPhongTerm",
    "LiPipelineBegin",
    "LiPipelineEnd",
    "LiPipelineExecuteColour",
    "LiPipelineExecuteDisplacement",
    "LiPipelineExecuteForeground",
    "LiPipelineExecuteMaterialTextureSpace",
    "LiPipelineExecuteReflectance",
    "LiPipelineExecuteTextureSpace",
    "LiPipelineExecuteTransparency",
    "LiPipelineInitialiseTransparency",
    "LiPipelineSetVertexData",
    "LiReflect",
    "LiReverseNormals",
    "LiSampleGlobalEnvironment",
    "LiShadingPluginLightListSet",
    "LiShadowTerm",
    "LiSpecularDiffuseSchlickTerm",
    "LiSpecularFresnelTerm",
    "LiSpecularSolidFresnelTerm",
    "LiSpecularSolidTerm",
    "LiSpecularTerm",
    "LiSpecularTermWithNormal",
    "LiTranslucentTerm",
};

static_assert(std::size(kAnswersNothing) == 38);

bool AnswersNothing(const char *name)
{
    return std::binary_search(std::begin(kAnswersNothing), std::end(kAnswersNothing), std::string_view(name));
}

} // namespace

// The machine's registration with a result kind (kind 1: nothing pushed),
// a C++ function of module 154.
enum class RlVmResultKind : uint8_t;
LtStatus RlVmNativeRegisterKind(const char *name, RlVmStub function, RlVmResultKind kind)
    __attribute__((weak));

// Registers the table unless there is no interpreter or it already knows
// "LiAAEnvironmentSample"; a name outside the kit's allow-list gets the
// refusing stub whatever its row holds. Every row is registered, a failing
// one included, and the statuses are ORed.
LI_EXPORT LtStatus RlShaderApiBindingsRegister(void)
{
    typedef LtStatus (*Register)(const char *name, RlVmStub stub);
    typedef RlVmStub (*LookUp)(const char *name);
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kBindings, std::size(kBindings));
    auto reg = reinterpret_cast<Register>(LiCallBackGet(0x9A0014));
    if (!reg)
        return 0;
    auto find = reinterpret_cast<LookUp>(LiCallBackGet(0x9A0016));
    if (find && find(rows[0].name))
        return 0;
    LtStatus status = 0;
    for (const RlVmTableRow &row : rows) {
        RlVmStub stub = row.stub ? row.stub : RlVmRefuse;
        // A procedure goes to the machine with its kind; when that machine
        // is not the one running, through the callback like the others.
        LtStatus rowStatus = 1;
        if (RlVmNativeRegisterKind && AnswersNothing(row.name))
            rowStatus = RlVmNativeRegisterKind(row.name, stub, static_cast<RlVmResultKind>(1));
        if (rowStatus != 0)
            rowStatus = reg(row.name, stub);
        status |= rowStatus;
    }
    return status;
}

const RlVmTableRow *RlShaderApiBindingsTable(size_t *count)
{
    *count = std::size(kBindings);
    return kBindings;
}
