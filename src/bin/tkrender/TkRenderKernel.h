// TkRenderKernel: the review kernel of the command-line renderer. It opens
// one document, from a local path or a URL, through the kernel's load (the
// plug-in database chooses the plug-in by the name's suffix), keeping the
// reports the load makes for the user, and sets the review's frame budget.
#pragma once

#include <string>
#include <vector>

#include "kernel/LcOpKernel.h"

class TkRenderKernel : public LcOpKernel
{
public:
    explicit TkRenderKernel(LcOaViewer *viewer);

    // Loads name (a path or URL, UTF-16) as the review: the load's file
    // status (LcOpFileStatus), 0 or only warning bits when the review shows
    // the model. A document that asks for a password is not opened, since
    // there is no one to ask.
    int Open(const unsigned short *name);
    // The reports of the last Open, UTF-8, in the order they were made.
    const std::vector<std::string> &GetReports() const { return m_reports; }

    // The time a frame may take before it shows its developing picture
    // and, while the user moves, before it is cut: the review's speed
    // setting, which its viewers follow.
    void SetFrameBudget(double seconds);

    // Triangles of the review's model; 0 while empty.
    unsigned GetTriangles() const;

private:
    std::vector<std::string> m_reports;
};
