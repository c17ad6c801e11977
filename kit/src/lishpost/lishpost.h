// The post-process module (module 68, "lishpost"): the post-process list of
// the current render and the runner that applies it to the current screen
// buffer after a render, shader by shader, with the kernel evaluation that
// turns a small weight function into a convolution, and the compiled
// post-process shaders of class 0x440001 (pass-through, tone measurement and
// tone curves, the tone-list pass, matrix and linear-scale filters).
//
// Statuses: 0x20000012 refuses an unusable argument, list or buffer;
// 0x20000006 reports exhausted memory; 0x40 (64) marks an interrupted run.
#pragma once

#include "lishaddb.h"
#include "liscrbuf.h"

struct LtShaderReference;

inline constexpr LtNat32 kLiPostprocessModule = 68;
inline constexpr LtNat32 kLiPostprocessClass = 0x440001;

// Mode words of the post-process shaders: the evaluation kind (low bits)
// and the output kind (bits 4 to 7).
inline constexpr LtNat32 kLiPostprocessKindMask = 0x44000F, kLiPostprocessOutputMask = 0x4400F0;
inline constexpr LtNat32 kLiPostprocessKernel = 0x440001, kLiPostprocessPerPixel = 0x440002,
                         kLiPostprocessWholeImage = 0x440003, kLiPostprocessSeparateOutput = 0x440020;

LI_EXPORT LtStatus LiEntryPostprocess(LtNat32 query, LtData *answer);

// The list handed to the runner: a ring of shader references known by its
// last node, kept as given (the caller owns it and clears it before
// freeing it). Null clears the list. A node without a shader or a shader
// of another class is refused with 0x20000012 and the old list stays.
LI_EXPORT LtStatus LiPostprocessListSet(LtShaderReference *list);
LI_EXPORT LtShaderReference *LiPostprocessListGet(void);

// What the module's shaders call while the list runs.
LtStatus RlPostprocessSetStatus(LtStatus status);
LtStatus RlPostprocessGetStatus(void);
LtBoolean RlPostprocessDisplayHeld(void);
// 64 (with 0x40 ORed into the kit's render status word) when the image
// driver's interrupt test answers yes, else 0.
LtStatus RlPostprocessCheckInterrupt(void);
// Reports the percentage of the running task through LiProgress.
LtStatus RlPostprocessProgress(double percent);

// The shader globals "Bi" and "Bo" are 32-bit words: they hold keys of the
// module's buffer table, never addresses. A key is live while the run that
// made it lasts; a stale or unknown key answers none.
LtScreenBuffer RlPostprocessBuffer(LtInt32 key);
LtInt32 RlPostprocessBufferKey(LtScreenBuffer buffer);
void RlPostprocessBufferForget(LtInt32 key);

// Calls an evaluation entry (2 or 3) of a compiled post-process shader on
// the calling thread's shader globals; its answer is not the shader's
// status, which the shader records with RlPostprocessSetStatus.
LtStatus RlPostprocessEvaluate(LtShader shader, LtNat32 entry);

// The evaluations of the kernel kind and the per-pixel kind, over the
// current sub-image of "Bi" into "Bo"; entry is 2 (preview) or 3 (full).
LtStatus RlPostprocessRunKernel(LtShader shader, LtNat32 entry);
LtStatus RlPostprocessPixelTask(LtShader shader, LtNat32 entry);

// The photometric luminance of a colour (lumens-weighted sum of R, G, B).
double RlPostprocessPhotometric(const double *colour);

// The compiled post-process shaders.
LI_EXPORT LtStatus rls_none_postprocess(void);
LI_EXPORT LtStatus rls_tone_diagnostic_postprocess(void);
LI_EXPORT LtStatus rls_tone_linear_ceiling_postpro(void);
LI_EXPORT LtStatus rls_tone_contrast_scale_postpro(void);
LI_EXPORT LtStatus rls_tone_postprocess(void);
LI_EXPORT LtStatus rls_matrix_postprocess(void);
LI_EXPORT LtStatus rls_linear_scale_postprocess(void);

// Frame averaging: blends the source buffer into the current screen buffer,
// which holds the average of `accumulated` frames; with dither each pixel
// is weighted by a fixed 8 x 8 pattern and the weight so far is kept in the
// current buffer's alpha layer. Buffers of different sizes blend their
// common part.
LtStatus RlPostprocessAverageFrames(LtScreenBuffer source, LtInt32 accumulated, LtBoolean dither,
                                    LtBoolean updateRgb, LtBoolean displayHeld, LtInt32 feedbackRate);
// Writes the current screen buffer through the named image driver into
// fileName inside the export folder; a name outside it writes nothing and
// answers 0x20000012.
LtStatus RlPostprocessArchiveWrite(const char *driverName, const char *fileName);
// The export folder archive names are confined to; none (or empty) takes
// $XDG_PICTURES_DIR, else $HOME/Pictures.
LI_EXPORT LtStatus LiPostprocessArchiveFolderSet(const char *folder);

LI_EXPORT LtStatus rls_average_frames_postprocess(void);
LI_EXPORT LtStatus rls_archive_postprocess(void);
LI_EXPORT LtStatus rls_execute_postprocess(void);
LI_EXPORT LtStatus rls_add_grounds_postprocess(void);
LI_EXPORT LtStatus rls_lens_flares_postprocess(void);
LI_EXPORT LtStatus rls_render_lights_postprocess(void);
LI_EXPORT LtStatus rls_render_depth_postprocess(void);
LI_EXPORT LtStatus rls_interlace_postprocess(void);
LI_EXPORT LtStatus rls_flares_3d_postprocess(void);
// The conversion of a "render lights" instance stored by an older kit.
LtStatus RlRenderLightsUpgrade(void *data);

// Depth of field from the depth layer, and the feature-following
// anti-aliasing's seed and propagator.
LI_EXPORT LtStatus rls_depth_of_field_postprocess(void);
LI_EXPORT LtStatus rls_ffaa_seed_postprocess(void);
LI_EXPORT LtStatus rls_ffaa_propagator_postprocess(void);
