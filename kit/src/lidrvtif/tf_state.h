// The TIFF driver's parts: the writer the shared image file driver calls
// at the end of each picture.
#pragma once

#include "if_driver.h"
#include "lidrvtif.h"

// Writes the picture as one RGB TIFF at the stream's position: 0, or 2
// when libtiff refuses the stream or a write fails.
LtStatus RlTifWrite(FILE *file, const RlImageRows &rows, const char *title);
