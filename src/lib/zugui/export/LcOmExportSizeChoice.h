#pragma once
// LcOmExportSizeChoice: the size and anti-aliasing controls the export
// dialogs share - the size selection (free, the view's aspect kept, the
// view's size), width and height through an LcOmImageSizeTool, and the
// anti-aliasing level - over a dialog's controls found by their ids.
//
// The size selection is stored in the settings section's "Size" as soon as
// it is chosen; a typed side that the aspect or the limit changes is shown
// corrected when its edit is done.

#include "export/LcOmImageSizeTool.h"

class LcOpState;
class QWidget;

class LcOmExportSizeChoice
{
public:
    struct Ids
    {
        int sizeCombo, antiAliasCombo, widthEdit, heightEdit;
    };
    static constexpr unsigned kSizeStrings[3] = {13341, 13342, 13343};
    static constexpr unsigned kAntiAliasStrings[7] = {13283, 13277, 13278, 13279, 13280, 13281, 13282};

    // section: the settings section that keeps "Size" (empty: none).
    LcOmExportSizeChoice(QWidget *dialog, LcOpState *state, const char *section, Ids ids);

    // The sides and level the dialog opens with.
    void Start(int width, int height, int antiAlias);
    // Fills the size and level lists, selecting the stored size and the level.
    void FillLists();
    void OnSizeSelect();
    void OnAASelect();
    void OnWidthDone();
    void OnHeightDone();
    void ShowSize();

    LcOmImageSizeTool &Tool() { return m_size; }
    const LcOmImageSizeTool &Tool() const { return m_size; }
    int GetAntiAlias() const { return m_anti_alias; }

private:
    void ViewSize(int *width, int *height) const;

    QWidget *m_dialog;
    LcOpState *m_state;
    const char *m_section;
    Ids m_ids;
    LcOmImageSizeTool m_size;
    int m_anti_alias = 0;
};
