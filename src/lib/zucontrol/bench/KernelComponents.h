// The components a kernel over a plant needs (resources, state, kernel and
// the standard elements), started in order and stopped in reverse. A
// benchmark keeps one for the process.
#pragma once

#include "kernel/LcOpKernel.h"
#include "resource/LcUResource.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpState.h"

namespace benchmodel
{
struct KernelComponents
{
    KernelComponents()
    {
        LcUResource::Initialise();
        LcOpState::Initialise();
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
    }
    ~KernelComponents()
    {
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
        LcOpState::Terminate();
        LcUResource::Terminate();
    }
    KernelComponents(const KernelComponents &) = delete;
    KernelComponents &operator=(const KernelComponents &) = delete;
};
} // namespace benchmodel
