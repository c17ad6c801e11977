// The process-wide start-up and shutdown of the viewer components that all
// controls of a process share. The control's creator runs
// InitialiseControlModule before every creation (it starts only once) and
// counts the control as live; the last live control to go shuts the
// components down again, and a later creation starts them anew. Both run
// under the module's start-up lock.
#pragma once

// desktop: the plug-in database starts in its desktop mode (every plug-in
// module of the folder, the modules' desktop plug-ins), as the desktop
// program wants; else in the control mode of the embeddable viewer. Only
// the first start's choice counts.
void InitialiseControlModule(bool desktop = false);
// Counts one live control.
void AddLiveControl();
// Counts one live control down; the last one shuts the components down.
void TerminateControlModule();
int GetLiveControlCount();
class LcOmWin32Cursor;
// The cursor table of the controls, loaded from the library's resources
// at start-up.
const LcOmWin32Cursor &GetControlCursors();
// 1 while the components are started.
int IsControlModuleStarted();
