// LcAmWindowPlacement: the main window's placement kept from one run to the
// next in the settings store, section "Tarnwick Amberly SR\MainFrm", value
// "WindowPos", as the ten numbers of LcOmWindowPlacement; a value that is
// not exactly ten such numbers is ignored as a whole.
#pragma once

#include "frame/LcOmWindowPlacement.h"

class QWidget;

using LcAmWindowPlacement = LcOmWindowPlacement;

// The settings store's section and value.
extern const char *const kLcAmPlacementSection;
extern const char *const kLcAmPlacementValue;

bool ReadWindowPlacement(LcAmWindowPlacement *placement);
void WriteWindowPlacement(const LcAmWindowPlacement &placement);
// Applies the stored placement to the window; nothing when there is none.
void RestoreWindowPlacement(QWidget *window);
// Stores the window's placement with a normal show command.
void SaveWindowPlacement(QWidget *window);
