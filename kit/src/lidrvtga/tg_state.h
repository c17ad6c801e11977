// The Targa driver's writer, which the shared image file driver calls at
// the end of each picture.
#pragma once

#include "if_driver.h"
#include "lidrvtga.h"

#include <string>

// The whole file of a picture: header, identification field, rows.
std::string RlTgaEncode(const RlImageRows &rows, const char *title);
LtStatus RlTgaWrite(FILE *file, const RlImageRows &rows, const char *title);
