#pragma once
// LcOmUtils: dialog helpers of the desktop layer: finding a dialog's control
// by its id, binding a radio button to one value of an enumeration, and the
// folder pickers (non-native file dialogs in folder mode).
//
// A dialog's controls carry their id in the "controlId" property, set when
// the dialog is built from its template.

#include <QString>

class QWidget;

class LcOmUtils
{
public:
    static constexpr const char *kControlIdProperty = "controlId";

    // Sets the control's id.
    static void SetDlgCtrlID(QWidget *control, int controlId);
    // The control of the dialog (searched through all its descendants) with
    // that id; null when there is none.
    static QWidget *GetDlgItem(const QWidget *dialog, int controlId);

    // One radio button bound to one value: saving with the button checked
    // sets *value to enumValue (unchecked leaves it); loading checks the
    // button exactly when *value is enumValue. 0 when the control is not a
    // button.
    static int DDX_RadioEnum(QWidget *dialog, bool saveAndValidate, int controlId, int *value, int enumValue);

    // The folder picker; true and folder set on a choice, false on cancel.
    static bool BrowseForFolder(QWidget *owner, const char *title, unsigned flags, QString *folder);
    // Starts at initial when given (else root, else the home folder); on
    // cancel folder is emptied.
    static bool BrowseForFolderEx(QWidget *owner, const char *title, const char *root, const char *initial,
                                  QString *folder);

private:
    LcOmUtils() = delete;
};
