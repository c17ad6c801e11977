// SceneTestKit: a real review kernel with a plant loaded from a document the
// project's own writer published into a private folder, the kernel's lock
// set installed, and the kernel's own walk of the scene to compare the
// automation walk against.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TkPlantBuilder.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "lock/LcOcomLockSet.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOaGroup.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "status/LcOpFileStatus.h"
#include "values/ValueTestKit.h"
#include "viewer/LcOaViewer.h"
#include "wrapper/tkCreateObject.h"

namespace scenetest
{

inline std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}
inline const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// One node of the kernel's own depth-first walk (children in order).
struct KernelNode
{
    LcOaNode *node;
    std::vector<int> indices; // zero-based child positions below the root
};

inline std::vector<KernelNode> KernelWalk(LcOaNode *root)
{
    std::vector<KernelNode> out;
    std::vector<KernelNode> work{{root, {}}};
    while (!work.empty()) {
        KernelNode n = work.back();
        work.pop_back();
        out.push_back(n);
        if (n.node->IsGroup()) {
            auto *g = static_cast<LcOaGroup *>(n.node);
            for (int i = g->GetNumChildren() - 1; i >= 0; --i) {
                KernelNode c{g->GetChild(i), n.indices};
                c.indices.push_back(i);
                work.push_back(c);
            }
        }
    }
    return out;
}

class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOaPublishAttribute::Initialise();
        LcOpDB::LoadPlugins(nullptr, 0);
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zucontrol-scene-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_kernel = new LcOpKernel;
        InstallLockSet(m_kernel);
    }
    void TearDown() override
    {
        delete m_kernel;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        LcOpDB::ReleasePlugins();
        LcOaPublishAttribute::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    // Publishes a plant of about `triangles` triangles in `units` (the
    // kernel's linear unit numbers) as `name` in the test's folder.
    std::string WritePlant(const std::string &name, std::uint64_t triangles, int units = 0)
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(triangles);
        root->SetLinearUnits(units);
        LcOpTkdDocument document;
        document.SetPartition(root);
        root->Unref();
        EXPECT_EQ(root->Update(), 1);
        std::string path = m_folder + "/" + name;
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &document, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }
    // Loads a document into the kernel (a scene reset for every wrapper
    // made before).
    void Load(const std::string &path)
    {
        LcOpDummyProgress progress;
        ASSERT_EQ(m_kernel->LoadFile(W(Wide(path)), &progress), LcOpFileStatus::eLOADED);
        ASSERT_NE(m_kernel->GetPartition(), nullptr);
    }
    void LoadPlant(std::uint64_t triangles = 3000, int units = 0)
    {
        Load(WritePlant("plant-" + std::to_string(m_documents++) + ".tkd", triangles, units));
    }

    LcOcomLockSet &Locks() { return *LcOcomLockSet::Of(m_kernel); }
    LcOaPartition *Root() { return m_kernel->EditRootPartition(); }

    // A node's wrapper under `lock` (the state's read-only lock by default,
    // as the state hands the root partition out).
    LcAuPtr<IDispatch> Wrap(LcOaNode *node, const LcOcomLockRef *lock = nullptr)
    {
        IDispatch *d = nullptr;
        EXPECT_EQ(CreateNodeObject(node, &d, false, lock ? *lock : Locks().GetReadOnly()), S_OK);
        return LcAuPtr<IDispatch>::Adopt(d);
    }
    LcAuPtr<IDispatch> Partition() { return Wrap(Root()); }

    std::string m_folder;
    LcOpKernel *m_kernel = nullptr;
    int m_documents = 0;
};

// The object a call handed back.
inline LcAuPtr<IDispatch> ObjectOf(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    if (r.value.vt == VT_DISPATCH)
        return LcAuPtr<IDispatch>(r.value.pdispVal);
    if (r.value.vt == VT_UNKNOWN && r.value.punkVal) {
        IDispatch *d = nullptr;
        r.value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
        return LcAuPtr<IDispatch>::Adopt(d);
    }
    return {};
}

inline std::string Str(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    return r.value.vt == VT_BSTR ? LcAuNarrowBstr(r.value.bstrVal) : std::string("<not a string>");
}

inline std::string Narrow(const unsigned short *text)
{
    if (!text)
        return "";
    std::u16string w(reinterpret_cast<const char16_t *>(text));
    std::string out;
    for (char16_t c : w)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace scenetest
