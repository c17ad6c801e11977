// LcOaUserPageOutProgress: the stop test of the page-out at the start of a
// full-quality frame. It stops once the allocated memory is back below the
// page target, or when the user has done something: the viewer is asked
// for pending input at most once per 64 ms tick, since asking costs.
#pragma once

#include <cstdint>

#include "paging/LcUPageOutProgress.h"

class LcOaViewer;

class LcOaUserPageOutProgress : public LcUPageOutProgress
{
public:
    explicit LcOaUserPageOutProgress(LcOaViewer *viewer) : m_viewer(viewer) {}

protected:
    int IShouldStop(int check) override;

private:
    LcOaViewer *m_viewer;
    uint32_t m_last_tick = 0;
};
