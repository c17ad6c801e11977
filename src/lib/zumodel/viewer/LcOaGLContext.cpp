// The core shapes' rendering context.
#include "shape/LcOaGLContext.h"

LcOaGLContext::~LcOaGLContext() = default;
