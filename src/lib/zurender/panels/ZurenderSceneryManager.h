#pragma once
// ZurenderSceneryManager: the manager of the scenery page. Its list holds
// the document's foreground (kit type 18) and background (type 19), at most
// one of each; its tree the scenery library. Putting an entry into the list
// makes it the document's foreground or background, one kernel edit each;
// deleting the entry takes it out of the document. The foreground lives in
// its own element, the background in the module's document element.
#include "panels/ZurenderManager.h"

class ZurenderSceneryManager : public ZurenderManager
{
public:
    static constexpr unsigned kForegroundType = 18, kBackgroundType = 19;

    ZurenderSceneryManager();
    ~ZurenderSceneryManager() override = default;

    _LtEntity *CreateNewEntity() override { return nullptr; }
    // A foreground or a background into the list (other types are left).
    void ShowEntity(_LtEntity *entity) override;
    void OnListEntityAdded(_LtEntity *entity) override;
    void OnListEntityRemoved(_LtEntity *entity) override;
    void RefreshFromDocument() override {}
    void OnElementChange(const void *) override {}
    void ResetForNewDocument() override {}

    // The list shows entity as its only foreground (or background); null
    // empties that place. Nothing while the manager itself fills the list
    // or when the list holds this very entity already.
    void ShowForeground(_LtEntity *entity);
    void ShowBackground(_LtEntity *entity);
    // The document's foreground (background) into the list, without
    // changing the document.
    void RefreshForeground();
    void RefreshBackground();

    // Activation: a list entry opens the edit dialog on it; a library entry
    // becomes the review's first, and the dialog edits the list's entry.
    unsigned OnSetEntity(_LtEntity *entity, void *context) override;
    using LcHandler::OnSetEntity;
    unsigned OnAddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned OnDeleteEntity(_LtEntity *entity) override;

private:
    // The edit dialog's kinds of entity (ZurenderManager::EntityEditKind).
    static constexpr int kForegroundKind = 2, kBackgroundKind = 3;
    int IsDialogApplying() const;
    // The open edit dialog shows entity when it edits that kind.
    void RefreshDialogOn(_LtEntity *entity, int kind);
    void Show(_LtEntity *entity, unsigned type);
    void RefreshListWindow();
};
