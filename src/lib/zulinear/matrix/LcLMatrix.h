// LcLMatrix: the component under which the matrix and transform code posts
// its warnings (singular matrices, non-finite transforms).
//
// The matrices themselves need no initialisation; only posting needs the
// error service, which Initialise starts first.
#pragma once

#include "error/LcUComponent.h"

class LcLMatrix
{
public:
    static void Initialise();
    static void Terminate();
    static int IsInitialised();

    // The registration record; its handlers receive the matrix posts.
    static LcUComponent *GetComponent() { return &m_component; }

    // Ids of the "Singular Matrix" posts, by the size of the matrix.
    enum
    {
        eSINGULAR_2 = 1,
        eSINGULAR_3 = 2,
        eSINGULAR_4 = 3
    };

private:
    LcLMatrix() = delete;
    static LcUComponent m_component;
};
