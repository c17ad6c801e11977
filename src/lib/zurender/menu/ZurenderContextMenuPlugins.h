#pragma once
// The module's twelve context-menu commands, made in the order the module
// registers them: assign, assign to all instances, remove, remove from all
// instances, the box, plane, cylinder, sphere and explicit texture spaces,
// and shadows on, off and inherited. The caller (the plug-in database)
// owns them.
#include <vector>

class LcOpExportPlugin;

std::vector<LcOpExportPlugin *> ZurenderCreateContextMenuPlugins();
