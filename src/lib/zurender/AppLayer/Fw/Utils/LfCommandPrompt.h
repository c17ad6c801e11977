#pragma once
// The two parts of a command's prompt: the status text (up to the first
// line feed) and the tool tip (the line after it; none when the prompt has
// no line feed).
#include <QString>

QString LfCommandStatusText(unsigned id);
QString LfCommandToolTipText(unsigned id);
