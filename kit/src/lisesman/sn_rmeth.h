// Render methods: the slot a session view (and the session manager's
// default) renders with. A slot holds either a renderer pass named by its
// method id (a kit execute code) with the render-style interface shader
// the id stands for, made here and owned by the slot, or a render-style
// entity the slot owns, whose interface shader is fetched again whenever
// the slot is resolved. A QuickTime VR pass can sit on top of either.
// Internal to the kit.
//
// The interface of a method id is made by name ("vector", "simple shaded",
// "photorealistic", "real time shaded", "IIR") and its options are filled
// from the kit-wide controls of the renderer concerned at the moment it is
// made. The capabilities of a slot are the interface's, plus 0x80 with a
// QuickTime VR pass, else 0x100 for the output renderer's scene pass.
#pragma once

#include "sn_view.h"

// The method id that stands for a render-style entity in stored slots.
constexpr LtNat32 kRlRenderMethodEntityId = 0x170063;
// The two QuickTime VR passes, set on top of a slot's method.
constexpr LtNat32 kRlRenderMethodVrPanorama = 0x500001, kRlRenderMethodVrObject = 0x500002;
// The output renderer's scene-output pass.
constexpr LtNat32 kRlRenderMethodSceneOutput = 0x840001;
constexpr LtNat32 kRlRenderMethodVrCapability = 0x80, kRlRenderMethodSceneCapability = 0x100;

LI_EXPORT LtStatus RlRenderMethodMove(RlRenderMethodSlot *from, RlRenderMethodSlot *to);
LI_EXPORT LtStatus RlRenderMethodReplace(RlRenderMethodSlot *slot, RlRenderMethodSlot *other);
LI_EXPORT LtStatus RlRenderMethodResolve(RlRenderMethodSlot *slot);
LI_EXPORT LtEntity RlRenderMethodGetStyleEntity(RlRenderMethodSlot *slot);
LI_EXPORT LtStatus RlRenderMethodGetAllCapabilities(RlRenderMethodSlot *slot, LtNat32 *capabilities);
LI_EXPORT LtNat32 RlRenderMethodGetCapabilities(RlRenderMethodSlot *slot, LtNat32 mask);
LI_EXPORT LtStatus RlRenderMethodHandleInitialise(void **handle);
// The interface shader a method id stands for, its options filled in;
// none for an id outside the table or when it cannot be made.
LI_EXPORT LtShader RlRenderMethodCreateInterface(LtNat32 id);
// The option groups, each step only while the earlier ones succeeded.
LI_EXPORT LtStatus RlRenderMethodApplyKitOptions(LtShader shader);
LI_EXPORT LtStatus RlRenderMethodApplyIIROptions(LtShader shader);
LI_EXPORT LtStatus RlRenderMethodApplyRealTimeOptions(LtShader shader);
