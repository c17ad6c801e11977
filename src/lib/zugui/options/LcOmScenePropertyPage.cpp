// The base of the scene property sheet's pages.

#include "options/LcOmScenePropertyPage.h"

#include <QSignalBlocker>
#include <QSlider>

#include "options/LcOmDataExchange.h"
#include "options/LcOmScenePropertySheet.h"

// Gives the pages of a scene property sheet guarded access to the scene data the sheet holds, and
// passes their edits on to it. A page reports a change through SetPageModified, which records the
// parts in the sheet and, for live controls, applies them in the same call. OK and Cancel do the
// base page's work first and then act on the whole sheet. Until a sheet is attached the accessors
// answer null and nothing is forwarded, so a derived page has to test the pointers it gets.
const LcOmPageClass LcOmScenePropertyPage::kClass("LcOmScenePropertyPage", &LcOmPropertyPage::kClass,
                                                  nullptr);

LcOmScenePropertyPage::LcOmScenePropertyPage(int templateId, unsigned parts)
    : LcOmPropertyPage(templateId), m_parts(parts)
{}

LcOpSceneProps *LcOmScenePropertyPage::GetProps() const
{
    return m_sheet ? m_sheet->GetProps() : nullptr;
}

LcOaPartition *LcOmScenePropertyPage::GetPartition() const
{
    return m_sheet ? m_sheet->GetPartition() : nullptr;
}

const LcOpSceneProps *LcOmScenePropertyPage::GetDefaultProps() const
{
    return m_sheet ? m_sheet->GetDefaultProps() : nullptr;
}

LcOpState *LcOmScenePropertyPage::GetState() const
{
    return m_sheet ? m_sheet->GetState() : nullptr;
}

void LcOmScenePropertyPage::SetPageModified(unsigned parts, int applyNow)
{
    SetModified(applyNow ? 0 : 1);
    // Set even when the change is applied at once: OnApplySheet turns m_modified into m_applied,
    // and the sheet's OnCancel calls RestoreState only on pages with one of the two set.
    m_modified = 1;
    if (!m_sheet)
        return;
    m_sheet->SetSheetModified(parts);
    if (applyNow)
        m_sheet->OnApplySheet();
}

void LcOmScenePropertyPage::OnOK()
{
    LcOmPropertyPage::OnOK();
    if (m_sheet)
        m_sheet->OnApplySheet();
}

void LcOmScenePropertyPage::OnCancel()
{
    LcOmPropertyPage::OnCancel();
    if (m_sheet)
        m_sheet->OnCancelSheet();
}

void LcOmScenePropertyPage::ScrollInteractive(int code)
{
    if (!m_sheet)
        return;
    if (code == eSB_THUMBTRACK)
        m_sheet->StartInteractive();
    else if (code == eSB_THUMBPOSITION)
        m_sheet->EndInteractive();
}

void LcOmScenePropertyPage::ExchangeSlider(LcOmDataExchange *exchange, int id, double *value)
{
    auto *slider = qobject_cast<QSlider *>(exchange->GetControl(id));
    if (!slider || exchange->HasFailed())
        return;
    // The cast truncates, so 0.4567 shows as 456. A slider still at 456 leaves 0.4567 alone, while
    // one moved to 457 stores 0.457.
    const int shown = int(*value * kSliderRange);
    if (exchange->IsSaving()) {
        if (slider->value() != shown)
            *value = slider->value() * (1.0 / kSliderRange);
        return;
    }
    // Showing a value is no move of the user's.
    const QSignalBlocker block(slider);
    slider->setValue(shown);
}

QWidget *LcOmScenePropertyPage::MakeSlider(int id)
{
    auto *slider = LcOmWithId(new QSlider(Qt::Horizontal, this), id);
    slider->setRange(0, kSliderRange);
    slider->setPageStep(100);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}
