#pragma once
// LcOmWin32LocaleDlg: the common part of the desktop layer's localised modal
// dialogs.
//
// A dialog is built in code from its template number and the numbers of its
// controls: every control's object name is its number, so callers and tests
// find a control by number (Control). The dialog's own object name is its
// template number. Each dialog has OK (1) and Cancel (2); OK calls OnOK,
// which accepts the dialog or keeps it open. When shown, the dialog's texts
// are replaced by the localised texts of their keys and it is centred over
// its owner, or over the screen's work area when the owner is hidden or
// minimised, and kept inside the work area.

#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

class LcOmWin32LocaleDlg : public QDialog
{
public:
    enum
    {
        eIDOK = 1,
        eIDCANCEL = 2
    };

    LcOmWin32LocaleDlg(int templateId, QWidget *owner);

    // The control of that number, or null.
    template <class T>
    T *Control(int id) const
    {
        return findChild<T *>(QString::number(id));
    }
    QPushButton *GetOKButton() const { return m_ok; }
    QPushButton *GetCancelButton() const { return m_cancel; }

    // Replaces the texts, centres the dialog and runs it modally: 1 for OK,
    // 2 for Cancel or closing, or the code a derived dialog ended with.
    int DoModal();

    // Nothing here: dialogs use the application's font, which covers every
    // script. Kept for the callers that set a dialog's font when it opens.
    static void SetDlgFont(QWidget *dialog);

protected:
    // Accepts the dialog; derived dialogs check their fields first.
    virtual void OnOK();
    // Called once before the dialog is shown, after the texts are set.
    virtual void OnInitDialog() {}

    // Remembers the key of the window title or a control's text.
    void SetTitleKey(const char *key) { m_keys.emplace_back(nullptr, key); }
    void SetTextKey(QWidget *control, const char *key) { m_keys.emplace_back(control, key); }
    // The grid that derived dialogs lay their controls out in.
    QGridLayout *GetGrid() const { return m_grid; }
    // Makes a control of that number.
    template <class T>
    T *MakeControl(int id)
    {
        T *control = new T(this);
        control->setObjectName(QString::number(id));
        return control;
    }

private:
    void ApplyTexts();
    void Centre();

    QGridLayout *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::vector<std::pair<QWidget *, const char *>> m_keys;
};
