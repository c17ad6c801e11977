#pragma once
// LcOmOptionsSheet: the resizable sheet that hosts options pages over OK,
// Cancel and Apply. Leaving a page runs its OnKillActive, and a page whose
// check fails stays in front. OK and Apply first leave the page in front
// the same way, then confirm every page whose window exists (OnApply);
// OK then closes. Cancel tells every page whose window exists (OnCancel)
// and closes. Apply is enabled while a page is marked modified.
//
// Pages are made when they first come to the front, so a page never shown
// keeps the working values it was given.

#include "dialog/LcOmResizablePropertySheet.h"

class LcOmPropertyPage;

class LcOmOptionsSheet : public LcOmResizablePropertySheet
{
public:
    // The answers of DoModal.
    enum
    {
        eRESULT_OK = 1,
        eRESULT_CANCEL = 2
    };

    explicit LcOmOptionsSheet(const char *name, QWidget *parent = nullptr);
    ~LcOmOptionsSheet() override;

    void AddPage(LcOmPropertyPage *page, const QString &title = QString());
    LcOmPropertyPage *GetOptionsPage(int index) const;
    LcOmPropertyPage *GetActiveOptionsPage() const { return GetOptionsPage(GetActiveIndex()); }

    // Runs the sheet; eRESULT_OK or eRESULT_CANCEL.
    int DoModal();
    // Apply: 1 when every page confirmed, 0 when the page in front stays.
    int OnApplyNow();
    void UpdateApplyButton();

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

    // The size the sheet opens with (it may be made smaller down to the
    // frame's template): room for the tallest page.
    static constexpr int kOpenWidth = 520;
    static constexpr int kOpenHeight = 470;

protected:
    int OnPageChanging(int from, int to) override;
    void OnPageActivated(int index) override;
    // Confirms every page whose window exists; 0 when the page in front
    // refuses to be left.
    int ApplyPages();

private:
    bool m_shown = false;
};
