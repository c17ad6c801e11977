// The state words of a saved radiosity solution: 67 words of 32 bits
// (format version 7; a double takes two words, low word first) that hold
// the shooting state, the module's controls and the global refinement
// record. Older versions (1 to 6) are brought to the version-7 layout
// with the values they lack filled in, so that one routine applies them.
#pragma once

#include "liradios.h"

#include <cstddef>

constexpr size_t kRlStateWords = 67;
constexpr LtInt32 kRlStateWordsVersion = 7;
constexpr LtInt32 kRlStateWordFiller = 0x0BADF00D;

// Fills the words from the module's state, the pending batch and the
// kit controls 0x20004 and 0x20005. At meshing stage 6 word 4 is the
// number of light sources, whose count failing fails the fill
// (0x40000002). 0x40000012 outside initialise and terminate.
LtStatus RlRadiosityStateWordsFill(LtInt32 words[kRlStateWords]);
// Brings count saved words of any version to the version-7 layout:
// version 0 is 0x40000012, a version above 7 is 256; below 5 the old bits
// word is converted and the "receive radiosity" code reads as 5; below 6
// the interrupted-run code and percentage read as 0; version 1 takes keep
// edges and the maximum element area from controls 0x60036 and 0x60035
// (their failure is returned), versions 1 and 2 read meshing stage 6 and
// versions 1 to 3 the interrupt check budget 1000.
LtStatus RlRadiosityStateWordsUpgrade(const LtInt32 *saved, size_t count, LtInt32 words[kRlStateWords]);
// Puts version-7 words back into the module's state, the global record
// (through its criteria, then its bits word with the resolved marks
// cleared) and kit control 0x20005; the first failure is returned. The
// kit control 0x20004 and the pending batch's reflected power (words 42,
// 43) are not put back here.
LtStatus RlRadiosityStateWordsApply(const LtInt32 words[kRlStateWords]);
// A double kept in two words, low word first.
double RlRadiosityStateWordsDouble(const LtInt32 *words, size_t at);

// The saved solution's four properties, declared at the module's
// initialise under "liradios:<name>:<handle>": 536 "patch_unshot" (a
// patch's unshot radiosity, three floats), 537 "patch_vertices" (its
// vertices' positions in its mesh copy's vertex ring, three words), 315
// "save_state" (the 67 state words) and 538 "save_source" (one pending
// source, nine words). An earlier declaration of the kit's life is kept.
// 0x40000012 when declared already (or, undeclaring, not declared);
// 0x40000002 when a declaration fails. Undeclaring clears the mark and
// the data-object registration mark.
LtStatus RlRadiositySaveDeclare();
LtStatus RlRadiositySaveUndeclare();
bool RlRadiositySaveDeclared();
