// Shader operations for the entity classes that own shaders: duplicating a
// shader with the data its arguments own, copying one shader into another,
// destroying a shader with that data, equality, the shader data object of
// entity streams and the debug listing. Two light shaders own objects held
// in their arguments that the shader database neither copies nor frees:
// "sun" its "time" and "sky type" objects, and "goniometric" its
// photometric "data" while its "free" argument is false. Internal to the
// kit.
#pragma once

#include "LcTagIntObjects.h"
#include "LcTagIntShader.h"
#include "lisystem.h"
#include "sn_shidx.h"

#include <cstdint>

struct RlObjectStream;

// The data object kind of a shader stored by pointer (one shader written
// twice in a stream is stored once).
constexpr LtNat32 kRlShaderDataObject = 0x100001E;
// Listing flags of RlShaderDebugPrint: the quoted class and shader labels,
// and the full listing with every argument.
constexpr LtNat32 kRlShaderListLabels = 0x1000000;
constexpr LtNat32 kRlShaderListArguments = 0x2000000;

// A new shader of the same prototype with the same argument values and its
// own copies of owned data, or none; a failure leaves nothing behind.
LtShader RlShaderDuplicate(LtShader shader);
// Makes shader take the source's prototype and argument values,
// duplicating owned data; the owned data shader held before is freed. The
// shader is kept on failure.
LtStatus RlShaderCopyInto(LtShader shader, LtShader source);
// Frees owned argument data and destroys the shader. A shader without an
// index entry is destroyed too, its owned data recognised by class and
// name, and the answer is 0x20000012 to report the missing entry.
LtStatus RlShaderDestroyWithData(LtShader shader);
// 1 when a and b are the same shader or compare equal, else 0.
int RlShaderEqual(LtShader a, LtShader b);
LtStatus RlShaderWriteDataObject(LtShader shader, RlObjectStream *stream);
LtStatus RlShaderReadDataObject(LtShader *shader, RlObjectStream *stream);
// Lists the shader through the session trace of context (see the listing
// flags above); 0x20000012 and nothing printed for a shader without an
// index entry.
LtStatus RlShaderDebugPrint(void *context, LtShader shader, LtNat32 flags);

// The shader index's operations, weak until that component is linked in.
const char *RlShaderIndexGetString(LtNat32 index) __attribute__((weak));
LtStatus RlShaderEnquireByIndex(LtNat32 index, LtNat32 *shaderClass, LtNat32 *flags, LtNat32 *count,
                                const uint16_t **arguments) __attribute__((weak));
LtStatus RlShaderQueryArgByIndex(LtShader shader, LtNat32 index, LtNat32 query, LtNat32 flags, LtData *out)
    __attribute__((weak));
LtStatus RlShaderSetArgByIndex(LtShader shader, LtNat32 index, LtNat32 flags, const LtData *value)
    __attribute__((weak));
LtStatus RlShaderIndexQuery(LtNat32 index, LtNat32 query, LtData *out) __attribute__((weak));
