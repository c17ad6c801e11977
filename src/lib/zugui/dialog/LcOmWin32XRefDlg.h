#pragma once
// LcOmWin32XRefDlg: resolving an external reference that could not be found
// (template 302): the user types or browses for its new location, or
// ignores it, or ignores every missing reference of the load.
//
// OK is enabled only while the location names a file or address that can be
// opened. Browsing offers the format of the first file plug-in that matches
// the reference's name, or the reference's own extension, then every file.

#include <QLabel>
#include <QLineEdit>

#include <utility>
#include <vector>

#include "dialog/LcOmWin32LocaleDlg.h"

class LcOmWin32XRefDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 302,
        eIDC_HELP = 1000,
        eIDC_IGNORE = 1100,
        eIDC_IGNORE_ALL = 1101,
        eIDC_LOCATION = 1102,
        eIDC_STATIC = 1104,
        eIDC_BROWSE = 1105
    };
    // How the dialog ended (LcOpPlugin::XrefStatus values).
    enum Result
    {
        eRESOLVED = 0,
        eCANCELLED = 1,
        eIGNORE = 2,
        eIGNORE_ALL = 3
    };
    // Longest initial name handed to the open-file dialog.
    static constexpr int kMaxInitialName = 260;

    LcOmWin32XRefDlg(const unsigned short *reference, QWidget *owner);

    // Runs the dialog; the result, and the location after OK.
    Result Run(QString *location);

    // The open-file dialog's filters for a reference, as (description,
    // filter) pairs, filters in the plug-ins' form ("*.obj;*.objx").
    static std::vector<std::pair<QString, QString>> BrowseFilters(const QString &reference);
    // The same as Qt name filters ("description (*.obj *.objx)"); "*.*"
    // offers every file.
    static QStringList QtNameFilters(const std::vector<std::pair<QString, QString>> &filters);

protected:
    void OnOK() override;

private:
    void UpdateOK();
    void OnBrowse();

    QLineEdit *m_location;
    QString m_reference;
};
