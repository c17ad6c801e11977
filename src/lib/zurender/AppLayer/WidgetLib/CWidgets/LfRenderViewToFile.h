#pragma once
// Renders a kit session view into a file the user keeps, as both render
// panels do: the renderer must be idle (a running render is cancelled
// first), and the render goes to a temporary beside the target that
// replaces it only when the render wrote something, so a refused or empty
// render leaves an existing file as it was. The view's driver, size and
// device are set here; its render method is the caller's. A movie is
// written through the view's movie file, which is cleared again before
// the file closes.
#include <string>

class QWidget;
struct _LtEntity;

// The notices and message of a render to a file.
enum : unsigned
{
    kRenderNoticeCannotWrite = 8007, // the file (named) cannot be written
    kRenderNoticeNoDriver = 8008,    // the driver (named) is missing
    kRenderMessageBusy = 8749        // the renderer is busy: nothing rendered
};

// driver: the kit driver, or null for a movie (the view's method writes
// it). 0 when the file was written; 0x40000002 otherwise, after telling
// the user why (window owns the message).
unsigned LfRenderViewToFile(_LtEntity *view, void *driver, bool movie, int width, int height,
                            const std::string &path, QWidget *window);
