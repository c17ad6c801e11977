// LightTestKit: a real review for the light and clip-plane tests. A small
// published plant written by the project's own writer is opened by a desktop
// kernel started as a viewing program starts; the kernel's lock set hands
// out the automation locks, and an off-screen viewer draws the review so a
// test can see what a change through an automation object did to the
// picture. A watcher counts the changes the kernel passes on, and a holder
// that never gives its lock up makes the kernel refuse a write lock.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TkPlantBuilder.h"
#include "TkViewingStart.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "element/LcOpElement.h"
#include "imageformat/LcOpImageHeader.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "light/tkLightsColl.h"
#include "lock/LcOcomLockSet.h"
#include "offscreen/LcOmDIBViewer.h"
#include "partition/LcOaPartition.h"
#include "values/ValueTestKit.h"
#include "views/LcOpAnonView.h"

namespace lighttest
{

// Counts the notifications of the parts it watches.
class Watcher : public LcOpNotify
{
public:
    void Notify(unsigned parts, Access access) override
    {
        if (access == eACCESS_NOTIFY)
            m_parts |= parts, ++m_count;
    }
    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *) override {}
    unsigned m_parts = 0;
    int m_count = 0;
};

// Holds a write lock and never gives it up.
class Holder : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 0; }
    void Revoke(LcOpLock *) override {}
};

// Writes a published plant of about `triangles` triangles; "" on success.
inline std::string WritePlant(const std::string &path, std::uint64_t triangles)
{
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(triangles);
    LcOpTkdDocument document;
    document.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return "the plant's partition could not be built";
    document.EditSceneProps().SetBackgroundColor(LcLVec3f(0.0, 0.0, 0.0));
    std::u16string name(path.begin(), path.end());
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &document, nullptr) !=
        LcOpTkdWriter::eSAVED)
        return "the writer failed";
    return "";
}

// The sum of every channel of every pixel of a drawn picture, and of the
// pixels of one rectangle.
struct Picture
{
    std::vector<unsigned char> rgb; // top row first
    int width = 0, height = 0;
    long Sum(int x0, int y0, int x1, int y1) const
    {
        long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
        return sum;
    }
    long Sum() const { return Sum(0, 0, width, height); }
    // Pixels that are not the black background in columns [x0, x1).
    int Lit(int x0, int x1) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char *p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                n += p[0] || p[1] || p[2];
            }
        return n;
    }
};

class Review : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zucontrol-lights-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_folder = pattern;
        TkStartViewing();
        const std::string written = WritePlant(s_folder + "/plant.tkd", 4000);
        TkEndViewing();
        ASSERT_EQ(written, "");
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder, ignored);
        s_folder.clear();
    }

    void SetUp() override
    {
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmDIBViewer::Initialise();
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        ASSERT_EQ(Open() & 0xffc0, 0);
        InstallLockSet(m_kernel.get());
        ASSERT_NE(Partition(), nullptr);
    }
    void TearDown() override
    {
        m_kernel.reset();
        LcOmDIBViewer::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }

    // Opens the plant again: the scene is replaced and every lock but the
    // permanent one is invalidated.
    int Open()
    {
        const std::string path = s_folder + "/plant.tkd";
        std::u16string name(path.begin(), path.end());
        return m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr);
    }

    LcOaPartition *Partition() const { return m_kernel->EditRootPartition(); }
    LcOcomLockSet &Locks() const { return *LcOcomLockSet::Of(m_kernel.get()); }
    static const LcOpElementClass *ElementClass(const char *name)
    {
        return LcOpElement::GetClass(LcOpElement::FindElement(name));
    }

    // The scene lights as a script gets them.
    LcAuPtr<IDispatch> SceneLights() { return tkLightsColl::SceneLights(m_kernel.get()); }

    // The review drawn off screen from its current view, through `view`'s
    // clip planes when one is given.
    Picture Draw(const LcOpAnonView *view = nullptr)
    {
        LcOpAnonView current;
        *current.EditViewPoint() = *m_kernel->GetCurrentView();
        // Lit by the scene's lights alone, without the viewer's headlight.
        current.EditViewPoint()->SetLighting(LcNvViewPoint::eLIGHTING_USER);
        if (view)
            *current.EditClipPlanes() = view->GetClipPlanes();
        LcOmDIBViewer viewer(kSize, kSize, m_kernel.get(), nullptr);
        viewer.SetNumAAPasses(1);
        Picture p;
        EXPECT_EQ(viewer.BeginImage(), 1) << viewer.GetErrorText();
        viewer.SetView(m_kernel.get(), &current);
        viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
        const LcOpImageHeader &header = *viewer.GetBitmapInfo();
        const unsigned row = LcOpImageHeader::GetPaddedRowSize(header.GetWidth(), LcOpImageHeader::eRGB);
        p.width = int(header.GetWidth());
        p.height = int(header.GetHeight());
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const unsigned char *q =
                    viewer.GetBitmap()->GetPixels() + size_t(p.height - 1 - y) * row + size_t(x) * 3;
                p.rgb.insert(p.rgb.end(), {q[2], q[1], q[0]});
            }
        return p;
    }

    static constexpr int kSize = 96;
    static inline std::string s_folder;
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
};

// A double member's value, or NaN when the call failed.
inline double GetR8(IDispatch *obj, const char *name)
{
    CallResult r = InvokeName(obj, name, DISPATCH_PROPERTYGET);
    return r.hr == S_OK && r.value.vt == VT_R8 ? r.value.dblVal : std::nan("");
}

inline VARIANT_BOOL GetBool(IDispatch *obj, const char *name)
{
    CallResult r = InvokeName(obj, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << name;
    return r.value.vt == VT_BOOL ? r.value.boolVal : VARIANT_BOOL(42);
}

inline std::int32_t GetI4(IDispatch *obj, const char *name)
{
    CallResult r = InvokeName(obj, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << name;
    return r.value.vt == VT_I4 ? r.value.lVal : -12345;
}

// An object member's result (null when the call failed).
inline LcAuPtr<IDispatch> GetObj(IDispatch *obj, DISPID id, std::uint16_t flags = DISPATCH_PROPERTYGET,
                                 std::vector<LcAuVariant> args = {})
{
    CallResult r = InvokeId(obj, id, flags, std::move(args));
    EXPECT_EQ(r.hr, S_OK) << r.description;
    if (r.value.vt == VT_DISPATCH || r.value.vt == VT_UNKNOWN) {
        IDispatch *d = nullptr;
        if (r.value.punkVal &&
            r.value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d)) == S_OK)
            return LcAuPtr<IDispatch>::Adopt(d);
    }
    return {};
}

inline LcAuPtr<IDispatch> GetObj(IDispatch *obj, const char *name, std::uint16_t flags = DISPATCH_PROPERTYGET,
                                 std::vector<LcAuVariant> args = {})
{
    return GetObj(obj, IdOf(obj, name), flags, std::move(args));
}

// The item at a one-based index of a collection.
inline LcAuPtr<IDispatch> Item(IDispatch *coll, int i)
{
    return GetObj(coll, DISPID(0), DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)});
}

inline std::vector<double> Triple(IDispatch *value)
{
    return {GetR8(value, "data1"), GetR8(value, "data2"), GetR8(value, "data3")};
}

inline LcAuVariant Bool(VARIANT_BOOL b)
{
    LcAuVariant v;
    v.vt = VT_BOOL;
    v.boolVal = b;
    return v;
}

} // namespace lighttest
