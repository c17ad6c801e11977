// A real matrix view of the view module made current for one test, the
// identity until the test sets another projection. Matrices are given as
// the tests write them: 4 x 4, row by row, applied to the column
// (x, y, z, 1), so LiViewProjectWorldToScreen answers M (x, y, z, 1); the
// view module's own form (row vectors) is their transpose. Fail() makes
// current a pinhole view whose near clip is not a number: the view module
// cannot evaluate it, so every projection answers 0x20000012 until the
// matrix view is made current again. The view current before is made
// current again at the end.
#pragma once

#include "liview.h"

#include <gtest/gtest.h>

#include <limits>

class MatrixViewScope
{
public:
    MatrixViewScope()
    {
        m_before = LiViewGet();
        m_view = LiViewCreate();
        m_failing = LiViewCreate();
        EXPECT_NE(m_view, nullptr);
        EXPECT_NE(m_failing, nullptr);
        static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        EXPECT_EQ(Set(kIdentity), 0u);
        const double eye[3] = {0, 0, 0}, at[3] = {0, 0, -1}, up[3] = {0, 1, 0};
        EXPECT_EQ(LiViewSetPinhole(m_failing, eye, at, up, 2, 45), 0u);
        EXPECT_EQ(LiViewSetClipping(m_failing, std::numeric_limits<double>::quiet_NaN(), 10), 0u);
    }
    ~MatrixViewScope()
    {
        if (m_before)
            LiViewSet(m_before);
        LiViewDestroy(m_view);
        LiViewDestroy(m_failing);
    }
    MatrixViewScope(const MatrixViewScope &) = delete;
    MatrixViewScope &operator=(const MatrixViewScope &) = delete;

    // The world-to-screen matrix, which the view module inverts for the
    // screen-to-world side: it must be invertible without a mirror. The
    // matrix view is made current.
    LtStatus Set(const double *worldToScreen)
    {
        double forward[16];
        Transpose(worldToScreen, forward);
        if (LtStatus status = LiViewSetMatrices(m_view, forward, nullptr))
            return status;
        return LiViewSet(m_view);
    }
    LtStatus Fail() { return LiViewSet(m_failing); }

private:
    static void Transpose(const double *in, double *out)
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                out[4 * column + row] = in[4 * row + column];
    }
    LtView m_before = nullptr, m_view = nullptr, m_failing = nullptr;
};
