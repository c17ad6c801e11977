// The shading code's reads of the current view's parameters, seen through
// a wrap of the view module's LiViewParamGet (the program links it with
// --wrap): each read is logged by its parameter number, and a test can
// make the read of one parameter answer a status of its own, as a view
// that cannot answer it would; every other read is the view module's.
#pragma once

#include "lisystem.h"

#include <map>
#include <string>

// Clears the log and the failures.
void ViewParameterReadsReset();
// The parameter numbers read since the last reset, joined by spaces.
std::string ViewParameterReadsLog();
// The status the read of this parameter answers from now on (0 for the
// view module's own answer).
void ViewParameterReadFails(LtNat32 parameter, LtStatus status);
