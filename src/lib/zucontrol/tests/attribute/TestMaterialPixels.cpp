// A material that arrives after a document was loaded, and a colour changed
// in place through a material's live vector, both reach the drawn picture:
// two plain boxes published by the project's own writer, read by a desktop
// kernel and drawn off screen by its viewer; one box takes a green
// material through its attribute collection, then turns red through the
// material's diffuse and ambient vectors, while the other keeps its look.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "TkViewingStart.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/tkOaRichAttributes.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "imageformat/LcOpImage.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "lock/LcOcomLockSet.h"
#include "offscreen/LcOmDIBViewer.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOcomAttributeRef.h"
#include "values/ValueTestKit.h"
#include "vector/LcLUnitVec3f.h"
#include "wrapper/tkCreateObject.h"
#include "zugui/tests/viewer/ViewerTestSupport.h"

namespace
{

constexpr int kSize = 96;
using Pixels = std::vector<std::array<unsigned char, 3>>;

// A box from lo to hi with outward normals and no colours of its own.
LcOaExGeometry *Box(const LcLPos3f &lo, const LcLPos3f &hi)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(LcOaGeometryImpl::eNORMALS, 0);
    auto corner = [&](int i) {
        return LcLPos3f((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]);
    };
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        const LcLUnitVec3f n(normals[f][0], normals[f][1], normals[f][2]);
        for (int k : {0, 1, 2, 0, 2, 3}) {
            store.Normal(n);
            store.TriangleVertex(corner(quads[f][k]));
        }
    }
    store.End();
    auto *box = new LcOaExGeometry;
    box->AddGeometry(&store);
    return box;
}

// Pixels whose channel `c` stands out of the other two.
int Dominant(const Pixels &pixels, int c)
{
    int n = 0;
    for (const auto &p : pixels)
        if (p[c] > p[(c + 1) % 3] + 60 && p[c] > p[(c + 2) % 3] + 60)
            ++n;
    return n;
}

class MaterialPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmDIBViewer::Initialise();
        ASSERT_FALSE(m_folder.Path().empty());
        auto *root = new LcOaPartition;
        root->AddChild(Box(LcLPos3f(-3, -1, -1), LcLPos3f(-1, 1, 1)));
        root->AddChild(Box(LcLPos3f(1, -1, -1), LcLPos3f(3, 1, 1)));
        LcOpTkdDocument document;
        document.SetPartition(root);
        ASSERT_EQ(root->Update(), 1);
        document.EditSceneProps().SetBackgroundColor(LcLVec3f(0, 0, 0));
        const std::string path = m_folder.Path() + "/boxes.tkd";
        const std::u16string name(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &document, nullptr),
                  LcOpTkdWriter::eSAVED);
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        ASSERT_EQ(
            m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr) & 0xffc0, 0);
        InstallLockSet(m_kernel.get());
        m_viewer = std::make_unique<LcOmDIBViewer>(kSize, kSize, m_kernel.get(), nullptr);
        ASSERT_EQ(m_viewer->BeginImage(), 1) << m_viewer->GetErrorText();
        m_kernel->SetViewer(m_viewer.get());
        LcOaPartition *loaded = m_kernel->EditRootPartition();
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetNumChildren(), 2);
        m_right = loaded->GetChild(1);
    }
    void TearDown() override
    {
        if (m_kernel)
            m_kernel->SetViewer(nullptr);
        m_viewer.reset();
        m_kernel.reset();
        LcOmDIBViewer::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }

    Pixels Render()
    {
        m_viewer->SetView(m_kernel.get());
        m_viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        const unsigned row = LcOpImageHeader::GetPaddedRowSize(kSize, LcOpImageHeader::eRGB);
        Pixels pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char *p =
                    m_viewer->GetBitmap()->GetPixels() + size_t(kSize - 1 - y) * row + size_t(x) * 3;
                pixels.push_back({p[2], p[1], p[0]});
            }
        return pixels;
    }
    // The right box's attributes as a script gets them.
    LcAuPtr<IDispatch> RightAttributes()
    {
        IDispatch *node = nullptr;
        EXPECT_EQ(CreateNodeObject(m_right, &node, false, LcOcomLockSet::Of(m_kernel.get())->GetWritable()),
                  S_OK);
        LcAuPtr<IDispatch> n = LcAuPtr<IDispatch>::Adopt(node);
        CallResult r = InvokeName(n.Get(), "Attributes", DISPATCH_METHOD);
        EXPECT_EQ(r.hr, S_OK);
        return r.value.vt == VT_DISPATCH ? LcAuPtr<IDispatch>(r.value.pdispVal) : LcAuPtr<IDispatch>();
    }

    viewertest::ScratchFolder m_folder;
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
    std::unique_ptr<LcOmDIBViewer> m_viewer;
    LcOaNode *m_right = nullptr;
};

TEST_F(MaterialPixels, AMaterialAddedAfterLoadAndALiveColourChangeShowInThePicture)
{
    const Pixels plain = Render();
    ASSERT_EQ(Dominant(plain, 1), 0);
    ASSERT_EQ(Dominant(plain, 0), 0);
    int drawn = 0;
    for (const auto &p : plain)
        drawn += p != std::array<unsigned char, 3>{0, 0, 0};
    ASSERT_GT(drawn, 200);

    // A host hands a new green material to the box's attributes.
    auto *green = new LcOaExMaterial;
    green->SetAmbientColor(LcLVec3f(0, 0.6, 0));
    green->SetDiffuseColor(LcLVec3f(0, 1, 0));
    auto *ref = new LcOcomAttributeRef(green, LcOaExMaterial::GetClassType(), true);
    tkOaMaterial *w = nullptr;
    ASSERT_EQ(tkOaMaterial::CreateInstance(&w), S_OK);
    w->Attach(ref, LcOcomLockSet::Of(m_kernel.get())->GetPermanent(), true);
    LcAuPtr<IDispatch> material =
        LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(static_cast<ItkOaMaterial *>(w)));
    LcAuPtr<IDispatch> attributes = RightAttributes();
    ASSERT_TRUE(attributes);
    LcAuVariant arg;
    arg.vt = VT_DISPATCH;
    arg.pdispVal = material.Get();
    material->AddRef();
    ASSERT_EQ(InvokeName(attributes.Get(), "Add", DISPATCH_METHOD, {arg}).hr, S_OK);
    const Pixels painted = Render();
    const int greenPixels = Dominant(painted, 1);
    // The right box is green; the left one, and the rest, as before.
    EXPECT_GT(greenPixels, drawn / 4);
    EXPECT_LT(greenPixels, drawn);
    int changed = 0, leftChanged = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != painted[i]) {
            ++changed;
            leftChanged += int(i % kSize) < kSize / 2;
        }
    EXPECT_EQ(leftChanged, 0);
    // Lit faces are green; a few edge pixels blend with the background.
    EXPECT_GT(greenPixels, changed * 8 / 10);

    // The material's live colour vectors change it in place, and the
    // picture follows without another call.
    RunLua({{"material", material.Get()}}, R"(
        assert(material.DiffuseColor.data2 == 1)
        material.DiffuseColor:SetValue(1, 0, 0)
        material.AmbientColor.data1 = 0.6
        material.AmbientColor.data2 = 0
    )");
    const Pixels red = Render();
    EXPECT_GT(Dominant(red, 0), changed * 8 / 10);
    EXPECT_EQ(Dominant(red, 1), 0);
}

} // namespace
