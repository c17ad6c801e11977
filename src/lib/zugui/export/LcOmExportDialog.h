#pragma once
// LcOmExportDialog: what the image and the animation export's settings
// dialogs share: the size choice (free, the view's aspect kept, the view's
// size) with width, height and anti-aliasing, the format row with its
// options button, OK and Cancel, laid out on one grid, and the modal run
// that fills the lists first.

#include <QDialog>

#include "export/LcOmExportSizeChoice.h"

class LcOpState;
class QGridLayout;
class QPushButton;

class LcOmExportDialog : public QDialog
{
public:
    // 1 (OK) or 2 (cancel); the lists are filled first (OnInitDialog).
    int DoModal();
    // Fills the lists and shows the settings; once.
    virtual void OnInitDialog() = 0;

    void OnSizeSelect();
    void OnAASelect();
    void OnWidthDone();
    void OnHeightDone();

    const LcOmImageSizeTool &GetSizeTool() const { return m_choice.Tool(); }

protected:
    // The size controls' ids, and the settings' registry section where the
    // size selection is kept.
    LcOmExportDialog(LcOpState *state, const char *section, LcOmExportSizeChoice::Ids ids, QWidget *parent);

    // A control of the grid with its control id.
    void Add(QWidget *control, int id, int row, int column, int span = 1);
    // A row's label in the first column.
    void AddLabel(const QString &text, int row);
    // The format list (three columns) and its options button.
    void AddFormatRow(int row, int formatId, int optionsId);
    // From row: the size list, width and height, the anti-aliasing list,
    // then OK and Cancel; answers OK, the default button.
    QPushButton *AddSizeRows(int row, int okId, int cancelId);

    LcOpState *m_state;
    LcOmExportSizeChoice m_choice;
    bool m_initialised = false;

private:
    LcOmExportSizeChoice::Ids m_ids;
    QGridLayout *m_grid;
};
