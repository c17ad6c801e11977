// The atoms of the two movie kinds after their sample data: the panorama
// header between the first tiles, and the movie atoms ("moov") with their
// tracks, sample tables and user data. Internal to the kit.
#pragma once

#include "qt_atom.h"
#include "qt_state.h"

// The number of tiles a panorama is cut into, and the sample duration of
// each in the movie's time scale of 600.
inline constexpr LtNat32 kRlQtvrTiles = 24;
inline constexpr LtNat32 kRlQtvrTileDuration = 300;
inline constexpr LtNat32 kRlQtvrPanoramaHeaderBytes = 64;

// The "pHdr" atom of a panorama (64 bytes).
void RlQtvrWritePanoramaHeader(RlQtvrAtoms &atoms, const RlQtvrState &s);
// The panorama's "moov": the image track of the tiles, the panorama track
// and the user data.
void RlQtvrWritePanoramaMovie(RlQtvrAtoms &atoms, const RlQtvrState &s);
// The object movie's "moov" for frames of width by height pixels and the
// initial frame index.
void RlQtvrWriteObjectMovie(RlQtvrAtoms &atoms, const RlQtvrState &s, LtNat32 width, LtNat32 height,
                            LtNat32 initialFrame);
// The panorama tilt moved to touch the horizon when the whole band lies on
// one side of it (diagnostic 1189 when it moved).
double RlQtvrDescriptionTilt(const RlQtvrState &s);
