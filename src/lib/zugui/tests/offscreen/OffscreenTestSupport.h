// Pieces for the off-screen viewer tests: a desktop kernel that shows a
// generated cube as a document load would, a fixture that starts what a
// viewing program starts and keeps its files in a private folder, and
// helpers that turn the viewer's bitmap (blue, green, red, bottom row
// first, rows padded to 4 bytes) into files that outside tools read.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "TkTestCommandOutput.h"
#include "TkViewingStart.h"
#include "context/ZuglImage.h"
#include "imageformat/LcOpImageHeader.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "offscreen/LcOmDIBViewer.h"
#include "standard/LcOpBackgroundElement.h"
#include "state/LcOpAutoLock.h"
#include "views/LcOpAnonView.h"
#include "zukernel/tests/model/ModelTestSupport.h"

namespace offscreentest
{

// The review's background, and the bytes it becomes in an 8-bit picture.
constexpr double kBackground[3] = {0.2, 0.4, 0.6};
constexpr unsigned char kBackgroundBytes[3] = {51, 102, 153};

// A desktop kernel (of type Kernel) that takes models as a load leaves
// them.
template <class Kernel>
class CubeKernelOf : public Kernel
{
public:
    void Show(LcOpModel *model)
    {
        const int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            this->DeleteElement(view, lock);
        }
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        model->GetPartition()->Update();
        this->AppendModel(model);
        this->AddSceneInitialView(model);
        this->SetRootPartition(model->GetPartition());
        model->ApplyToPartition(model->GetPartition());
        this->UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        this->AddDefaultSceneLights();
    }
    void SetBackground(double r, double g, double b)
    {
        const int index = LcOpElement::FindElement(LcOpBackgroundElement::kClassName);
        LcOpAutoLock lock(LcOpElement::GetClass(index), this, 0);
        if (auto *background = static_cast<LcOpBackgroundElement *>(this->EditElement(index, lock)))
            background->SetColor(LcLVec3f(r, g, b));
    }
};
using CubeKernel = CubeKernelOf<LcOmWin32KernelEx>;

class OffscreenFixture : public ::testing::Test, protected ScratchFolder
{
protected:
    void SetUp() override
    {
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmDIBViewer::Initialise();
        m_kernel = std::make_unique<CubeKernel>();
        m_kernel->Show(modeltest::MakeBoxModel(u"cube", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1),
                                               LcLVec3f(0.9, 0.3, 0.1)));
        m_kernel->SetBackground(kBackground[0], kBackground[1], kBackground[2]);
        // Seen from above and to the side, so that every edge of the cube
        // crosses pixels at a slant.
        *m_view.EditViewPoint() = *m_kernel->GetCurrentView();
        LcNvCamera *camera = m_view.EditViewPoint()->EditCamera();
        camera->SetPosition(LcLPos3f(3.0, 2.4, 5.5));
        camera->PointAt(LcLPos3f(0, 0, 0));
        ASSERT_TRUE(MakeScratch("tkoffscreen"));
    }
    void TearDown() override
    {
        m_kernel.reset();
        LcOmDIBViewer::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
        RemoveScratch();
    }


    // A begun viewer of the cube kernel, width × height, passes passes.
    std::unique_ptr<LcOmDIBViewer> MakeViewer(int width, int height, int passes)
    {
        auto viewer = std::make_unique<LcOmDIBViewer>(width, height, m_kernel.get(), nullptr);
        viewer->SetNumAAPasses(passes);
        EXPECT_EQ(viewer->BeginImage(), 1) << viewer->GetErrorText();
        return viewer;
    }

    std::unique_ptr<CubeKernel> m_kernel;
    LcOpAnonView m_view;
};

// The pixel at column x, row y counted from the top, as red, green, blue.
inline std::array<unsigned char, 3> Pixel(const LcOmDIBViewer &viewer, int x, int y)
{
    const LcOpImageHeader &header = *viewer.GetBitmapInfo();
    const unsigned row = LcOpImageHeader::GetPaddedRowSize(header.GetWidth(), LcOpImageHeader::eRGB);
    const unsigned char *p =
        viewer.GetBitmap()->GetPixels() + size_t(header.GetHeight() - 1 - unsigned(y)) * row + size_t(x) * 3;
    return {p[2], p[1], p[0]};
}

// The bitmap as a ZuglImage (RGBA, top row first, opaque).
inline void ToImage(const LcOmDIBViewer &viewer, ZuglImage *image)
{
    const LcOpImageHeader &header = *viewer.GetBitmapInfo();
    image->SetSize(int(header.GetWidth()), int(header.GetHeight()));
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
            const auto rgb = Pixel(viewer, x, y);
            unsigned char *out = image->EditPixel(x, y);
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out[3] = 255;
        }
}

// Writes the bitmap as a binary PPM (P6); 1 on success.
inline int WritePPM(const LcOmDIBViewer &viewer, const std::string &path)
{
    const LcOpImageHeader &header = *viewer.GetBitmapInfo();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fprintf(file, "P6\n%u %u\n255\n", header.GetWidth(), header.GetHeight());
    for (unsigned y = 0; y < header.GetHeight(); ++y)
        for (unsigned x = 0; x < header.GetWidth(); ++x) {
            const auto rgb = Pixel(viewer, int(x), int(y));
            std::fwrite(rgb.data(), 1, 3, file);
        }
    return std::fclose(file) == 0;
}

// Keeps a copy of the picture when TK_OFFSCREEN_PNG_DIR names a folder.
inline void KeepPicture(const LcOmDIBViewer &viewer, const std::string &name)
{
    const char *dir = std::getenv("TK_OFFSCREEN_PNG_DIR");
    if (!dir || !*dir)
        return;
    ZuglImage image;
    ToImage(viewer, &image);
    image.WritePNG((std::string(dir) + "/" + name + ".png").c_str());
}

} // namespace offscreentest
