// The PostScript driver's writer, which the shared image file driver
// calls at the end of each picture.
#pragma once

#include "if_driver.h"
#include "lidrvps.h"

#include <string>

// The whole document of a picture.
std::string RlPsEncode(const RlImageRows &rows, const char *title);
LtStatus RlPsWrite(FILE *file, const RlImageRows &rows, const char *title);
