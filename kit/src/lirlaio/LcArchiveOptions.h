// How a binary archive is written: page flags (1 encipher, 2 compress),
// the page size exponent and the layout flags. The archive module keeps
// one set and hands it to each writer it makes.
#pragma once

#include "LcRLObject.h"

struct RlArchiveBinaryOptions
{
    LtNat32 pageFlags = 3;
    LtNat32 exponent = 16;
    LtNat32 layoutFlags = 0x2E;
};
