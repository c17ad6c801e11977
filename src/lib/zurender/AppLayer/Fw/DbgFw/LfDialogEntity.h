#pragma once
// The debug entity class "Dialog" of framework dialogs, registered while
// the framework runs.
#include "DbgFw/LcDebugEntityClass.h"

LcDebugEntityClass &LfDialogEntity();
