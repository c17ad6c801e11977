// CIE files, with their data included or in a file beside them (PHOT) through the photometric reader (see
// FuzzPhotometricFile.h); the seeds are the tests' hand-written files and
// files of the module's own writers.
#define FUZZ_PHOTOMETRIC_TARGET
#include "FuzzPhotometricFile.h"

FUZZ_PHOTOMETRIC_TARGET_NAMED("fuzz.cie")
