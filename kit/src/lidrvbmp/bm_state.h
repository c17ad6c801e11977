// The bitmap driver's parts: the writer the shared image file driver calls
// at the end of each picture, and the probe and reader.
#pragma once

#include "if_driver.h"
#include "lidrvbmp.h"

#include <string>

// The whole file of a picture: file header, information header, rows.
std::string RlBmpEncode(const RlImageRows &rows);
LtStatus RlBmpWrite(FILE *file, const RlImageRows &rows, const char *title);
// 0 with the image's width and height set for a bitmap the reader takes;
// 2 (without a diagnostic) for any other file.
LtStatus RlBmpInputTest(LtImage image);
// 0; 2 for a file that is no bitmap the reader takes or whose rows end
// early (the rows before are in the image); the allocation's status.
LtStatus RlBmpInputData(LtImage image);
