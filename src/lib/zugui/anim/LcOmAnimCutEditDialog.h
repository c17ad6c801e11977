#pragma once
// LcOmAnimCutEditDialog: edits the length in seconds of a cut, a pause
// inside an animation. It works on the caller's variable through a pointer
// and writes it only when the user confirms with a length from 0 to 10000
// seconds; a length outside that range, or text that is no number, is
// refused with a message and the dialog stays open.
//
// The length is shown with one decimal and read in the user's locale.
//
// GUI thread only.

#include <QDialog>

class QLineEdit;

class LcOmAnimCutEditDialog : public QDialog
{
public:
    enum
    {
        eTEMPLATE = 13090,
        eIDC_DURATION = 13165
    };
    static constexpr double kMinDuration = 0.0;
    static constexpr double kMaxDuration = 10000.0;

    LcOmAnimCutEditDialog(double *duration, QWidget *parent = nullptr);
    ~LcOmAnimCutEditDialog() override;

    // Runs the dialog without a parent; 1 when the user confirmed (the
    // variable then holds the new length), else 0 with it unchanged.
    static int RunModal(double *duration);

    // Fills the edit from the variable; 1. Showing the dialog calls it once.
    int OnInitDialog();
    // Validates and stores the length and closes; a refused length keeps
    // the dialog open and the variable unchanged.
    void OnOK();

    QLineEdit *GetDurationEdit() const { return m_edit; }

    // The length typed in edit into *length when it is a number within
    // [low, high], and 1; otherwise a message naming the range, and 0 with
    // *length untouched. Shared with the animation dialog.
    static int ReadDuration(QLineEdit *edit, double low, double high, double *length);
    // The length as the dialogs show it: one decimal, the user's locale.
    static void ShowDuration(QLineEdit *edit, double value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Store(double length);

    double *m_duration;
    QLineEdit *m_edit = nullptr;
    int m_initialised = 0;
};
