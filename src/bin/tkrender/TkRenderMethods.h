// TkRenderMethods: the renderers `tkrender --rendered --renderer NAME` can
// choose, by name, each with the kit render method its session view is
// given. One table lists them; the option's help and its check read it.
#pragma once

#include <string>

struct TkRenderMethod
{
    const char *name;
    unsigned id;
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
