// tkOpCollidorElement: the review's interference tests as one object for
// scripts and hosts: the list of tests, and running, clearing or pruning
// them all at once. It views the state's own element (never owns it) under
// a lock of the element's class, so that its changes take the kernel lock
// on that element. The desktop's objects hand it out; inside the control
// it is never made.
#pragma once

#include "ItkOpCollidorElement.h"
#include "element/LcOpCollidorElement.h"
#include "wrapper/tkWrapper.h"

class tkOpCollidorElement : public tkWrapper<tkOpCollidorElement, ItkOpCollidorElement, LcOpCollidorElement>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpCollidorElement";
    static constexpr const char *kKernelType = "LcOpCollidorElement";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static const LcAuMemberTable &Table() { return kItkOpCollidorElementTable; }

    tkOpCollidorElement() : tkWrapper(Table()) {}

    // A wrapper of the state's interference element (made when the state
    // has none yet) under a new element lock of its class. Throws 511 when
    // the interference modules are missing or the state has no element.
    static LcAuPtr<IDispatch> Make(LcOpState *state);

    HRESULT ClearResults() override;
    HRESULT RemoveResolved() override;
    HRESULT RunAllTests(VARIANT ovProgress) override;
    HRESULT Tests(IDispatch **result) override;
};
