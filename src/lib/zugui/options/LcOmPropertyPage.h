#pragma once
// LcOmPropertyPage: a page of an options sheet. The page's controls are made
// when its window is first needed (Create: CreateControls, then
// OnInitDialog, whose default shows the working values through
// DoDataExchange), so values handed to a page before that show once it
// opens. Leaving the page or confirming the sheet runs the exchange towards
// the working values (OnKillActive); a failed check keeps the page.
//
// Every page class has a class record (LcOmPageClass) with its name and its
// base's; options pages can be made by name (LcOmPageClass::CreateObject),
// scene pages answer class queries only.

#include <vector>

#include "dialog/LcOmResizablePropertyPage.h"

class LcOmDataExchange;
class LcOmOptionsSheet;
class LcOmPropertyPage;

class LcOmPageClass
{
public:
    using Factory = LcOmPropertyPage *(*)();

    // Registers the class; factory null for a class that cannot be made by
    // name.
    LcOmPageClass(const char *name, const LcOmPageClass *base, Factory factory);
    LcOmPageClass(const LcOmPageClass &) = delete;
    LcOmPageClass &operator=(const LcOmPageClass &) = delete;

    const char *GetName() const { return m_name; }
    const LcOmPageClass *GetBase() const { return m_base; }
    int IsDerivedFrom(const LcOmPageClass *other) const;

    // The registered class of that name, null for none.
    static const LcOmPageClass *Find(const char *name);
    // A new page of the class named; null for an unknown name or a class
    // that cannot be made by name. The caller owns it.
    static LcOmPropertyPage *CreateObject(const char *name);

private:
    const char *m_name;
    const LcOmPageClass *m_base;
    Factory m_factory;
};

class LcOmPropertyPage : public LcOmResizablePropertyPage
{
public:
    static const LcOmPageClass kClass;

    explicit LcOmPropertyPage(int templateId);
    ~LcOmPropertyPage() override;

    virtual const LcOmPageClass *GetRuntimeClass() const { return &kClass; }
    int IsKindOf(const LcOmPageClass *cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    // Makes the controls and runs OnInitDialog, once; 1 when the window
    // exists afterwards.
    int Create();
    int HasWindow() const { return m_created; }

    // The exchange in one direction (save non-zero: controls to working
    // values, with the checks); 1 on success, and 1 without a window.
    int UpdateData(int save);

    virtual int OnSetActive() { return 1; }
    // Leaving the page: the exchange towards the working values.
    virtual int OnKillActive() { return UpdateData(1); }
    // The sheet is confirmed (OK or Apply); the modified mark is cleared.
    virtual void OnOK();
    virtual void OnCancel() {}
    virtual int OnApply();

    // The page's modified mark, which enables the sheet's Apply.
    void SetModified(int modified = 1);
    int IsModified() const { return m_modified; }

    void SetSheet(LcOmOptionsSheet *sheet) { m_options_sheet = sheet; }
    LcOmOptionsSheet *GetOptionsSheet() const { return m_options_sheet; }

    // The control of an id on this page; null when there is none.
    QWidget *GetDlgItem(int id) const;
    // Enables or disables the control of an id.
    void EnableItem(int id, bool enable);

protected:
    // Builds the page's controls (each carrying its id). A label's "&"
    // marks its mnemonic for the control beside it in the page's grid.
    virtual void CreateControls() {}
    virtual int OnInitDialog();
    virtual void DoDataExchange(LcOmDataExchange *) {}
    void showEvent(QShowEvent *event) override;

private:
    int m_created = 0;
    int m_modified = 0;
    LcOmOptionsSheet *m_options_sheet = nullptr;
};

class QLineEdit;
class QSpinBox;

// Gives a control its id (as property and object name), for the pages'
// CreateControls; LcOmWithId answers the control.
void LcOmSetControlId(QWidget *control, int id);
// Makes spin step the whole number in edit and follow what is typed there,
// as a spin that is the edit's buddy does.
void LcOmPairSpin(QLineEdit *edit, QSpinBox *spin);
template <class T>
T *LcOmWithId(T *control, int id)
{
    LcOmSetControlId(control, id);
    return control;
}
