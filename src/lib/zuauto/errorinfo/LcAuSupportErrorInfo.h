// ISupportErrorInfo: whether an object leaves error information (the
// thread's LcAuErrorInfo) when a member of one of its interfaces fails, so
// a caller knows whether the information it finds belongs to that failure.
#pragma once

#include "dispatch/LcAuUnknown.h"

struct ISupportErrorInfo : IUnknown
{
    // S_OK for an interface whose failures leave error information,
    // S_FALSE for any other.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};

// {DF0B3D60-548F-101B-8E65-08002B2BD119}
constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
