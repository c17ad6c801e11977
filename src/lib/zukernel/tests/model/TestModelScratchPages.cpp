// Scratch page files of loaded models: each kernel's models page their
// geometry to files of their own while they are built; once the root
// partition is brought up to date their page-out jobs are gone, and what
// was written still pages back in.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../zugl/tests/strip/ZuglTestStrips.h"
#include "ModelTestSupport.h"
#include "document/LcOpScratchPageFile.h"
#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "light/LcOaLight.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPageOutProgress.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "string/LcUWideStringBuffer.h"
#include "strip/ZuglTriStripSet.h"
#include "viewer/LcOaViewer.h"

namespace
{

using modeltest::MakeBoxModel;
using modeltest::ModelKernel;

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += (char)*text;
    return out;
}

int CountFiles(const std::string &folder)
{
    int n = 0;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            n += entry->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

class NeverStop : public LcUPageOutProgress
{
protected:
    int IShouldStop(int) override { return 0; }
};

class ModelScratchPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        ZuglTriStripSet::Initialise();
        char folder[] = "/tmp/tk-model-scratch-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_saved_temp = Narrow(LcUSysFile::GetOverrideTempDir());
        m_temp = std::u16string(m_folder.begin(), m_folder.end());
        LcUSysFile::SetOverrideTempDir(reinterpret_cast<const unsigned short *>(m_temp.c_str()), 0);
        LcUWideStringBuffer autoDelete;
        ASSERT_TRUE(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &autoDelete));
        m_auto_delete = Narrow(autoDelete.GetString());
    }
    void TearDown() override
    {
        std::u16string saved(m_saved_temp.begin(), m_saved_temp.end());
        LcUSysFile::SetOverrideTempDir(reinterpret_cast<const unsigned short *>(saved.c_str()), 0);
        LcUSysFilePosix::RemoveTree(m_folder);
        ZuglTriStripSet::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    std::string m_folder;
    std::string m_auto_delete;
    std::string m_saved_temp;
    std::u16string m_temp;
};

TEST_F(ModelScratchPages, EachKernelPagesToItsOwnFileUntilTheRootIsUpdated)
{
    ModelKernel first, second;
    ModelKernel *kernels[2] = {&first, &second};
    LcOpModel *models[2];
    LcOpScratchPageFile *pages[2];
    ZuglGeomRef *refs[2];
    for (int k = 0; k < 2; ++k) {
        models[k] = MakeBoxModel(k ? u"b" : u"a", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(1, 0, 0));
        pages[k] = new LcOpScratchPageFile(kernels[k]->GetFileURL());
        models[k]->GetScene()->SetScratchGeomPageFile(pages[k]);
        // Geometry a plug-in built while loading, handed to the scene's
        // page file and paged out under memory pressure.
        refs[k] = new ZuglGeomRef;
        refs[k]->Ref();
        ZuglTriStripSet *cube = MakeCube(1.0f + (float)k);
        refs[k]->SetGeometry(cube);
        EXPECT_EQ(pages[k]->AddGeometry(refs[k]), 1);
        NeverStop never;
        EXPECT_EQ(pages[k]->GetPageOut()->PageOut(0, 0, 0, LcOpScratchPageOut::kPageOutLevel, &never), 1);
        EXPECT_EQ(refs[k]->GetPageId(), 1u);
        EXPECT_EQ(refs[k]->LoadedGeometry(), nullptr);
    }
    // Each page file's name went once it was open.
    EXPECT_EQ(CountFiles(m_auto_delete), 0);
    EXPECT_NE(Narrow(pages[0]->GetFileName().GetString()), Narrow(pages[1]->GetFileName().GetString()));

    for (int k = 0; k < 2; ++k) {
        kernels[k]->Show({models[k]});
        EXPECT_EQ(pages[k]->GetPageOut(), nullptr);
        EXPECT_TRUE(pages[k]->IsComplete());
        // Paged in from the kernel's own file.
        const ZuglGeometry *read = refs[k]->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        ASSERT_NE(read, nullptr);
        refs[k]->Unref();
    }
    // The references are gone; the scenes drop the files with the kernels.
    first.DeleteKernelContents();
    second.DeleteKernelContents();
    EXPECT_EQ(CountFiles(m_auto_delete), 0);
}

} // namespace
