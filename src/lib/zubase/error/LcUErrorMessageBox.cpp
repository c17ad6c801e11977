// Message boxes: the installed functions through which libraries ask the
// user something, the built-in ones of a process without a GUI, and the
// conversion of button and icon codes.

#include "error/LcUError.h"

#include <cstdio>
#include <cstdlib>

#include "error/LcUErrorInternal.h"

using LcUErrorInternal::Guard;
using LcUErrorInternal::WideLength;
using LcUErrorInternal::WideToUtf8;

namespace
{

int BuiltinMessageBoxMbcs(const char *text, int buttons, int icon, int helpId);
int BuiltinMessageBoxWcs(const unsigned short *text, int buttons, int icon, int helpId);

LcUError::MessageBoxFuncMbcs s_message_box_func_mbcs = BuiltinMessageBoxMbcs;
LcUError::MessageBoxFuncWcs s_message_box_func_wcs = BuiltinMessageBoxWcs;

// Default answer of the built-in message boxes: the first button of the set.
int DefaultAnswer(unsigned style)
{
    switch (style & LcUError::eMB_BUTTONMASK) {
    case LcUError::eMB_ABORTRETRYIGNORE:
        return LcUError::eID_ABORT;
    case LcUError::eMB_RETRYCANCEL:
        return LcUError::eID_RETRY;
    case LcUError::eMB_YESNO:
    case LcUError::eMB_YESNOCANCEL:
        return LcUError::eID_YES;
    default:
        return LcUError::eID_OK;
    }
}

// There is no GUI in the base library: the built-in message box prints the
// text to stderr and answers with the default button. A GUI installs its own.
int BuiltinMessageBoxMbcs(const char *text, int buttons, int icon, int helpId)
{
    unsigned style = LcUError::ConvertMBFlagsToWin32(buttons, icon, helpId);
    fprintf(stderr, "Tarnwick Skyrail: %s\n", text ? text : "");
    return LcUError::ConvertWin32MBResult(DefaultAnswer(style));
}

int BuiltinMessageBoxWcs(const unsigned short *text, int buttons, int icon, int helpId)
{
    if (text == nullptr || text[0] == 0)
        return 1;
    size_t size = WideLength(text) * 3 + 1;
    char *converted = static_cast<char *>(malloc(size));
    if (converted == nullptr)
        return 1;
    int result = 1;
    if (WideToUtf8(text, converted, size) >= 0)
        result = BuiltinMessageBoxMbcs(converted, buttons, icon, helpId);
    free(converted);
    return result;
}

} // namespace

int LcUError::MessageBoxA(const char *text, int buttons, int icon, int helpId)
{
    MessageBoxFuncMbcs func;
    {
        Guard guard;
        func = s_message_box_func_mbcs;
    }
    return func ? func(text, buttons, icon, helpId) : 0;
}

int LcUError::MessageBoxA(const unsigned short *text, int buttons, int icon, int helpId)
{
    MessageBoxFuncWcs func;
    {
        Guard guard;
        func = s_message_box_func_wcs;
    }
    return func ? func(text, buttons, icon, helpId) : 0;
}

void LcUError::SetMessageBoxFuncMbcs(MessageBoxFuncMbcs func)
{
    Guard guard;
    s_message_box_func_mbcs = func;
}

void LcUError::SetMessageBoxFuncWcs(MessageBoxFuncWcs func)
{
    Guard guard;
    s_message_box_func_wcs = func;
}

unsigned LcUError::ConvertMBFlagsToWin32(int buttons, int icon, int helpId)
{
    unsigned style;
    switch (buttons) {
    case 0:
    case 1:
        style = eMB_ABORTRETRYIGNORE;
        break;
    case 3:
        style = eMB_OKCANCEL;
        break;
    case 4:
        style = eMB_RETRYCANCEL;
        break;
    case 5:
        style = eMB_YESNO;
        break;
    case 6:
        style = eMB_YESNOCANCEL;
        break;
    default:
        style = eMB_OK;
        break;
    }
    switch (icon) {
    case 1:
        style |= eMB_ICONINFORMATION;
        break;
    case 2:
        style |= eMB_ICONQUESTION;
        break;
    case 3:
        style |= eMB_ICONWARNING;
        break;
    case 4:
        style |= eMB_ICONERROR;
        break;
    default:
        break;
    }
    if (helpId >= 0)
        style |= eMB_HELP;
    return style;
}

int LcUError::ConvertWin32MBResult(int answer)
{
    switch (answer) {
    case eID_OK:
        return 7;
    case eID_CANCEL:
        return 3;
    case eID_ABORT:
        return 2;
    case eID_RETRY:
        return 8;
    case eID_IGNORE:
        return 5;
    case eID_YES:
        return 10;
    case eID_NO:
        return 6;
    default:
        return 1;
    }
}
