// LcOpTkfFormat: the names and constants of the file-set document (.tkf), a
// chunk file written through LcOpTkdWriteStream with the file-set element
// action. It stores no model: the scene set's model references, the paths
// its review data refers to, the scene props record and one chunk per
// element class that file sets store, in that order.
#pragma once

class LcOpTkfFormat
{
public:
    static constexpr const char *kSceneSet = "LcOpTkfSceneSet";
    static constexpr const char *kPathMap = "LcOpTkfPathMap";
    // The path-link map is written in its implicit tree form with these
    // flags and read back with none.
    static constexpr unsigned kPathMapWriteFlags = 479;
    static constexpr unsigned kPathMapReadFlags = 0;
};
