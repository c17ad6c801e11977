// The interfaces module (module 140, "liitface"): render-style interfaces,
// shaders of the interface class 0x8C0001 that drive a whole rendering pass
// through the shader calls reset, prerender, execute and postrender, and
// that a primitive can carry in its property 331. The module keeps the
// interface being executed and a status its code can raise while it runs.
// Its initialise step creates the "postprocess" and "realtime libs" shader
// classes and defines every built-in shader of the kit.
#pragma once

#include "lisystem.h"

struct _LtShader;
typedef _LtShader *LtShader;
struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;
struct _LtContents;
typedef _LtContents *LtContents;

// The interface class codes the module owns; 0x8C0001 is the render style.
inline constexpr LtNat32 kLtInterfaceFirstClass = 0x8C0000;
inline constexpr LtNat32 kLtInterfaceLastClass = 0x8C000A;
inline constexpr LtNat32 kLtRenderStyleClass = 0x8C0001;
// The primitive property that holds a primitive's interface.
inline constexpr LtNat32 kLtInterfaceProperty = 331;

// A new shader of class 0x8C0001 named name for any interface class; for
// another class, diagnostic 1311 and none.
LI_EXPORT LtShader LiInterfaceCreate(LtNat32 interfaceClass, const char *name);
// The shader's predefined argument "interface class"; 0 for none.
LI_EXPORT LtNat32 LiInterfaceGetClass(LtShader shader);
// Resets the shader and reads its predefined argument "capabilities" (0
// when either call fails or the shader has none); answers the OR of both.
LI_EXPORT LtStatus LiInterfaceGetCapabilities(LtShader shader, LtNat32 *capabilities);
// LiInterfaceGetCapabilities for a render style only.
LI_EXPORT LtStatus RlRenderStyleGetCapabilities(LtShader shader, LtNat32 *capabilities);
// Runs a render style: reset and prerender, execute when both succeed,
// postrender always; answers the OR of those statuses with the status the
// style raised while it ran.
LI_EXPORT LtStatus LiRenderStyleExecute(LtShader shader);
// The render style being executed; none outside LiRenderStyleExecute.
LI_EXPORT LtShader RlRenderStyleGetCurrent(void);
// Raises status for the running render style and answers it.
LI_EXPORT LtStatus RlInterfaceSetRenderStatus(LtStatus status);
LI_EXPORT LtShader LiPrimitiveGetInterface(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetInterface(LtPrimitive primitive, LtShader interface);
LI_EXPORT LtStatus LiEntryInterfaces(LtNat32 query, LtData *answer);

// Services of the shader database and the primitive model, modules the
// interfaces module does not link; each is used only when present.
#define IF_WEAK __attribute__((weak))
LI_EXPORT LtShader LiShaderCreate(LtNat32 shaderClass, const char *name) IF_WEAK;
LI_EXPORT LtStatus LiShaderDestroy(LtShader shader) IF_WEAK;
LI_EXPORT LtStatus LiShaderReset(LtShader shader) IF_WEAK;
LI_EXPORT LtStatus LiShaderPrerender(LtShader shader) IF_WEAK;
LI_EXPORT LtStatus LiShaderExecute(LtShader shader) IF_WEAK;
LI_EXPORT LtStatus LiShaderPostrender(LtShader shader) IF_WEAK;
LI_EXPORT LtStatus LiShaderGetPredefinedArg(LtShader shader, const char *name, LtData *value,
                                            int *found) IF_WEAK;
LI_EXPORT LtStatus LiShaderClassCreate(LtNat32 shaderClass, const char *name) IF_WEAK;
LI_EXPORT LtNat32 LiPrimitiveDeclareProperty(const char *name, LtNat32 type, LtNat32 count) IF_WEAK;
LI_EXPORT LtStatus LiPropertySetCallBack(LtNat32 id, LtNat32 code, LtFunc function) IF_WEAK;
LI_EXPORT LtContents LiPrimitiveGetContents(LtPrimitive primitive) IF_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetContents(LtPrimitive primitive, LtContents contents) IF_WEAK;
LI_EXPORT LtContents LiContentsUnion(LtContents contents, LtNat32 count, const LtNat32 *ids) IF_WEAK;
LI_EXPORT int32_t LiContentsFindOffset(LtContents contents, LtNat32 id) IF_WEAK;
LI_EXPORT void *RlPrimitiveRecord(LtPrimitive primitive) IF_WEAK;
#undef IF_WEAK
