// TkRenderedExport: the rendered picture of `tkrender --rendered`. The
// materials module runs in the plug-in database's control mode, as an
// embedded viewer has it: its watcher follows the review kernel from before
// the document is read, so the document's materials, lights and render
// style come in with it. The review then becomes a kit session of its own
// (every fragment a kit primitive, the module's lights and effects, the
// viewer's camera) with one session view, which the module's rendered
// image export renders by the chosen render method and writes through the
// format's kit driver and the safe file replacement.
#pragma once

#include <string>

class LcOaViewer;
class LcOpKernel;
struct TkRenderMethod;
class TkSupersample;

class TkRenderedExport
{
public:
    // What Run answers.
    enum Result
    {
        eWRITTEN = 0,
        eFAILED = 1
    };

    // Loads the module from the libraries' folder in control mode; false
    // (why in error) when the module or its kit did not start.
    static bool StartModule(std::string *error);
    // Starts the module's watchers on kernel (before the document opens);
    // StopWatching ends them.
    static void StartWatching(LcOpKernel *kernel);
    static void StopWatching(LcOpKernel *kernel);

    // The kit driver of the format output's extension names (empty for
    // ".mov", the panoramic movie), or why there is none. With installed
    // (the kit started), a driver (or movie module) the kit does not have is
    // refused with "No driver found" as well.
    static bool CheckFormat(const std::string &output, bool installed, std::string *driver,
                            std::string *error);

    // Renders the kernel's review as viewer shows it, width x height, by
    // method into output, with supersample's filter (when not null) the
    // default of every shading class while it renders, and, for the
    // radiosity renderer, the radiosity module at radiosityQuality (0 to
    // 9; below 0 the module's own level). With a radiosity solution file
    // (not empty), a solution saved there before is restored and carried on
    // from where it stopped instead of solving afresh, and the solution the
    // picture shows is written back to it (a new file, renamed over it).
    // With a bake folder (not empty) the review's flat geometry is baked
    // into texture files there (text001.tif and on, names that exist are
    // passed over) before the render, which draws it from them, and put
    // back after.
    static Result Run(LcOpKernel *kernel, const LcOaViewer *viewer, const TkRenderMethod &method, int width,
                      int height, const std::string &output, TkSupersample *supersample, int radiosityQuality,
                      const std::string &radiositySolution, const std::string &bakeFolder,
                      std::string *error);
};
