// Pieces for the animation tests: views at a position and orientation,
// cuts, and an animation built from a list of them.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>

#include "record/LcOpElementRecord.h"
#include "redline/LcOpRedlineLine.h"
#include "rotation/LcLRotation3f.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace animtest
{

constexpr double kPi = 3.14159265358979323846;

inline std::string Name(const unsigned short *text)
{
    std::string out;
    for (const unsigned short *c = text; c && *c; ++c)
        out.push_back((char)*c);
    return out;
}

inline void SetName(LcOpSavedView *view, const char *name)
{
    unsigned short units[64] = {};
    for (int i = 0; name[i] && i < 63; ++i)
        units[i] = (unsigned short)name[i];
    view->SetName(units);
}

// A view at a position, turned by angle about the z axis.
inline LcOpView *View(const char *name, double x, double y, double z, double angle = 0.0)
{
    auto *view = new LcOpView;
    SetName(view, name);
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(x, y, z));
    camera.SetRotation(LcLRotation3f(LcLUnitVec3f(0, 0, 1), angle));
    view->EditViewPoint()->SetCamera(camera);
    return view;
}

inline LcOpCutView *Cut(const char *name, double delay)
{
    auto *cut = new LcOpCutView;
    SetName(cut, name);
    cut->SetDelay(delay);
    return cut;
}

// An animation of the nodes in order; it owns them.
inline LcOpAnimView *Anim(std::initializer_list<LcOpSavedView *> nodes, unsigned smoothing = 0,
                          unsigned loop = 0)
{
    auto *anim = new LcOpAnimView;
    SetName(anim, "anim");
    anim->SetSmoothing(smoothing);
    anim->SetLoop(loop);
    for (LcOpSavedView *node : nodes)
        anim->AddChild(node);
    return anim;
}

// Gives the view one redline and one (empty) element record.
inline LcOpView *WithRedlineAndRecord(LcOpView *view)
{
    view->EditRedlines()->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0, 0), LcLPos2f(1, 1)));
    view->EditRecords()->PushBack(new LcOpElementRecord);
    return view;
}

inline double Angle(const LcLRotation3f &rotation)
{
    LcLUnitVec3f axis;
    double angle = rotation.GetValue(&axis);
    // Angles about -z count as negative.
    return axis[2] < 0 ? -angle : angle;
}

} // namespace animtest
