#pragma once
// ZurenderPageManager: the manager of a page that shows its archive tree
// and its entity list and nothing more: selecting, adding or removing
// entries changes nothing but the list itself.
#include "panels/ZurenderManager.h"

class ZurenderPageManager : public ZurenderManager
{
public:
    ZurenderPageManager(const char *widthKey, int kind) : ZurenderManager(widthKey, kind) {}

    _LtEntity *CreateNewEntity() override { return nullptr; }
    void ShowEntity(_LtEntity *) override {}
    void OnListEntityAdded(_LtEntity *) override {}
    void OnListEntityRemoved(_LtEntity *) override {}
    void RefreshFromDocument() override {}
    void OnElementChange(const void *) override {}
    void ResetForNewDocument() override {}
    unsigned OnSetEntity(_LtEntity *, void *) override { return 0; }
};
