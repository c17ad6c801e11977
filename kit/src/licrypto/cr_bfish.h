// Blowfish as the kit runs it: the published key schedule and 16 rounds,
// with each 4-byte half of a block read and written least significant byte
// first (the published reference reads them most significant first).
#pragma once

#include <cstdint>

extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];
