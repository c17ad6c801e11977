#pragma once
// What the material and lighting editors do alike: their create routine
// (a framework container with the chosen embedded widget in it) and the
// switch between the embedded pages and the single shader editor.
#include "Widgets/LcWidgetCWndContainer.h"

// Creates the chosen embedded widget in the editor's container and places
// it alone there: the union of the statuses.
unsigned LfSwitchingCreate(LcWidgetCWndContainer &editor, LcWidget &chosen);
// Takes the created embedded widget (either) out of the container and
// destroys its window.
unsigned LfSwitchingRemove(LcWidgetCWndContainer &editor, LcWidget &pages, LcWidget &shader);
// The container part of the create routines: 0 or the failing status.
unsigned LfSwitchingContainer(LcWidget *widget, void *parent, unsigned styleLow, unsigned styleHigh,
                              unsigned id);
