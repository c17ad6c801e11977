#pragma once
// The debug entity class "Widget" of framework widgets, registered while
// the framework runs.
#include "DbgFw/LcDebugEntityClass.h"

LcDebugEntityClass &LfWidgetEntity();
