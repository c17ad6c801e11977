// The sketch module (module 130, "lisketch"): twelve render styles of the
// render-style interface class 0x8C0001 that draw the scene as colour
// washes, mosaics, cartoons, ink prints, pencil, contour, shadow, oil,
// hatch, stipple and hand-drawn pictures. Each style instance drives one
// style engine, which runs the advanced renderer, the NPR module and the
// post-process pass in its own order and composes their screen buffers.
// The module keeps a current style, run by its executes 0x820000
// ("Preview") and 0x820001 ("Full"), and wraps every engine render in a
// sketch pass that prepares the screen buffer and the kit settings the
// engines rely on and puts them back afterwards.
#pragma once

#include "lishaddb.h"
#include "lisystem.h"

enum : LtNat32
{
    kRlSketchModule = 130,
};

// Executes of the module.
enum : LtNat32
{
    kRlSketchPreview = 0x820000,
    kRlSketchFull = 0x820001,
};

// Statuses of the module.
constexpr LtStatus kRlSketchFailed = 2;
constexpr LtStatus kRlSketchNoMemory = 0x20000006;
constexpr LtStatus kRlSketchRefused = 0x20000012;
constexpr LtStatus kRlSketchNoArgument = 0x20000102;

LI_EXPORT LtStatus LiEntrySketch(LtNat32 query, LtData *answer);

// The current style: a render-style shader of class 0x8C0001, or null to
// clear it. The module holds a reference to it until it is replaced or the
// module terminates.
LI_EXPORT LtStatus LiSketchStyleSet(LtShader style);
LI_EXPORT LtShader LiSketchStyleGet(void);

// The sketch pass around an engine render: begin is given the style's
// mode and the mode the engine will get (first set to mode), which the
// module's own execute may replace by its "Preview" (0) or "Full" (1).
// End puts back what begin changed, whatever begin answered.
LI_EXPORT LtStatus RlSketchPassBegin(int mode, int *modeOut);
LI_EXPORT LtStatus RlSketchPassEnd(void);

// Style engines, reached only through these functions. A factory answers
// null when the engine cannot be made; every other function answers 2 for
// a null engine.
struct SketchStyleEngine;
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateColourWash(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateMosaic(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateCartoon(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateInkPrint(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateSoftPencil(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateContour(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateLinesAndShadow(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateOilPainting(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateRoughPencil(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateHatch(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateStipple(void);
LI_EXPORT SketchStyleEngine *RlSketchEngineCreateHandDrawn(void);
LI_EXPORT LtStatus RlSketchEngineDestroy(SketchStyleEngine *engine);
LI_EXPORT LtStatus RlSketchEngineSetParameter(SketchStyleEngine *engine, LtNat32 index, const LtData *value);
LI_EXPORT LtStatus RlSketchEngineGetParameter(SketchStyleEngine *engine, LtNat32 index, LtData *value);
// Wraps the engine's render in the sketch pass; the OR of the pass begin,
// the render and the pass end.
LI_EXPORT LtStatus RlSketchEngineRender(SketchStyleEngine *engine, int mode);

// The twelve style definitions the module's initialise runs.
LtStatus rls_colour_wash_interface(void);
LtStatus rls_mosaic_interface(void);
LtStatus rls_cartoon_interface(void);
LtStatus rls_ink_print_interface(void);
LtStatus rls_soft_pencil_interface(void);
LtStatus rls_contour_interface(void);
LtStatus rls_lines_and_shadow_interface(void);
LtStatus rls_oil_painting_interface(void);
LtStatus rls_rough_pencil_interface(void);
LtStatus rls_hatch_interface(void);
LtStatus rls_stipple_interface(void);
LtStatus rls_hand_drawn_interface(void);
