#pragma once
// Texts by key: the framework's texts are numbered messages of the kit's
// message catalogue; the help-string family makes placeholder help and
// tool-tip texts.
#include <string>

// Empties text and fills it with message key: 0, or 0x40000002 (text left
// empty) when the catalogue has no such message.
unsigned LfGetNotifyResourceString(int key, std::string &text);
// "This is an Online Help message or a shader argument desc " for a
// negative b, else "This is a tooltip message.", then " - (id,b)". The
// buffer is the calling thread's own, valid until its next call.
const char *LfGetHelpString(unsigned id, int b);
const char *LfGetWidgetHelpString(unsigned id, int b);
const char *LfGetShaderHelpString(unsigned short id);
