// Goniometric images: an emission set as a floating-point image and back,
// and a goniometric light loaded from such an image.
#pragma once

#include "lidriver.h"
#include "lishpro.h"

// A three-float image of the set: width the cone count, height the plane
// count, texel (c, p) holding value (p, c) in its first channel; the axis
// table holds four range entries ((0, 360, 0, 180) for a type C set, else
// (-90, 90, -90, 90)), the cone angles and the plane angles (0 for a set
// of one plane); attributes "RLD:gonio_extras" (the flags) and
// "RLD:gonio_power" (the power). 0x40000012 for no set or out place,
// 0x40000006 when the image cannot be made.
LI_EXPORT LtStatus LiEmissionSetToImage(RlEmissionSet *set, LtImage *out);
// The set of such an image, or of a regular image (cone angles over 0 to
// 180 and plane angles over 0 to 360 evenly): values from the first byte
// of each pixel, or the first float of a high-dynamic-range one. No set
// and 0 for an empty image; 0x40000102 for an axis kind the image cannot
// have; 0x40000012 for an image too small or inconsistent to read; a grid
// marked pre-processed whose angles are not regular is pre-processed
// again.
LI_EXPORT LtStatus LiEmissionSetFromImage(LtImage image, RlEmissionSet **out);
// The set of the image, pre-processed, loaded into the light as the
// light's own data (the default functions in place of none), and the
// light's frame rebuilt: the load's status. 0x40000012 for no light,
// image, power or reported power.
LI_EXPORT LtStatus LiGonioLightLoadFromImage(RlGonioLight *light, const double colour[3],
                                             RlGonioEmissionFunc *emission, RlGonioNormaliseFunc *normalise,
                                             RlGonioFreeFunc *free, LtImage image, LtNat32 powerMode,
                                             const double *power, double *reportedPower);
