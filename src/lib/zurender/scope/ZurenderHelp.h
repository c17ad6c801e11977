#pragma once
// The module's help: the HTML pages "Vistrel" in the plug-in folder, in the
// best language variant, found once per process; topics and old-style
// help commands open through the desktop layer's help, which maps help ids
// to pages by its table.

class LcUWideStringBuffer;

// file = the help file's full path; empty when it is not installed.
void ZurenderGetHelpFile(LcUWideStringBuffer *file);
// Opens the help on a topic (the desktop layer's topic numbers).
void ZurenderInvokeHelp(int topic);
// Opens the help on an id with an old-style help command.
void ZurenderInvokeWinHelp(unsigned long id, unsigned command);
