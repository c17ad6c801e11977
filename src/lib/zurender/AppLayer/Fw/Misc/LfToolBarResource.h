#pragma once
// The framework's tool-bar resources: for each standard bar id its buttons
// in order, each a command id or 0 for a separator, and the image of each
// command. Bars are made from these lists the way a tool bar is loaded
// from its resource.
#include <QIcon>
#include <vector>

// The buttons of bar id, or null for an id that has no resource.
const std::vector<unsigned> *LfToolBarButtons(unsigned id);
// The image of a command's button: a 16 × 16 picture of its own colour.
QIcon LfToolBarIcon(unsigned command);
