#pragma once
// LcOmOptionsCommands: what a host's Options and Scene Properties commands
// run. Options: the caching and published-document pages over the stored
// records; OK keeps them and hands the cache switches to the kernel.
// Scene Properties: the scene property sheet of a state over its culling,
// orientation, headlight, scene light and frame-rate pages, run only when its locks are
// granted and released when it closes.

class LcNvCamera;
class LcOmWin32Kernel;
class LcOpState;
class QWidget;

class LcOmOptionsCommands
{
public:
    // The object names of the two sheets, for hosts and tests that find them.
    static constexpr const char *kOptionsSheetName = "options";
    static constexpr const char *kSceneSheetName = "sceneproperties";

    // 1 for OK, 2 for Cancel. The global properties are the kernel's (the
    // stored ones without a kernel).
    static int RunOptionsSheet(LcOmWin32Kernel *kernel, QWidget *parent);
    // 1 for OK, 2 for Cancel, 0 when the sheet could not take its locks.
    // camera gives the culling page's automatic distances (may be null).
    static int RunSceneSheet(LcOpState *state, const LcNvCamera *camera, QWidget *parent);

private:
    LcOmOptionsCommands() = delete;
};
