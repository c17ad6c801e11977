#pragma once
// The module's process-level start and stop, shared by its dock-bar and
// watcher plug-ins, and the module's display names.
//
// The start is counted: both plug-in kinds may start the module and only
// the last stop undoes it. withApp 1 (the dock-bar plug-in) also starts the
// application layer's part of the module; 0 (the watcher plug-in, the
// embeddable control's road) never does.

class LcUWideStringBuffer;

// 1 when this call did the first start.
int ZurenderPluginStartComponents(int withApp);
void ZurenderPluginStopComponents(int withApp);
// 1 while the module's component is started.
int ZurenderPluginComponentsStarted();
// 1 while the kit's API journal is written to "vistreljournal.txt" in the
// kit's state folder, $XDG_STATE_HOME/tarnwick/Vistrel (the boolean setting
// "Journal" of section "Vistrel").
int ZurenderPluginJournalOpen();
// 1 once the module's application-layer part was started in this process.
int ZurenderPluginAppLayerStarted();
// 1 while the module's start runs the widget layer with the module's widget
// types registered (a dock-bar start in a program with a GUI application).
int ZurenderPluginWidgetLayerStarted();

// The module's short display name: the text of key
// "branding_zurender_export_name" when set, else string 972 of the
// resource library, else "Vistrel".
void ZurenderGetBarName(LcUWideStringBuffer *name);
// The display name of the dock-bar and watcher plug-ins.
void ZurenderGetDialogTitle(LcUWideStringBuffer *title);
