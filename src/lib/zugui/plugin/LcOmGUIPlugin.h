// LcOmGUIPlugin: the interface plug-ins (kernel plug-in type 8) that extend
// the desktop. A dock-bar plug-in (LcOmDockBarPlugin, GUI type 0) gives the
// main frame a dockable bar; a watcher plug-in (LcOmWatcherPlugin, GUI type
// 1) follows a review state without a window.
//
// The class also holds the help service that plug-ins and the desktop
// share. A help file is named as "<folder>/<name>.<any extension>"; what is
// shown is the localised page "<name>.html" beside it (the locale's
// variants first, as resource files are found), opened in the user's
// browser. Beside the page, "<page name>.map" maps context ids to pages of
// the same folder, one "<id> <page>" a line (the id decimal or 0x-hex);
// the keys "contents" and "index" name those pages, which otherwise are the
// help page itself.
#pragma once

#include <functional>

#include "plugin/LcOpPlugin.h"

class LcOmResizableControlBar;
class LcOpState;
class LcUWideStringBuffer;
class QMainWindow;
class QUrl;

class LcOmGUIPlugin : public LcOpPlugin
{
public:
    enum GUIType
    {
        eGUI_DOCK_BAR = 0,
        eGUI_WATCHER = 1
    };

    // Help commands of the viewer.
    enum HelpCommand : unsigned
    {
        eHELP_DISPLAY_TOPIC = 0,
        eHELP_DISPLAY_TOC = 1,
        eHELP_DISPLAY_INDEX = 2,
        eHELP_HELP_CONTEXT = 15
    };
    // Context ids lie above these bases: commands, dialogs, prompts.
    static constexpr int kCommandHelpBase = 0x10000;
    static constexpr int kDialogHelpBase = 0x20000;
    static constexpr int kPromptHelpBase = 0x30000;

    // Opens a help page; true when it was opened. Tests record instead.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    LcOmGUIPlugin(GUIType type, unsigned capabilityBits, const char *name, int version);
    LcOmGUIPlugin(const LcOmGUIPlugin &other) = default;
    LcOmGUIPlugin &operator=(const LcOmGUIPlugin &other) = default;
    ~LcOmGUIPlugin() override;

    void SetGUIType(GUIType type) { m_gui_type = type; }
    GUIType GetGUIType() const { return m_gui_type; }

    // A help request of the old command form for the plug-in's own ids;
    // nonzero when handled. Nothing here.
    virtual int WinHelp(unsigned long data, unsigned command);

    // Nonzero for a plug-in of type 8 with that GUI type.
    static int IsType(const LcOpPlugin *plugin, GUIType type);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // While set, every help request shows the override file's topic id.
    static void OverrideHelp(const unsigned short *file, int id);
    static void UndoOverrideHelp();

    // type -4 contents, -3 index, -2 default topic, -1 nothing, else the
    // context topic of command id type.
    static void InvokeHelp(const unsigned short *file, int type);
    // Old-style commands: 1, 8, 10 context topic of data; 3 index; 4 the
    // topic of help on help; 11 contents; others the default topic.
    static void InvokeWinHelp(const unsigned short *file, unsigned long data, unsigned command);
    static void InvokeHtmlHelp(const unsigned short *file, unsigned command, unsigned long data);

    // An empty opener restores the browser.
    static void SetUrlOpener(UrlOpener opener);

private:
    GUIType m_gui_type;
};

class LcOmWatcherPlugin : public LcOmGUIPlugin
{
public:
    LcOmWatcherPlugin(unsigned capabilityBits, const char *name, int version)
        : LcOmGUIPlugin(eGUI_WATCHER, capabilityBits, name, version)
    {}
    ~LcOmWatcherPlugin() override;

    // Begins following the state.
    virtual void StartWatcher(LcOpState *state) = 0;
    // Stops following it and releases what was gathered.
    virtual void StopWatcher(LcOpState *state) = 0;

    // StartWatcher on every watcher plug-in of the plug-in database.
    static void StartAll(LcOpState *state);
};

class LcOmDockBarPlugin : public LcOmGUIPlugin
{
public:
    LcOmDockBarPlugin(unsigned capabilityBits, const char *name, int version)
        : LcOmGUIPlugin(eGUI_DOCK_BAR, capabilityBits, name, version)
    {}
    ~LcOmDockBarPlugin() override;

    // The bar's display title.
    virtual void GetBarTitle(LcUWideStringBuffer *title) = 0;
    // A new dockable bar, child of the frame, with the control id and bound
    // to the state; null on failure. The caller owns it.
    virtual LcOmResizableControlBar *CreateBar(QMainWindow *parent, unsigned id, LcOpState *state) = 0;
    // The plug-in's help-menu command; nonzero when done. Nothing here.
    virtual int HelpMenu();

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
};
