// TkRenderMethods: the renderers `tkrender --rendered --renderer NAME` can
// choose, by name, each with the kit render method its session view is
// given. One table lists them; the option's help and its check read it.
#pragma once

#include <string>

struct TkRenderMethod
{
    const char *name;
    // The kit render method of the session view.
    unsigned id;
    // Above 0: the view renders with a "photorealistic" style of that many
    // worker threads, which the kit needs to run its ray-trace core (with
    // fewer, a ray-trace method id renders as the scan line does).
    unsigned threads;
    // Not null: the view renders with the sketch render style of this name
    // over the scan line.
    const char *sketchStyle = nullptr;
    // The view carries a radiosity control: the review's scene is solved
    // by the kit's radiosity module and the scan line draws the solution.
    bool radiosity = false;
};

class TkRenderMethods
{
public:
    // The renderer a rendered picture takes when none is named.
    static const TkRenderMethod &GetDefault();
    // The row named name; null for none.
    static const TkRenderMethod *Find(const char *name);
    // The names in table order, between separator.
    static std::string ListNames(const char *separator);

private:
    TkRenderMethods() = delete;
};
