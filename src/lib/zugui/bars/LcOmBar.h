#pragma once
// LcOmBar<Bar>: the base of every bar of the main frame. Besides the shared
// plumbing of LcOmBarBase it gives the bar its counted component: the
// statics Initialise, Terminate, IsInitialised and GetComponent, under the
// name Bar::kComponentName and the source identifier Bar::kComponentSource.
// A bar whose component starts others with it declares
//   static void StartParts();   // on the first Initialise
//   static void StopParts();    // on the Terminate that takes the count to 0
// (none by default). A bar that is also a state watcher names these
// statics with using-declarations of LcOmBar's, since the watcher has
// statics of the same names.
//
//   class LcOmMyBar : public LcOmResizableDialogBar, public LcOmBar<LcOmMyBar>
//   {
//   public:
//       static constexpr const char *kComponentName = "LcOmMyBar";
//       static constexpr const char *kComponentSource = "src/lib/zugui/LcOmMyBar";
//       ...
//   };

#include "bars/LcOmBarBase.h"
#include "error/LcUComponent.h"

template <class Bar>
class LcOmBar : public LcOmBarBase
{
public:
    // 1 when this call started the component, 0 when it was started.
    static int Initialise()
    {
        return StartComponent(&Component(), Bar::kComponentName, Bar::kComponentSource, Bar::StartParts);
    }
    // 1 when this call took the count to zero, else 0.
    static int Terminate() { return StopComponent(&Component(), Bar::StopParts); }
    static int IsInitialised() { return Component().IsInitialised(); }
    static LcUComponent *GetComponent() { return &Component(); }

    // What the component starts and stops with it: nothing unless the bar
    // declares its own.
    static void StartParts() {}
    static void StopParts() {}

protected:
    using LcOmBarBase::LcOmBarBase;

private:
    static LcUComponent &Component()
    {
        static LcUComponent component;
        return component;
    }
};
