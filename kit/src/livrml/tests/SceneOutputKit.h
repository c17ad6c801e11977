// The kit a scene output test runs over: the shipped library started as a
// host starts it, the session manager opened over its data, the scene
// output modules installed after, and a folder of the test's own.
#pragma once

#include "KitHost.h"
#include "lipoly.h"
#include "lishader.h"
#include "livrml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

LI_EXPORT LtStatus LiEntryQuickTimeVR(LtNat32, LtData *);

class SceneOutputKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVRMLOutput), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryQuickTimeVR), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        std::string pattern = ::testing::TempDir() + "sceneoutXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        LiViewSet(nullptr);
        for (LtView v : views_)
            LiViewDestroy(v);
        LiSystemTerminate();
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    // Makes the primitives the kit's current list.
    void Show(std::vector<LtPrimitive> shown)
    {
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = LiPrimitiveListCreate(LtNat32(shown.size()), shown.data());
        ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    }
    LtPrimitive Keep(LtPrimitive p)
    {
        if (p)
            made_.push_back(p);
        return p;
    }
    // A perspective view (projection 2) or a parallel one (1), current.
    LtView CurrentView(const RoadCamera &camera, LtNat32 projection = 2)
    {
        LtView view = RoadViewCreate(camera);
        if (!view)
            return nullptr;
        views_.push_back(view);
        if (projection != 2)
            LiViewSetPinhole(view, camera.from, camera.to, camera.up, projection, camera.angle);
        LiViewSetClipping(view, 0.1, 100);
        LiViewSet(view);
        return view;
    }
    std::string Path(const std::string &name) const { return folder_ + "/" + name; }
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string folder_;
    LtReference *list_ = nullptr;
    std::vector<LtPrimitive> made_;
    std::vector<LtMaterial> materials_;
    std::vector<LtView> views_;
};
