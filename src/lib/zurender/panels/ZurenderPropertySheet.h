#pragma once
// ZurenderPropertySheet: the property sheet inside the module's dock bar.
// Besides its six pages it is the hub the pages, menus and drop zones
// share: it creates the module's kit session and session view, owns the
// state facade through which the rest of the module finds the session,
// the state and the sheet, installs the module's kit callback handler,
// keeps the material page's list showing exactly the document's
// materials, selects in it the material of the selected items, and keeps
// the module's plain background and the viewer's background colour alike.
//
// Re-entrancy: the sheet's own list edits raise kit notifications and its
// background edits raise state notifications on the same thread; a busy
// mark and a background guard keep them from coming back as edits.
#include "panel/ZurenderSheet.h"

#include "dialog/LcOmResizablePropertySheet.h"
#include "watcher/LcOpStateWatcher.h"

#include <memory>
#include <string>

class LcOpState;
class ZurenderDialog;
class ZurenderDialogNotifyTargets;
class ZurenderListCtrl;
class ZurenderManager;
class ZurenderNotify;
class ZurenderRuntime;
class ZurenderSession;
class ZurenderSessionView;
struct LtOGLDrvHostWindow;
struct ZurenderStateFacade;
struct _LtEntity;

class ZurenderPropertySheet : public LcOmResizablePropertySheet, public LcOpStateWatcher, public ZurenderSheet
{
public:
    // The state's notification bits the sheet acts on.
    static constexpr unsigned kWatchMask = 0x40064002;
    static constexpr unsigned kBackgroundBit = 2, kToolBit = 0x4000, kSceneBit = 0x20000,
                              kSelectionBit = 0x40000;
    // The kit session's material directory.
    static constexpr unsigned kMaterialDirectoryVariable = 0xC08403;
    // The name of the background the sheet makes from the viewer's colour.
    static constexpr const char *kBackgroundNameKey = "lcow_tarnwick_background_name";

    // dialog and targets are the dock bar's (the notify object reports to
    // them; either may be null).
    ZurenderPropertySheet(LcOpState *state, ZurenderRuntime *runtime, ZurenderDialog *dialog,
                          ZurenderDialogNotifyTargets *targets, QWidget *parent = nullptr);
    ~ZurenderPropertySheet() override;
    ZurenderPropertySheet(const ZurenderPropertySheet &) = delete;
    ZurenderPropertySheet &operator=(const ZurenderPropertySheet &) = delete;

    // The session view on the viewer's drawing surface: 0, or 2 when the
    // state has no viewer or no surface was given.
    int CreateSessionView(LtOGLDrvHostWindow *window);
    ZurenderSessionView *GetSessionView() const { return m_session_view.get(); }
    ZurenderSession *GetSession() const { return m_session.get(); }
    ZurenderStateFacade *GetFacade() const { return m_facade.get(); }
    ZurenderNotify *GetNotify() override { return m_notify.get(); }

    // Manager hand-over by the dock bar. The material manager's list
    // shows the kit session's material directory; the others get a
    // directory of their own.
    void SetMaterialManager(ZurenderManager *manager);
    void SetLightManager(ZurenderManager *manager);
    void SetSceneryManager(ZurenderManager *manager);
    void SetRenderManager(ZurenderManager *manager);
    ZurenderListCtrl *GetMaterialList() const;
    ZurenderManager *GetMaterialManager() const { return m_material_manager; }
    ZurenderManager *GetLightManager() const { return m_light_manager; }
    ZurenderManager *GetSceneryManager() const { return m_scenery_manager; }
    ZurenderManager *GetRenderManager() const { return m_render_manager; }

    // Watcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    // A change of the lights goes to the light manager as it is.
    void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta, unsigned parts,
                     Access access) override;

    // Makes the material list show exactly the document's materials;
    // reset: the document's entries are made again.
    void RefreshMaterialList(int reset);
    // Removes the list's entries that are materials of the document.
    void RemoveDocumentMaterialsFromList();
    // The selection's material selected in the list, when every selected
    // item carries the same one; else the list's selection cleared.
    void SelectMaterialOfSelection();
    // The name selected last by the selection (empty when it was cleared).
    const std::string &GetSelectionMaterial() const { return m_selection_material; }
    // The viewer's background colour into the module's background, and
    // the module's plain background into the viewer's.
    void SyncBackgroundFromViewer();
    void SyncViewerBackground();
    // The viewer's navigation draws with materials.
    void SetFullRenderStyle();

    // ZurenderSheet.
    void GetSelectedMaterial(LcUWideStringBuffer *out) override;
    void SetNavigatorRenderStyle(int style) override;

private:
    void BindList(ZurenderManager *manager, const char *directoryName);

    LcOpState *m_state;
    // The module's runtime the sheet was made for (the pages' editors take
    // it up).
    [[maybe_unused]] ZurenderRuntime *m_runtime;
    std::unique_ptr<ZurenderStateFacade> m_facade;
    std::unique_ptr<ZurenderSession> m_session;
    std::unique_ptr<ZurenderSessionView> m_session_view;
    std::unique_ptr<ZurenderNotify> m_notify;
    ZurenderManager *m_material_manager = nullptr;
    ZurenderManager *m_light_manager = nullptr;
    ZurenderManager *m_scenery_manager = nullptr;
    ZurenderManager *m_render_manager = nullptr;
    int m_busy = 0;
    int m_background_guard = 0;
    std::string m_selection_material;
};
