// The core shapes' rendering context.
#include "viewer/LcOaGLContext.h"

LcOaGLContext::~LcOaGLContext() = default;
