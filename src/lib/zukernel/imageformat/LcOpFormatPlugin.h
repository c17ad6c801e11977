// LcOpFormatPlugin: the common base of image and animation format plug-ins:
// a user name of the format, its file suffix (with the dot) and an optional
// options dialog, offered when the capability bit eCAP_FORMAT_OPTIONS is
// set. The dialog's parent is the host's window, a QWidget in the GUI; the
// kernel only passes it on.
#pragma once

#include "plugin/LcOpPlugin.h"

class QWidget;

class LcOpFormatPlugin : public LcOpPlugin
{
public:
    // The plug-in has an options dialog.
    static constexpr unsigned eCAP_FORMAT_OPTIONS = 0x10;

    void GetFormatName(LcUWideStringBuffer *out) { IGetFormatName(out); }
    void GetFormatSuffix(LcUWideStringBuffer *out) { IGetFormatSuffix(out); }
    int OptionsDialog(LcOpState *state, QWidget *parent) { return IOptionsDialog(state, parent); }
    int HasOptions() const { return (GetCapBits() & eCAP_FORMAT_OPTIONS) != 0; }

protected:
    LcOpFormatPlugin(PluginType type, unsigned bits, const char *name, int version)
        : LcOpPlugin(type, bits, name, version)
    {}

    // The format's user name.
    virtual void IGetFormatName(LcUWideStringBuffer *out) = 0;
    // The file suffix with its dot (".avi").
    virtual void IGetFormatSuffix(LcUWideStringBuffer *out) = 0;
    // Shows the format's options; the base shows nothing and answers 1.
    virtual int IOptionsDialog(LcOpState *state, QWidget *parent);
};
