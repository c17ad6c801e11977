// A stand-in for the photometry services lights use: the colour of a
// colour temperature from the colour utilities' black-body chromaticity
// (in linear sRGB, brightest channel 1), and a radiometric conversion by
// one fixed factor.
#pragma once

#include "si_light.h"

// Watts per lumen of the conversion.
constexpr double kFakePhotometryFactor = 1.0 / 683.0;
// Temperatures are clamped to this, with a warning.
constexpr double kFakePhotometryHottest = 50000.0;

// The temperature's colour as the stand-in makes it (without the given
// colour's product).
void FakePhotometryTemperatureColour(double kelvin, double rgb[3]);
// Colour records made and not yet freed.
int FakePhotometryLiveHandles();
