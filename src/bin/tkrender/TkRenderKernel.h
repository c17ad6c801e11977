// TkRenderKernel: the review kernel of the command-line renderer. It opens
// one published document, from a local path or a URL, and makes it the
// review the way a document load does: the document's scene becomes a
// native model, its review elements become the review's, the model is
// appended to the kernel's scene set, its
// partition becomes the root, brought up to date and lit by the default
// lights when the document brings none.
//
// A paged document stays open in the kernel for as long as the review
// shows it, since its geometry is read from the file while drawing.
#pragma once

#include <memory>

#include "kernel/LcOpKernel.h"

class LcOpTkdDocument;
class LcUFileURL;

class TkRenderKernel : public LcOpKernel
{
public:
    explicit TkRenderKernel(LcOaViewer *viewer);
    ~TkRenderKernel() override;

    // Reads the document name (a path or URL, UTF-16) through access and
    // shows it: the reader's file status, 0 or only warning bits when the
    // review shows the model (LcOpFileStatus).
    int Open(const unsigned short *name, LcUFileURL *access);

    // The time a frame may take before it shows its developing picture
    // and, while the user moves, before it is cut: the review's speed
    // setting, which its viewers follow.
    void SetFrameBudget(double seconds);

    // Triangles of the review's model; 0 while empty.
    unsigned GetTriangles() const;

private:
    std::unique_ptr<LcOpTkdDocument> m_document;
};
