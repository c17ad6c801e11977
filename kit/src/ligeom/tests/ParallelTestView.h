// The view the line-width and ribbon tests draw through: the current view of
// the view module made a parallel view from (0, 0, -100) towards the origin,
// with y down the image, 20 units across both image sides (the pixel aspect
// keeps the pixels of a wide image narrower than tall), and clipping from
// 100 to 101. Its projection takes world x and y from -10 to 10 to screen 0
// to 1 and keeps z (the near plane at z = 0, the far plane at z = 1).
#pragma once

#include "../../liview/liview.h"

#include <gtest/gtest.h>

inline void SetParallelTestView(LtNat32 width, LtNat32 height)
{
    const double from[3] = {0, 0, -100}, to[3] = {0, 0, 0}, up[3] = {0, -1, 0};
    ASSERT_EQ(LiViewSetGeneral(nullptr, from, to, up, 1, 20, nullptr, nullptr), 0u);
    ASSERT_EQ(LiViewSetResolution(nullptr, width, height, double(height) / width), 0u);
    ASSERT_EQ(LiViewSetClipping(nullptr, 100, 101), 0u);
}
