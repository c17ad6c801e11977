// LcAmText: the viewer's localised texts. Every menu, tooltip, status
// prompt, dialog and message text is looked up by an "Amberly_res_" key in
// the resource texts loaded at start-up, either by the key's name or by the
// command or control id the text belongs to; "_SB" selects the status-bar
// prompt form. A key the texts lack gives an empty text, never a failure.
#pragma once

#include <QString>

#include <string>

// The key of a text: the name when id is 0, else the key the id table gives
// (empty for an id it lacks), with "_SB" appended for the status-bar form.
std::string LcAmAppTextKey(const char *name, int id, bool statusBar);

// The text of that key, or an empty text.
QString LoadAppText(const char *name, int id, bool statusBar);

// A localised format that must take exactly one text argument ("%s", with
// "%%" for a percent sign and nothing else after a '%'): the format with the
// argument put in. A format that takes any other arguments is not used as
// one: the answer is then the argument alone, so a damaged translation can
// never read arguments that were not given.
QString LcAmFormatOneText(const QString &format, const QString &argument);
