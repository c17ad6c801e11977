/*
 * Gives a multi-category plug-in defaults that offer nothing, so a subclass overrides just the
 * parts it supports. NotifyChange is the one method here that acts, passing an event on to the
 * kernel.
 */
#include "property/LcOpMultiPropertyPlugin.h"

#include "kernel/LcOpKernel.h"
#include "state/LcOpUserPropertyData.h"

LcOpMultiPropertyPlugin::LcOpMultiPropertyPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_MULTI_PROPERTY, bits, name, version)
{}

void LcOpMultiPropertyPlugin::NotifyChange(LcOpState *state, const LcOpUserPropertyData &data)
{
    // dynamic_cast yields null for a null state too, so that case also drops the event silently.
    if (LcOpKernel *kernel = dynamic_cast<LcOpKernel *>(state))
        kernel->NotifyUserPropertyChanged(data);
}

int LcOpMultiPropertyPlugin::ICanEdit()
{
    return 0;
}

int LcOpMultiPropertyPlugin::IFindAttrib(const char *, const unsigned short *, const LcOaPathLink *,
                                         LcOpState *, LcOaAttribute::WhichProps)
{
    // The answer is -1 because 0 would be the index of a first category.
    return -1;
}

int LcOpMultiPropertyPlugin::ICanAdd(const LcOaPathLink *, LcOpState *, LcOaAttribute::WhichProps)
{
    return 0;
}

void LcOpMultiPropertyPlugin::IProps(LcOaPropertyVector *, LcOaAttribute::WhichProps, int,
                                     const LcOaPathLink *, LcOpState *)
{}

const LcOaName *LcOpMultiPropertyPlugin::IClassName(int, const LcOaPathLink *, LcOpState *)
{
    return nullptr;
}

void LcOpMultiPropertyPlugin::IName(LcUWideStringBuffer *, int, const LcOaPathLink *, LcOpState *) {}
