#pragma once
// ZurenderPlugin: the module's dock-bar plug-in "zurender" of the desktop
// frame. It owns the module's runtime; the runtime becomes active when the
// frame asks for the bar, whether or not a bar could be made.

#include "plugin/LcOmGUIPlugin.h"

class LcOmResizableControlBar;
class QMainWindow;
class ZurenderRuntime;

class ZurenderPlugin : public LcOmDockBarPlugin
{
public:
    static constexpr unsigned kCapBits = 0x100;
    static constexpr int kVersion = 7;
    static constexpr int kNumParameters = 12;
    // Context help: ids 2:901 to 2:916, 2:621 and 2:922.
    static constexpr unsigned kHelpIdHigh = 2;
    static constexpr int kHelpMenuTopic = 40025;
    static constexpr int kParametersTopic = 43453;

    ZurenderPlugin();
    ~ZurenderPlugin() override;
    ZurenderPlugin(const ZurenderPlugin &) = delete;
    ZurenderPlugin &operator=(const ZurenderPlugin &) = delete;

    int Activate() override;
    int Deactivate() override;

    int WinHelp(unsigned long data, unsigned command) override;
    void GetBarTitle(LcUWideStringBuffer *title) override;
    LcOmResizableControlBar *CreateBar(QMainWindow *parent, unsigned id, LcOpState *state) override;
    int HelpMenu() override;

    ZurenderRuntime *GetRuntime() const { return m_runtime; }

    // 1 for an old-style help request the plug-in answers.
    static int IsOwnHelpRequest(unsigned long data, unsigned command);
    // The bar the plug-in made and its parent; null while there is none.
    static LcOmResizableControlBar *GetDockBar();
    static QMainWindow *GetParentWindow();

protected:
    void IAppTerminating() override;
    int IHelpParameters() override;
    int IGetNumParameters() const override;
    const unsigned short *IGetParameter(int index, LcOaData *value) override;
    int IGetParameterEnabled(int index, LcOaData *value) override;
    int ISetParameter(int index, const LcOaData &value) override;
    void IGetDisplayName(LcUWideStringBuffer *out) override;

private:
    ZurenderRuntime *m_runtime;
};
