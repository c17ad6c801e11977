// LcOpTarnwickScene: a scene that holds a model in the system's own document
// format, as a cache or a published document yields it. The document reader
// supplies the concrete kind, which keeps the statistics text it is handed.
#pragma once

#include "scene/LcOpScene.h"

class LcOpTarnwickScene : public LcOpScene
{
public:
    virtual void ISetSceneStats(const LcUWideString &stats) = 0;

protected:
    explicit LcOpTarnwickScene(const char *name) : LcOpScene(name) {}
};
