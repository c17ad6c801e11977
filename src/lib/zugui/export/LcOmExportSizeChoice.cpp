// LcOmExportSizeChoice: the export dialogs' size and anti-aliasing controls.
#include "export/LcOmExportSizeChoice.h"

#include <QComboBox>
#include <QLineEdit>

#include "export/LcOmExportDialogControls.h"
#include "registry/LcUSysRegistry.h"
#include "state/LcOpState.h"
#include "viewer/LcOaViewer.h"

using namespace exportdialog;

namespace
{

// Used for both the read in FillLists and the write in OnSizeSelect; the two must stay the same
// for the selection to be found again.
constexpr LcUSysRegistry::Mode kMode = 11;

} // namespace

// A null section becomes an empty one, and then the size selection is neither read nor stored. The
// controls need not exist yet.
LcOmExportSizeChoice::LcOmExportSizeChoice(QWidget *dialog, LcOpState *state, const char *section, Ids ids)
    : m_dialog(dialog), m_state(state), m_section(section ? section : ""), m_ids(ids)
{}

// The tool takes pointers because it may correct the values; here the corrections land in the
// local copies and the tool's own sides count from then on. Nothing is shown yet.
void LcOmExportSizeChoice::Start(int width, int height, int antiAlias)
{
    m_size.SetWidth(&width);
    m_size.SetHeight(&height);
    m_anti_alias = antiAlias;
}

// Call after Start, whose anti-aliasing value becomes the list's index. Setting an index from code
// does not emit activated, so the restored selection takes effect only when OnSizeSelect is
// called.
void LcOmExportSizeChoice::FillLists()
{
    const int selection = *m_section ? LcUSysRegistry::GetInt32(m_section, "Size", 0, kMode) : 0;
    auto *size = ControlOf<QComboBox>(m_dialog, m_ids.sizeCombo);
    size->clear();
    for (unsigned id : kSizeStrings)
        size->addItem(Text(id));
    // A stored number outside the three entries, such as 7, falls back to the first.
    size->setCurrentIndex(selection >= 0 && selection < 3 ? selection : 0);
    auto *antiAlias = ControlOf<QComboBox>(m_dialog, m_ids.antiAliasCombo);
    antiAlias->clear();
    for (unsigned id : kAntiAliasStrings)
        antiAlias->addItem(Text(id));
    antiAlias->setCurrentIndex(m_anti_alias);
}

// Answers 0 × 0 without a state or a viewer, which OnSizeSelect treats as having no view size.
void LcOmExportSizeChoice::ViewSize(int *width, int *height) const
{
    *width = 0;
    *height = 0;
    if (const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr)
        viewer->GetWindowSize(width, height);
}

void LcOmExportSizeChoice::OnSizeSelect()
{
    const int selection = ControlOf<QComboBox>(m_dialog, m_ids.sizeCombo)->currentIndex();
    // Stored before the view is looked at, so the choice is remembered even when there is no view
    // to apply it to.
    if (*m_section)
        LcUSysRegistry::SetInt32(m_section, "Size", selection, kMode);
    int viewWidth = 0, viewHeight = 0;
    ViewSize(&viewWidth, &viewHeight);
    bool editable = true;
    // 1 keeps the view's aspect and 2 takes the view's size; 0, or either of these without a view
    // size, leaves both sides free.
    if (selection == 1 && viewWidth > 0 && viewHeight > 0)
        m_size.SetAspectRatio(viewWidth, viewHeight);
    else if (selection == 2 && viewWidth > 0 && viewHeight > 0) {
        // The aspect is released before the sides are set, so that the view's width and height are
        // each taken as they are. The edits are then locked, since typing would depart from the
        // view's size.
        m_size.SetAspectRatio(0.0);
        m_size.Invalidate();
        m_size.SetWidth(&viewWidth);
        m_size.SetHeight(&viewHeight);
        editable = false;
    } else
        m_size.SetAspectRatio(0.0);
    ShowSize();
    ControlOf<QLineEdit>(m_dialog, m_ids.widthEdit)->setEnabled(editable);
    ControlOf<QLineEdit>(m_dialog, m_ids.heightEdit)->setEnabled(editable);
}

void LcOmExportSizeChoice::OnAASelect()
{
    const int index = ControlOf<QComboBox>(m_dialog, m_ids.antiAliasCombo)->currentIndex();
    // An empty selection is -1 and counts as the first entry.
    m_anti_alias = index >= 0 ? index : 0;
}

// The size tool corrects what was typed (below 1: 1) and says when it did.
void LcOmExportSizeChoice::OnWidthDone()
{
    // Text that is no whole number reads as 0, so "abc" is corrected to 1 and shown. When the tool
    // reports nothing, the edits are left alone.
    int width = EditValue(m_dialog, m_ids.widthEdit);
    if (m_size.SetWidth(&width))
        ShowSize();
}

void LcOmExportSizeChoice::OnHeightDone()
{
    int height = EditValue(m_dialog, m_ids.heightEdit);
    if (m_size.SetHeight(&height))
        ShowSize();
}

// Rewrites both edits, as a change of one side can alter the other when an aspect is kept. Setting
// the text moves no focus, so the focus-out handlers are not called again from here.
void LcOmExportSizeChoice::ShowSize()
{
    SetEditValue(m_dialog, m_ids.widthEdit, m_size.GetWidth());
    SetEditValue(m_dialog, m_ids.heightEdit, m_size.GetHeight());
}
