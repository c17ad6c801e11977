#pragma once
// LcWidgetMaterialEditorPages (widget type 95): a property sheet with one
// page per material shader class (colour, reflectance, transparency,
// displacement) and one for the texture space, each holding a shader
// editor of that class. The widget makes the pages and their editors and
// keeps their handles; the windows belong to the sheet.
//
// A page taken out with RemovePage is destroyed with its editor at once,
// and the widget forgets both, so no reference outlives them.
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LfEditorPageParts.h"

class LcWidgetPropertyPage;
class LcWidgetShaderEditor;

class LcWidgetMaterialEditorPages : public LcWidgetPropertySheet
{
public:
    static constexpr unsigned short kType = 95;
    // The page slots in their order.
    enum Slot
    {
        eCOLOUR,
        eREFLECTANCE,
        eTRANSPARENCY,
        eDISPLACEMENT,
        eTEXTURE_SPACE,
        eCOUNT
    };

    LcWidgetMaterialEditorPages();
    ~LcWidgetMaterialEditorPages() override;

    LcWidgetShaderEditor *GetColourEditor() const { return m_editors[eCOLOUR]; }
    LcWidgetShaderEditor *GetReflectanceEditor() const { return m_editors[eREFLECTANCE]; }
    LcWidgetShaderEditor *GetTransparencyEditor() const { return m_editors[eTRANSPARENCY]; }
    LcWidgetShaderEditor *GetDisplacementEditor() const { return m_editors[eDISPLACEMENT]; }
    LcWidgetShaderEditor *GetTextureSpaceEditor() const { return m_editors[eTEXTURE_SPACE]; }
    LcWidgetPropertyPage *GetPage(Slot slot) const { return m_pages[slot]; }
    void SetColPage(LcWidgetPropertyPage *page) { m_pages[eCOLOUR] = page; }
    void SetReflPage(LcWidgetPropertyPage *page) { m_pages[eREFLECTANCE] = page; }
    void SetTranPage(LcWidgetPropertyPage *page) { m_pages[eTRANSPARENCY] = page; }
    void SetDispPage(LcWidgetPropertyPage *page) { m_pages[eDISPLACEMENT] = page; }
    void SetTexspPage(LcWidgetPropertyPage *page) { m_pages[eTEXTURE_SPACE] = page; }

    // Adds the page of a shader class (0x50001 to 0x50005) with its editor
    // at the level: a status; 2 for another class.
    unsigned AddEditorNewPage(unsigned shaderClass, unsigned level);
    // Takes the page of a shader class out and destroys it with its
    // editor: 0; 2 for another class or a page not made.
    unsigned RemovePage(unsigned shaderClass);
    // SetShaderArgLevel on each editor in page order: the union of their
    // statuses.
    unsigned SetShaderArgLevel(unsigned level);
    int GetLastActivePage() const { return m_lastActive; }
    void LastPageSetActiveAfterDestroy(int page) override { m_lastActive = page; }
    void Reset() override;

    // The slot of a shader class, or -1.
    static int SlotOf(unsigned shaderClass);
    // The create routine of widget type 95.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    unsigned MakeSlot(int slot);

    LcWidgetPropertyPage *m_pages[eCOUNT] = {};
    LcWidgetShaderEditor *m_editors[eCOUNT] = {};
    int m_lastActive = 0;
    LtOwnedHandles m_owned;
};
