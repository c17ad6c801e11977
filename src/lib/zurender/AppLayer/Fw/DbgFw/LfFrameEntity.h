#pragma once
// The debug entity class "Frame" of framework frames, registered while
// the framework runs.
#include "DbgFw/LcDebugEntityClass.h"

LcDebugEntityClass &LfFrameEntity();
