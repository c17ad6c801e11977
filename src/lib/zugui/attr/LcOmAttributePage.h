#pragma once
// LcOmAttributePage: one tab of the attribute sheet, showing one category of
// the selected node. The category's user name is the tab text and the key
// the sheet finds the page by; a page of a category that a property plug-in
// lets users edit is marked editable. Derived pages take the category's
// properties (AddProperties) and forget them (ClearProperties); changes come
// in batches (BeginChange, EndChange) so a page refills its controls once.
//
// A page may be busy: while it runs a command of its own that writes to the
// model, the sheet may be rebuilt from the change that command caused, and
// the page is then destroyed only once the command has returned.

#include <QString>

#include "dialog/LcOmResizablePropertyPage.h"

class LcOaPropertyVector;
class LcOmAttributeSheet;

class LcOmAttributePage : public LcOmResizablePropertyPage
{
public:
    LcOmAttributePage(unsigned templateId, LcOmAttributeSheet *sheet, const char *classUserName);
    LcOmAttributePage(unsigned templateId, LcOmAttributeSheet *sheet, const QString &classUserName);
    ~LcOmAttributePage() override;

    virtual void AddProperties(const LcOaPropertyVector &properties) = 0;
    virtual void ClearProperties() = 0;
    virtual void BeginChange() {}
    virtual void EndChange() {}
    virtual void UnitsChanged() {}

    // The platform initialisation of the page's controls, run once before
    // the page is first shown; answers 1.
    virtual int OnInitDialog();
    // The page came to the front: the sheet remembers its category.
    virtual int OnSetActive();
    // The page leaves the front.
    virtual int OnKillActive() { return 1; }

    const QString &GetClassUserName() const { return m_class_user_name; }
    LcOmAttributeSheet *GetSheet() const { return m_sheet; }
    void SetEditable(int editable) { m_editable = editable; }
    int GetEditable() const { return m_editable; }
    // Renames the page and, when it is in its sheet, its tab.
    void UpdateClassUserName(const QString &name);

    // Whether OnInitDialog has run (the page's "window" exists).
    int IsCreated() const { return m_created; }
    // Runs OnInitDialog once.
    void EnsureCreated();

    // Busy while a command of the page runs (nests).
    int IsBusy() const { return m_busy; }
    class BusyScope
    {
    public:
        explicit BusyScope(LcOmAttributePage *page) : m_page(page) { ++m_page->m_busy; }
        ~BusyScope() { --m_page->m_busy; }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        LcOmAttributePage *m_page;
    };

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_class_user_name;
    int m_editable = 0;
    LcOmAttributeSheet *m_sheet;
    int m_created = 0;
    int m_busy = 0;
};
