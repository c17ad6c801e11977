#pragma once
// LcOmAnimEditDialog: edits a saved animation's length in seconds, its
// smoothing and whether it loops. It works on the caller's variables through
// pointers and writes them only when the user confirms; the length must lie
// between 0.1 and 10000 seconds, and a length outside that range, or text
// that is no number, is refused with a message while the dialog stays open.
//
// The title is a string of the module followed by the animation's name
// (shown literally). The length is shown with one decimal and read in the
// user's locale; the smoothing list holds "none" (0) and "synchronised" (1),
// and any stored smoothing other than 1 selects the first entry.
//
// GUI thread only.

#include <QDialog>
#include <QString>

#include "views/LcOpAnimView.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class LcOmAnimEditDialog : public QDialog
{
public:
    enum
    {
        eTEMPLATE = 13082,
        eIDC_DURATION = 13147,
        eIDC_LOOP = 13191,
        eIDC_SMOOTHING = 13193
    };
    // The title, then the name; the two smoothing entries.
    static constexpr unsigned kTitleString = 13129;
    static constexpr unsigned kSmoothingNoneString = 13284;
    static constexpr unsigned kSmoothingSyncString = 13285;
    static constexpr double kMinDuration = 0.1;
    static constexpr double kMaxDuration = 10000.0;

    LcOmAnimEditDialog(const QString &name, double *duration, LcOpAnimView::Smoothing *smoothing, int *loop,
                       QWidget *parent = nullptr);
    ~LcOmAnimEditDialog() override;

    // Runs the dialog without a parent; 1 when the user confirmed (the three
    // variables then hold the new values), else 0.
    static int RunModal(const QString &name, double *duration, LcOpAnimView::Smoothing *smoothing, int *loop);

    // Fills the controls from the variables; 1. Showing the dialog calls it
    // once.
    int OnInitDialog();
    // The smoothing from the list, then the length and the loop flag once
    // the length is valid, and the dialog closes; a refused length keeps it
    // open with the length and the loop flag unchanged.
    void OnOK();

    QLineEdit *GetDurationEdit() const { return m_edit; }
    QCheckBox *GetLoopBox() const { return m_loop_box; }
    QComboBox *GetSmoothingList() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    double *m_duration;
    LcOpAnimView::Smoothing *m_smoothing;
    int *m_loop;
    QString m_name;
    QLineEdit *m_edit = nullptr;
    QCheckBox *m_loop_box = nullptr;
    QComboBox *m_list = nullptr;
    int m_initialised = 0;
};
