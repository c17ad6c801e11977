#pragma once
// ZurenderRenderManager: the manager of the render page. Its list holds the
// review's render style (at most one: a style put in replaces the one
// there), its tree the render-style library; the page's check box switches
// the renders' automatic exposure. Both live in the render style element,
// and every change of either is one kernel edit (one undo step) under the
// element's lock.
#include "panels/ZurenderManager.h"

class QCheckBox;
class ZurenderRenderPage;

class ZurenderRenderManager : public ZurenderManager
{
public:
    // Kit entity type of render styles.
    static constexpr unsigned kRenderStyleType = 17;
    // The kernel edits' titles (module texts): exposure switched, style
    // set, style cleared.
    static constexpr int kExposureEdit = 60, kSetStyleEdit = 64, kClearStyleEdit = 65;

    ZurenderRenderManager();
    ~ZurenderRenderManager() override = default;

    void SetPage(ZurenderRenderPage *page) { m_page = page; }
    ZurenderRenderPage *GetPage() const { return m_page; }
    // The exposure box (not owned; may be null).
    void SetExposureBox(QCheckBox *box) { m_box = box; }
    void SetExposureCheck(int on);

    // The list's style, or null.
    _LtEntity *FindCurrentStyle() const;
    // The box was clicked: its state into the element.
    void OnExposureToggled();

    _LtEntity *CreateNewEntity() override { return nullptr; }
    // Makes entity (a copy of it) the list's only style; null empties it.
    void ShowEntity(_LtEntity *entity) override;
    void OnListEntityAdded(_LtEntity *entity) override;
    void OnListEntityRemoved(_LtEntity *entity) override;
    void RefreshFromDocument() override;
    void OnElementChange(const void *) override {}
    void ResetForNewDocument() override {}
    // An activated style is edited: the review's in place, a library style
    // after it became the review's; archives and folders open nothing.
    unsigned OnSetEntity(_LtEntity *entity, void *context) override;
    // A style dropped on the list replaces the one there (2 for anything
    // else); other parents go to the base.
    unsigned OnAddEntity(_LtEntity *parent, _LtEntity *entity) override;

private:
    // Sets the element's style (a copy of entity, or none) and the box
    // from its flag, inside an open edit.
    void SetInDocument(_LtEntity *entity);
    int m_showing = 0;
    QCheckBox *m_box = nullptr;
    ZurenderRenderPage *m_page = nullptr;
};
