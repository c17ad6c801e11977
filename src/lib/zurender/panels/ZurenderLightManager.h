#pragma once
// ZurenderLightManager: the light page's tree-and-list container. The list
// shows a copy of every light of the review with a tick box (on or off);
// the user's changes of the list (adding, removing, renaming, ticking)
// become edits of the review's lights element, and the element's changes
// come back into the list. Two counts keep the directions apart: while the
// manager edits the review it ignores the element's notices, and while it
// changes the list it ignores the list's.
//
// Dropping a light studio replaces every light at once, fitted to the
// model's box first, as one undo step. Activating a light in the list
// opens the edit-light dialog on it.
#include "panels/ZurenderManager.h"

#include <string>
#include <vector>

class LcOwLightsDelta;
struct _LtShader;

class ZurenderLightManager : public ZurenderManager
{
public:
    // Kit entity types.
    static constexpr unsigned kStudioType = 6, kLightType = 7;
    // Titles of the review edits: add, remove, switch off, switch on.
    static constexpr unsigned kAddEdit = 62, kRemoveEdit = 63, kOffEdit = 73, kOnEdit = 74;
    // The question asked before automatic exposure is switched on, and the
    // answer that switches it on.
    static constexpr unsigned kExposureQuestion = 40061;
    static constexpr int kExposureButtons = 5, kExposureYes = 10;
    // The light's switch flags (bit 0 set: off) and their kit value type.
    static constexpr unsigned kSwitchVariable = 0x70C001, kSwitchOffBit = 1, kSwitchType = 39;
    // The studio's fit to a box and a view.
    static constexpr unsigned kStudioFitAction = 0x608002;
    // The list's refresh message.
    static constexpr unsigned kRefreshMessage = 0x40022;
    // Shader arguments the orientation writes.
    static constexpr unsigned kSetArgumentAction = 0x8009;
    // What the kit answers of a light's arguments: their list, a value.
    static constexpr unsigned kArgumentList = 0x170027, kArgumentValue = 0x170002;

    ZurenderLightManager();
    ~ZurenderLightManager() override;
    ZurenderLightManager(const ZurenderLightManager &) = delete;
    ZurenderLightManager &operator=(const ZurenderLightManager &) = delete;

    // The one light manager of the process (for the tick boxes); null when
    // none lives.
    static ZurenderLightManager *GetInstance() { return s_instance; }

    // Light kinds by the kit shader index of the light's shader.
    static int IsSkyDependent(unsigned shaderIndex);
    static int IsExposureSensitive(unsigned shaderIndex);
    static int IsOriented(unsigned shaderIndex);

    // ZurenderManager.
    _LtEntity *CreateNewEntity() override { return nullptr; }
    // A light made of shader under name, added to the review.
    int CreateNewLight(const unsigned short *name, _LtShader *shader);
    void ShowEntity(_LtEntity *entity) override;
    unsigned CreateListWidget() override;
    unsigned CreateTreeWidget() override;
    void OnListEntityAdded(_LtEntity *entity) override;
    void OnListEntityRemoved(_LtEntity *entity) override;
    void OnListEntityRenamed(_LtEntity *entity) override;
    void OnListEntityRenamed(_LtEntity *entity, const char *oldName, const char *newName);
    void RefreshFromDocument() override;
    // change: the lights element's notice delta (an LcOwLightsDelta).
    void OnElementChange(const void *change) override;
    void ResetForNewDocument() override {}

    // Handler operations.
    unsigned OnAddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned OnSetEntity(_LtEntity *entity, void *context) override;
    using ZurenderManager::OnSelectEntity;
    unsigned OnSelectEntity(_LtEntity *entity, void *source) override;

    // 1 when every number of the light's arguments is finite (for a studio:
    // of every light in it). Lights come from archives and documents; one
    // with a NaN or an infinite position, target or intensity never reaches
    // the review.
    static int IsFiniteLight(_LtEntity *entity);

    // The tick box: 1 when the light is on.
    static int TickValue(_LtEntity *light);
    // Flips the light on or off in the review; changed is set to 1 when it
    // was. Answers the new on state (the old one when nothing changed).
    static int TickToggle(_LtEntity *light, int *changed);
    int ToggleLight(_LtEntity *light, int *changed);

    // Fits a studio to the viewer's scene box; nothing without a viewer or
    // with an empty box. 1 when it was fitted.
    int FitStudio(_LtEntity *studio);
    // Writes the model's north and up into an oriented light.
    void OrientLight(_LtEntity *light);

private:
    void SetCurrentLight(_LtEntity *entity);
    void SetFullLighting();
    // Adds a copy of a library light in a review edit and answers the name
    // it has in the list.
    std::string AddLibraryLight(_LtEntity *light);
    // Puts copies of lights into the list and into the review: the entries
    // made.
    std::vector<_LtEntity *> PutLights(const std::vector<_LtEntity *> &lights);
    int IsDialogOnScreen();
    // Removes the named entry of the list, when there is one.
    void RemoveEntry(const char *name);

    static ZurenderLightManager *s_instance;
};
