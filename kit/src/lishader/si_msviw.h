// The model-state class of views: an object holds a copy of the view
// current when it was made, and two objects compare changed when the view
// module says the copies differ.
#pragma once

#include "sh_state.h"

// The view class's callback of one kind at class (objectLevel 0) or
// object level (1), or null.
LI_EXPORT LtFunc RlModelStateViewCallback(int objectLevel, LtNat32 kind);
