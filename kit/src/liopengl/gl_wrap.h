// The wrapped image shaders of GPU programs: a kit image mapped onto a
// surface with its texture coordinates, as a colour ("gl wrapped image",
// class 0x50001), a transmission ("gl wrapped image", class 0x50003) or an
// opacity mask ("gl wrapped mask", class 0x50003). The image given in
// "image" passes to the instance at its reset (kept in "shader image ptr")
// and is destroyed with the instance, or when a later reset brings another.
#pragma once

#include "lisystem.h"

struct RlTextureInfo;

// The three kinds.
enum class RlGlWrapKind
{
    Colour,
    Transmission,
    Mask,
};
LtStatus RlGlWrapConstruct(RlGlWrapKind kind);
// An instance's texture description and its "Params" (null / false when
// none).
RlTextureInfo *RlGlWrapDescription(void *data, RlGlWrapKind kind);
bool RlGlWrapParams(void *data, RlGlWrapKind kind, double out[4]);
