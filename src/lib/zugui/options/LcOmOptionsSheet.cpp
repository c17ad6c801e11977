// The options sheet: OK, Apply and Cancel over options pages.

#include "options/LcOmOptionsSheet.h"

#include <QPushButton>

#include <algorithm>

#include "options/LcOmPropertyPage.h"

LcOmOptionsSheet::LcOmOptionsSheet(const char *name, QWidget *parent)
    : LcOmResizablePropertySheet(name, 1, parent)
{
    // Apply starts disabled since nothing is modified yet; UpdateApplyButton switches it later. If
    // the control is not a push button the cast gives null and the sheet goes without the
    // connection.
    if (auto *apply = qobject_cast<QPushButton *>(LcOmDlgItemResizer::FindControl(this, eIDAPPLY))) {
        apply->setEnabled(false);
        connect(apply, &QPushButton::clicked, this, [this] { OnApplyNow(); });
    }
}

LcOmOptionsSheet::~LcOmOptionsSheet()
{
    // The pages are the sheet's children; they must not call back into a
    // sheet that is going.
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmPropertyPage *page = GetOptionsPage(i))
            page->SetSheet(nullptr);
}

// A null page is ignored. With no title given the page's window title is used, so a page has to
// set it in its constructor, as the performance page does with "Performance".
void LcOmOptionsSheet::AddPage(LcOmPropertyPage *page, const QString &title)
{
    if (!page)
        return;
    page->SetSheet(this);
    LcOmResizablePropertySheet::AddPage(page, title.isEmpty() ? page->windowTitle() : title);
}

LcOmPropertyPage *LcOmOptionsSheet::GetOptionsPage(int index) const
{
    // The cast is unchecked. It holds because AddPage accepts only LcOmPropertyPage; a page put in
    // through the base class directly would break it.
    return static_cast<LcOmPropertyPage *>(GetPage(index));
}

int LcOmOptionsSheet::DoModal()
{
    // The dialog's own code cannot be returned as it is: QDialog::Rejected is 0, while Cancel is 2
    // here.
    return exec() == QDialog::Accepted ? eRESULT_OK : eRESULT_CANCEL;
}

// Stops at the first refusal without undoing earlier pages. If the second of three pages refuses,
// the first has already applied, the second is brought to the front and the third is not asked.
int LcOmOptionsSheet::ApplyPages()
{
    if (LcOmPropertyPage *active = GetActiveOptionsPage())
        if (!active->OnKillActive())
            return 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        LcOmPropertyPage *page = GetOptionsPage(i);
        if (page && page->HasWindow() && !page->OnApply()) {
            SetActivePage(i);
            return 0;
        }
    }
    return 1;
}

int LcOmOptionsSheet::OnApplyNow()
{
    const int applied = ApplyPages();
    // Refreshed after a refusal too, because pages ahead of the refusing one may have applied.
    UpdateApplyButton();
    return applied;
}

void LcOmOptionsSheet::UpdateApplyButton()
{
    bool modified = false;
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmPropertyPage *page = GetOptionsPage(i); page && page->IsModified())
            modified = true;
    if (QWidget *apply = LcOmDlgItemResizer::FindControl(this, eIDAPPLY))
        apply->setEnabled(modified);
}

void LcOmOptionsSheet::accept()
{
    if (!ApplyPages())
        return;
    QDialog::accept();
}

// Pages are told before the dialog closes. Escape comes through here as well, since QDialog turns
// it into reject.
void LcOmOptionsSheet::reject()
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmPropertyPage *page = GetOptionsPage(i); page && page->HasWindow())
            page->OnCancel();
    QDialog::reject();
}

void LcOmOptionsSheet::setVisible(bool visible)
{
    LcOmResizablePropertySheet::setVisible(visible);
    // The frame lays its buttons out for its template first; the sheet then
    // grows, the buttons following the corner.
    if (visible && !m_shown) {
        // Only the first showing resizes, so a size the user chose survives hiding and showing
        // again.
        m_shown = true;
        const QSize before = size();
        // A sheet of 400 by 300 at (100, 100) becomes 520 by 470, and the move below shifts it by
        // (60, 85) to (40, 15). A sheet already larger keeps its size and place.
        resize(std::max(width(), kOpenWidth), std::max(height(), kOpenHeight));
        // Grown about its centre, so a sheet centred on its owner stays so.
        move(pos() - QPoint(width() - before.width(), height() - before.height()) / 2);
    }
}

int LcOmOptionsSheet::OnPageChanging(int from, int)
{
    LcOmPropertyPage *page = GetOptionsPage(from);
    // A result of 0 stops the change of page; a missing page never does.
    return !page || page->OnKillActive();
}

void LcOmOptionsSheet::OnPageActivated(int index)
{
    if (LcOmPropertyPage *page = GetOptionsPage(index)) {
        // The window is made before OnSetActive, so the page has its controls by then.
        page->Create();
        page->OnSetActive();
    }
}
