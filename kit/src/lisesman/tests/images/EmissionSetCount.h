// The pro module's emission sets alive, counted around its create, copy and
// destroy (the program links with --wrap over them; the session manager and
// the archive reach them through the module's callbacks), so that a test
// can check that what it read or duplicated gave every set back.
#pragma once

int &EmissionSetsLive();
