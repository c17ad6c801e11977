#pragma once
// LcOmEnableListDialog: the resizable dialog (template 13134) that switches
// the items of a settings enable list on and off in a check list. Items the
// list's interface does not let users edit are shown but cannot be
// changed. OK writes each item whose switch changed at once; Cancel writes
// nothing.

#include <QString>

#include "dialog/LcOmResizableDialog.h"

class LcOpRegistryEnableList;
class QListWidget;

class LcOmEnableListDialog : public LcOmResizableDialog
{
public:
    enum
    {
        eTEMPLATE = 13134,
        eIDC_LIST = 13300,
        eIDOK = 1,
        eIDCANCEL = 2
    };
    // The smallest client size the dialog can be made.
    static constexpr int kMinWidth = 150;
    static constexpr int kMinHeight = 100;

    // name: where the dialog's placement is remembered; list is borrowed.
    LcOmEnableListDialog(const QString &title, const char *name, LcOpRegistryEnableList *list,
                         QWidget *parent = nullptr);
    ~LcOmEnableListDialog() override;

    // Runs the dialog modally; true when the user pressed OK.
    static bool RunModal(const QString &title, const char *name, LcOpRegistryEnableList *list,
                         QWidget *parent = nullptr);

    // Plug-ins' enable-list requests (LcOpPlugin::InvokeEnableListDialog)
    // run this dialog over the main window, its placement kept under the
    // list's section.
    static void InstallForPlugins();

    int OnInitDialog() override;
    QListWidget *GetList() const { return m_list; }

    void accept() override;

private:
    QListWidget *m_list;
    QString m_title;
    LcOpRegistryEnableList *m_enable_list;
};
