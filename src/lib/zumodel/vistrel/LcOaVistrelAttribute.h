// LcOaVistrelAttribute: the component of the rendering material and texture
// space attributes: registers both classes and the proxies that write them
// as property sets into documents that predate them.
#pragma once

class LcOaVistrelAttribute
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
};
