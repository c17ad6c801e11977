#pragma once
// LcOmAttributeSheet: the tabs of the attribute bar, one page per category
// of the selected node: the node's own category first, the others ordered
// by the bytes of their UTF-8 names (so "Zeta" comes before "alpha"). A
// category that is a text (optionally with a name) gets a text page, every
// other one a list page. A node whose categories carry the names of the
// pages shown keeps the pages and only refills them; any other node
// rebuilds them. At most kMaxCategories categories are shown.
//
// The sheet remembers the category the user last chose, by name, across
// nodes and sessions ("Properties", "Last Tab"): a node without it shows its
// first tab and leaves the name for the next node. The pages the sheet
// builds itself never overwrite it.
//
// Editable pages are the node's user-defined categories; UpdateElementData
// writes them back to the model, with the bar's notifications off so that
// the sheet is not rebuilt for its own change.

#include <QString>
#include <vector>

#include "dialog/LcOmResizablePropertySheet.h"
#include "property/LcOpPropertyNode.h"

class LcOaPathLink;
class LcOmAttributeDialog;
class LcOmAttributePage;
class LcOmDesktopResourceModule;
class LcOpState;

class LcOmAttributeSheet : public LcOmResizablePropertySheet
{
public:
    static constexpr int kMaxCategories = 50;
    static constexpr unsigned kStringTitle = 234;
    // The sheet header's has-help flag.
    static constexpr unsigned kHasHelp = 0x200;
    static constexpr const char *kPlaceholderName = "DUMMY";

    LcOmAttributeSheet(LcOpState *state, LcOmAttributeDialog *bar, QWidget *parent = nullptr);
    ~LcOmAttributeSheet() override;

    void Start();
    int OnInitDialog() override;
    void Update(const LcOaPathLink *path);
    void Clear();
    LcOmAttributePage *FindPage(const QString &name) const;
    void ReselectPage();
    void UnitsChanged();
    void UpdateElementData(LcOmAttributePage *except);
    void SetLastUserSelectedPage(const QString &name);
    const QString &GetLastUserSelectedPage() const { return m_last_page_name; }

    LcOpState *GetState() const { return m_state; }
    // The host's module whose menus and bitmaps the pages use (may be null:
    // the pages then use the shipped ones).
    void SetResourceModule(const LcOmDesktopResourceModule *module) { m_module = module; }
    const LcOmDesktopResourceModule *GetResourceModule() const { return m_module; }
    LcOmAttributeDialog *GetBar() const { return m_bar; }
    unsigned GetHeaderFlags() const { return m_header_flags; }
    LcOmAttributePage *GetAttributePage(int index) const;
    LcOmAttributePage *GetActiveAttributePage() const { return GetAttributePage(GetActiveIndex()); }
    // The page's index in tab order, -1 when it is not in the sheet.
    int GetPageIndex(const LcOmAttributePage *page) const;
    // Orders category names as the sheet orders its tabs: by their UTF-8
    // bytes, compared as unsigned values.
    static bool NameBefore(const QString &a, const QString &b);

protected:
    void OnPageActivated(int index) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Lays the tab control over the whole sheet and the pages inside it.
    void LayOut();
    // Destroys a page taken out of the sheet, later when a command of its
    // own is still running.
    static void Destroy(LcOmAttributePage *page);

    QString m_last_page_name;
    LcOpPropertyNode m_node;
    LcOmAttributeDialog *m_bar;
    LcOpState *m_state;
    const LcOmDesktopResourceModule *m_module = nullptr;
    unsigned m_header_flags = 0;
    LcOmAttributePage *m_active_page = nullptr;
    // Raised while the sheet itself adds, removes or activates pages.
    int m_building = 0;
    int m_settings_read = 0;
};
