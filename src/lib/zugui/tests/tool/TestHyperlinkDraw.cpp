// Links drawn as labels over a real picture (the off-screen viewer, Mesa):
// two links whose labels cover the same pixels are both drawn, the nearer
// on top, and with hyperlinks off no label is drawn.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <array>
#include <memory>

#include "../offscreen/OffscreenTestSupport.h"
#include "text/LcOmImageList.h"
#include "text/LcOmTexture2d.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "tool/LcOmWin32OverlayTool.h"

namespace
{

using offscreentest::OffscreenFixture;
using offscreentest::Pixel;
using Rgb = std::array<unsigned char, 3>;

class HyperlinkDraw : public OffscreenFixture
{
protected:
    void SetUp() override
    {
        OffscreenFixture::SetUp();
        m_kernel->CreateTools();
        m_tool = dynamic_cast<LcOmWin32HyperlinkTool *>(m_kernel->EditHyperLinkTool());
        ASSERT_NE(m_tool, nullptr);
        for (QColor colour : {QColor(255, 0, 0), QColor(0, 255, 0)}) {
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(colour);
            m_icons.Add(icon);
        }
        m_red = std::make_unique<LcOmTexture2d>(&m_icons, 0);
        m_green = std::make_unique<LcOmTexture2d>(&m_icons, 1);
    }
    void TearDown() override
    {
        m_kernel->DestroyTools();
        OffscreenFixture::TearDown();
    }

    // Two links on the line from the eye through the cube's centre, the red
    // one at redT and the green one at greenT of the way to the centre.
    void AddLinks(double redT, double greenT)
    {
        const LcLPos3f eye(3.0, 2.4, 5.5);
        for (auto [t, icon] : {std::pair{redT, m_red.get()}, std::pair{greenT, m_green.get()}}) {
            auto link = std::make_unique<LcOmWin32Hyperlink>();
            link->m_name = reinterpret_cast<const unsigned short *>(u"link");
            link->m_target = reinterpret_cast<const unsigned short *>(u"http://a.example/");
            link->m_anchor = LcLPos3f(eye[0] * (1 - t), eye[1] * (1 - t), eye[2] * (1 - t));
            link->m_icon = icon;
            m_tool->AddLink(std::move(link));
        }
    }

    Rgb Centre()
    {
        auto viewer = MakeViewer(64, 64, 1);
        viewer->SetView(m_kernel.get(), &m_view);
        viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        return Pixel(*viewer, 32, 32);
    }

    LcOmWin32HyperlinkTool *m_tool = nullptr;
    LcOmImageList m_icons{16, 16};
    std::unique_ptr<LcOmTexture2d> m_red, m_green;
};

TEST_F(HyperlinkDraw, TheNearerOfTwoOverlappingLabelsLiesOnTop)
{
    const Rgb cube = Centre();
    EXPECT_NE(cube, (Rgb{255, 0, 0}));
    EXPECT_NE(cube, (Rgb{0, 255, 0}));

    // A rebuild finds no links on the cube; two are added by hand.
    m_tool->SetHyperlinksEnabled(1);
    m_tool->RecalculateData();
    ASSERT_EQ(m_tool->GetLinks().size(), 0u);
    AddLinks(0.5, 1.5);
    EXPECT_EQ(Centre(), (Rgb{255, 0, 0})) << "red is nearer";
    ASSERT_EQ(m_tool->GetDrawn().size(), 2u);
    EXPECT_EQ(m_tool->GetDrawn()[0]->m_icon, m_red.get());

    // A rebuild finds no links on the cube; two are added by hand.
    m_tool->SetHyperlinksEnabled(1);
    m_tool->RecalculateData();
    ASSERT_EQ(m_tool->GetLinks().size(), 0u);
    AddLinks(1.5, 0.5);
    EXPECT_EQ(Centre(), (Rgb{0, 255, 0})) << "green is nearer";

    m_tool->SetHyperlinksEnabled(0);
    EXPECT_EQ(Centre(), cube) << "hyperlinks off: no labels";
}

TEST_F(HyperlinkDraw, OverlayTextLinesSitAtTheEdgeTheyArePlacedAt)
{
    auto *overlay = dynamic_cast<LcOmWin32OverlayTool *>(m_kernel->EditOverlayTool());
    ASSERT_NE(overlay, nullptr);
    // White ink in the top and bottom bands of a 96-pixel picture.
    auto ink = [this]() {
        auto viewer = MakeViewer(96, 96, 1);
        viewer->SetView(m_kernel.get(), &m_view);
        viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        std::pair<int, int> count{0, 0};
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                Rgb p = Pixel(*viewer, x, y);
                if (p[0] <= 200 || p[1] <= 200 || p[2] <= 200)
                    continue;
                if (y < 32)
                    ++count.first;
                else if (y >= 64)
                    ++count.second;
            }
        return count;
    };
    EXPECT_EQ(ink(), (std::pair<int, int>{0, 0})) << "nothing white before the text";
    const unsigned short *text = reinterpret_cast<const unsigned short *>(u"WWWWW\nWWWWW");
    overlay->SetDisplayText(text, LcLVec3f(1.0, 1.0, 1.0), LcOpOverlayTool::ePOSITION_TOP);
    overlay->SetEnabled(1);
    auto top = ink();
    EXPECT_GT(top.first, 0);
    EXPECT_EQ(top.second, 0);
    overlay->SetDisplayText(text, LcLVec3f(1.0, 1.0, 1.0), LcOpOverlayTool::ePOSITION_BOTTOM);
    auto bottom = ink();
    EXPECT_EQ(bottom.first, 0);
    EXPECT_GT(bottom.second, 0);
}

} // namespace
