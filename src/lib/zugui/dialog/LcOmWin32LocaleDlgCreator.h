#pragma once
// LcOmWin32LocaleDlgCreator: the modal dialogs the desktop layer shows
// outside the desktop application: the publish dialog (editing a published
// document's properties and protection, or showing them when a protected
// document asks for its password), the password dialog, the culling
// options, resolving a missing external reference, and a one-line input
// box.
//
// Every dialog's texts are the localised texts of its keys (the shipped
// English ones when a key has none); numbered messages come from the
// resource module the caller passes (null for none). Each call returns when
// its dialog closes; the dialog belongs to the active window. A call from
// another thread runs its dialog on the user-interface thread and waits for
// it; without an application object every call answers as if cancelled.
//
// Component "LcOmWin32PublishDlg": starts LcOmWin32BasicString and the
// settings store.

#include "plugin/LcOpPlugin.h"
#include "string/LcUWideString.h"

class LcOaExPublishAttribute;
class LcOaPublishAttribute;
class LcOmResourceModule;
class LcOpState;
class LcUComponent;
class LcUWideStringBuffer;
class QWidget;

class LcOmWin32LocaleDlgCreator
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Nothing: dialogs use the application's font, which covers every
    // script.
    static void SetDlgFont(QWidget *dialog);

    // The publish dialog in edit mode over the attribute; 1 when closed with
    // OK (the attribute and the "Publish" settings then hold the fields).
    static int DoOnFilePublish(const LcOmResourceModule *module, LcOaExPublishAttribute *attribute);
    // With an attribute: the publish dialog showing it, with the password
    // edit enabled when password is given; without one: the password dialog
    // with the file name (may be empty) in its title. The password typed goes
    // to password; 1 when closed with OK.
    static int DoPublishGUI(const LcOmResourceModule *module, const LcOaPublishAttribute *attribute,
                            LcUWideStringBuffer *password, LcUWideString fileName);
    // Edits the state's culling element (made when the state has none); 1
    // when closed with OK.
    static int DoCullingOptions(const LcOmResourceModule *module, LcOpState *state);
    // Asks for the new location of reference (the second argument is not
    // used); location receives it when resolved. owner (may be null) is
    // disabled while the dialog is up.
    static LcOpPlugin::XrefStatus DoResolveXRef(const LcOmResourceModule *module,
                                                const unsigned short *unused, const unsigned short *reference,
                                                LcUWideStringBuffer *location, QWidget *owner);
    // The text entered (at most 1000 characters); empty when cancelled. A
    // null title takes the product's title.
    static LcUWideString DoInputBox(const LcOmResourceModule *module, const unsigned short *prompt,
                                    const unsigned short *initial, const unsigned short *title);

private:
    LcOmWin32LocaleDlgCreator() = delete;
};
