// The Radiance HDR driver's writer, which the shared image file driver
// calls at the end of each picture, and its pixel and row coders.
#pragma once

#include "if_driver.h"
#include "lidrvhdr.h"

#include <string>

// The RGBE bytes of one pixel: the largest channel's exponent shared by
// the three mantissas; negative values and NaN count as 0.
void RlHdrPixel(const float *rgb, unsigned char *rgbe);
// One row of width pixels of RGBE bytes appended to out: run-length coded
// (the 2, 2 row mark, then each channel's runs and literals) for widths of
// 8 to 32767, flat otherwise.
void RlHdrAppendRow(const unsigned char *rgbe, size_t width, std::string *out);
// The whole file of a picture.
std::string RlHdrEncode(const RlImageRows &rows);
LtStatus RlHdrWrite(FILE *file, const RlImageRows &rows, const char *title);
