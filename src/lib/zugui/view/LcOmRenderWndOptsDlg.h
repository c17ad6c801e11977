#pragma once
// LcOmRenderWndOptsDlg: the modal dialog that sets how the review view
// places its render window: filling the client area (mode 0), a centred
// rectangle of a fixed width and height (mode 1), or the largest centred
// rectangle of the width-to-height ratio (mode 2).
//
// The combo box's selection index is the mode. The width and height edits,
// each with its spin control, are enabled only while the mode is not 0;
// they are always exchanged with the dialog's values, but a size is held to
// 1 to kMaxSize only while the mode is not 0, so a size typed for a filling
// window is kept as it is for a later mode. A text that is no whole number
// is refused in every mode. A refused value shows a message and keeps the
// dialog open with the edit selected.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QScrollBar;

class LcOmRenderWndOptsDlg : public QDialog
{
public:
    enum Control
    {
        eIDOK = 1,
        eIDCANCEL = 2,
        eIDC_WIDTH = 13165,
        eIDC_HEIGHT = 13166,
        eIDC_MODE = 13479,
        eIDC_WIDTH_SPIN = 13480,
        eIDC_HEIGHT_SPIN = 13481
    };
    static constexpr unsigned kTemplate = 13168;
    // The combo box's texts, for modes 0, 1 and 2.
    static constexpr unsigned kModeStrings[3] = {13343, 13341, 13342};
    // The sides a fixed or proportioned render window may have.
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 5000;

    LcOmRenderWndOptsDlg(int width, int height, int mode, QWidget *parent = nullptr);

    // Runs the dialog; 1 (OK, the values taken) or 2 (Cancel).
    int DoModal();

    // Fills the controls from the values; DoModal calls it first.
    void OnInitDialog();
    // The combo box's choice: the controls read back, the edits enabled
    // for modes 1 and 2.
    void OnSelchangeMode();
    // Ends the dialog when every value is taken.
    void OnOK();
    // save 1: the controls into the values, 0 when one is refused (after
    // its message); save 0: the values into the controls, always 1.
    int UpdateData(int save);

    int m_width;
    int m_height;
    int m_mode;

private:
    // Reads a whole number from edit; ranged: within kMinSize..kMaxSize.
    int ReadSide(QLineEdit *edit, int ranged, int *value);
    void EnableSides();

    QComboBox *m_mode_combo;
    QLineEdit *m_width_edit;
    QLineEdit *m_height_edit;
    QScrollBar *m_width_spin;
    QScrollBar *m_height_spin;
    bool m_initialised = false;
};
