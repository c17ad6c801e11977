// Adding to and taking from an open review: appended models join the loaded
// one under a new group root (the root stays once it is a group), merging a
// model that is loaded adds none, a file that fails is reported while the
// others are still added, file sets bring their lighting once, and removing
// whole models leaves the last model's own partition as the root, converts
// its units and clears undo. Updating with unchanged sources does nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../document/TkdTestBoxes.h"
#include "KernelDocumentTest.h"
#include "ListSetPlugin.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "status/LcOpFileStatus.h"

namespace
{

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

LcUWideString Name(const std::string &path)
{
    return LcUWideString(W(Wide(path)));
}

class CountingProgress : public LcOpDummyProgress
{
public:
    int ProgressError(int code, const unsigned short *, int) override
    {
        m_codes.push_back(code);
        return 1;
    }
    std::vector<int> m_codes;
};

class CountingKernel : public LcOpKernel
{
public:
    void ModelUnitsChanged(int oldUnits, int newUnits) override
    {
        m_unit_changes.push_back({oldUnits, newUnits});
        LcOpKernel::ModelUnitsChanged(oldUnits, newUnits);
    }
    std::vector<std::pair<int, int>> m_unit_changes;
};

class KernelAppend : public KernelDocumentTest
{
protected:
    KernelAppend() : KernelDocumentTest("tk-kernel-append") {}

    // A published document of boxes; boxes × groups × 12 triangles.
    std::string Publish(const std::string &name, int boxes, int groups, int units = 0)
    {
        LcOpTkdDocument doc;
        EXPECT_EQ(TkdFillBoxes(&doc, boxes, groups), 1);
        doc.GetPartition()->SetLinearUnits(units);
        std::string path = Path(name);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }

    std::string List(const std::string &name, const std::vector<std::string> &models)
    {
        std::string path = Path(name);
        std::ofstream out(path);
        for (const std::string &model : models)
            out << model << "\n";
        return path;
    }

    static void Select(LcOpKernel *kernel, const std::vector<const LcOaPathLink *> &paths)
    {
        LcOpSelection selection;
        for (const LcOaPathLink *path : paths)
            selection.AddPath(path);
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), kernel, 0);
        ASSERT_TRUE(lock.IsLocked());
        auto *element = dynamic_cast<LcOpSelectionElement *>(
            kernel->EditElement(LcOpSelectionElement::GetClassIndex(), lock));
        ASSERT_NE(element, nullptr);
        element->Set(selection);
    }
};

TEST_F(KernelAppend, AppendedModelsJoinTheReviewUnderAGroupRoot)
{
    const std::string pumps = Publish("pumps.tkd", 3, 2);
    const std::string pipes = Publish("pipes.tkd", 1, 1);
    const std::string valves = Publish("valves.tkd", 2, 1);
    LcOpKernel kernel;
    CountingProgress progress;

    // Nothing to add is no failure; an empty review has nothing to add to.
    EXPECT_EQ(kernel.AppendFiles(0, nullptr, &progress), 1);
    EXPECT_EQ(kernel.AppendFile(Name(pipes), &progress), 0);
    EXPECT_EQ(kernel.GetFileCount(), 0);

    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    ASSERT_EQ(kernel.GetPartition(), kernel.GetModel(0)->GetPartition());
    EXPECT_EQ(kernel.IsModified(), 0);

    EXPECT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);
    EXPECT_TRUE(progress.m_codes.empty());
    ASSERT_EQ(kernel.GetFileCount(), 2);
    const LcOaPartition *root = kernel.GetPartition();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, kernel.GetModel(0)->GetPartition());
    EXPECT_EQ(root->GetNumChildren(), 2);
    EXPECT_EQ(root->GetNumTris(), (3u * 2u + 1u) * 12u);
    EXPECT_EQ(kernel.FileToPath(1)->GetNode(), kernel.GetModel(1)->GetPartition());
    EXPECT_EQ(kernel.PathToFile(kernel.FileToPath(0)), 0);
    EXPECT_EQ(kernel.IsSceneSetChanged(), 1);
    EXPECT_NE(kernel.IsModified(), 0);

    // A third model joins the same root; the current file stays the first.
    EXPECT_EQ(kernel.AppendFile(Name(valves), &progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 3);
    EXPECT_EQ(kernel.GetPartition(), root);
    EXPECT_EQ(root->GetNumChildren(), 3);
    EXPECT_EQ(root->GetNumTris(), (3u * 2u + 1u + 2u) * 12u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(kernel.GetCurrentFilename())), Wide(pumps));
}

TEST_F(KernelAppend, FailedFileIsReportedAndTheOthersAreStillAdded)
{
    const std::string pumps = Publish("pumps.tkd", 1, 1);
    const std::string pipes = Publish("pipes.tkd", 2, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);

    const LcUWideString names[] = {Name(m_folder + "/gone.tkd"), Name(pipes)};
    EXPECT_EQ(kernel.AppendFiles(2, names, &progress), 0);
    ASSERT_EQ(progress.m_codes.size(), 1u);
    EXPECT_EQ(progress.m_codes[0], LcOpFileStatus::eCANNOT_OPEN);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 3u * 12u);
}

TEST_F(KernelAppend, MergingALoadedModelAddsNoModel)
{
    const std::string pumps = Publish("pumps.tkd", 2, 1);
    const std::string pipes = Publish("pipes.tkd", 1, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    const LcOaPartition *root = kernel.GetPartition();

    EXPECT_EQ(kernel.MergeFile(Name(pumps), &progress), 1);
    EXPECT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(kernel.GetPartition(), root);

    // A model not loaded yet is added by a merge as by an append; merging
    // both again adds nothing.
    EXPECT_EQ(kernel.MergeFile(Name(pipes), &progress), 1);
    EXPECT_EQ(kernel.GetFileCount(), 2);
    const LcUWideString both[] = {Name(pumps), Name(pipes)};
    EXPECT_EQ(kernel.MergeFiles(2, both, &progress), 1);
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_TRUE(progress.m_codes.empty());
}

TEST_F(KernelAppend, AppendedFileSetBringsItsModelsAndLightsOnce)
{
    ASSERT_EQ(LcOpDB::LoadPlugin(new ListSetPlugin("tkappendset", u".tkappend"), LcOpDB::eLOAD_DEFAULT), 1);
    const std::string pumps = Publish("pumps.tkd", 1, 1);
    const std::string a = Publish("a.tkd", 1, 1);
    const std::string b = Publish("b.tkd", 2, 1);
    const std::string c = Publish("c.tkd", 3, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    const int lights = kernel.GetPartition()->GetNumLights();

    EXPECT_EQ(kernel.AppendFile(Name(List("three.tkappend", {a, b, c})), &progress), 1);
    EXPECT_TRUE(progress.m_codes.empty());
    ASSERT_EQ(kernel.GetFileCount(), 4);
    const LcOaPartition *root = kernel.GetPartition();
    EXPECT_EQ(root->GetNumChildren(), 4);
    EXPECT_EQ(root->GetNumTris(), (1u + 1u + 2u + 3u) * 12u);
    // Only the first model of the set carries lights, and none were added
    // twice.
    EXPECT_EQ(kernel.GetModel(2)->GetPartition()->GetNumLights(), 0);
    EXPECT_EQ(kernel.GetModel(3)->GetPartition()->GetNumLights(), 0);
    EXPECT_EQ(root->GetNumLights(), lights);

    // Merging the same set again adds none of its models.
    EXPECT_EQ(kernel.MergeFile(Name(List("again.tkappend", {a, b})), &progress), 1);
    EXPECT_EQ(kernel.GetFileCount(), 4);
}

TEST_F(KernelAppend, RemovingWholeModelsLeavesTheLastModelAsTheRoot)
{
    const std::string pumps = Publish("pumps.tkd", 2, 1, 2);
    const std::string pipes = Publish("pipes.tkd", 1, 1, 3);
    const std::string valves = Publish("valves.tkd", 3, 1, 2);
    CountingKernel kernel;
    CountingProgress progress;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    EXPECT_EQ(kernel.IsDeleteSelectionOk(), 0) << "the only model cannot go";
    const LcUWideString names[] = {Name(pipes), Name(valves)};
    ASSERT_EQ(kernel.AppendFiles(2, names, &progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 3);
    EXPECT_EQ(kernel.GetPartition()->GetLinearUnits(), 2);

    // Nothing selected, every model selected, or an item inside a model:
    // nothing is removed.
    EXPECT_EQ(kernel.IsDeleteSelectionOk(), 0);
    EXPECT_EQ(kernel.DeleteSelection(&progress), 0);
    Select(&kernel, {kernel.FileToPath(0), kernel.FileToPath(1), kernel.FileToPath(2)});
    EXPECT_EQ(kernel.IsDeleteSelectionOk(), 0);
    const LcOaPathLink *model2 = kernel.FileToPath(2);
    ASSERT_NE(model2, nullptr);
    const LcOaPathLink *inside = model2->GetFirstChild();
    ASSERT_NE(inside, nullptr);
    Select(&kernel, {inside});
    EXPECT_EQ(kernel.IsDeleteSelectionOk(), 0);
    EXPECT_EQ(kernel.GetFileCount(), 3);

    // One of three goes: the group root stays with two children.
    const LcOaPartition *root = kernel.GetPartition();
    Select(&kernel, {kernel.FileToPath(2)});
    EXPECT_EQ(kernel.IsDeleteSelectionOk(), 1);
    EXPECT_EQ(kernel.DeleteSelection(&progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetPartition(), root);
    EXPECT_EQ(root->GetNumChildren(), 2);
    EXPECT_EQ(root->GetNumTris(), (2u + 1u) * 12u);
    EXPECT_TRUE(kernel.GetSelection()->IsEmptySet());
    EXPECT_TRUE(kernel.GetUndoList().IsEmpty());

    // The first goes: the remaining model's own partition is the root, in
    // its own units, and the kernel hears of the change of units.
    kernel.m_unit_changes.clear();
    Select(&kernel, {kernel.FileToPath(0)});
    EXPECT_EQ(kernel.DeleteSelection(&progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(kernel.GetPartition(), kernel.GetModel(0)->GetPartition());
    EXPECT_EQ(
        std::u16string(reinterpret_cast<const char16_t *>(kernel.GetModel(0)->GetFilename().GetString())),
        Wide(pipes));
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 12u);
    EXPECT_EQ(kernel.m_unit_changes, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_GT(kernel.GetPartition()->GetNumLights(), 0);
    EXPECT_EQ(kernel.IsSceneSetChanged(), 1);
    EXPECT_TRUE(progress.m_codes.empty());
}

TEST_F(KernelAppend, UndoAfterAnAppendReplaysSafely)
{
    const std::string pumps = Publish("pumps.tkd", 2, 1);
    const std::string pipes = Publish("pipes.tkd", 1, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    // An undoable step that names a path of the single model's own root.
    Select(&kernel, {kernel.FileToPath(0)->GetFirstChild()});
    ASSERT_FALSE(kernel.GetUndoList().IsEmpty());

    ASSERT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    // Whatever undo does now, the models and the root stay.
    kernel.Undo();
    kernel.Redo();
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 3u * 12u);
    const LcOpSelection *selection = kernel.GetSelection();
    for (int i = 0; selection && i < selection->GetNumPaths(); ++i)
        EXPECT_EQ(selection->GetPath(i)->GetHead(), kernel.GetPartition());
}

TEST_F(KernelAppend, UpdateWithUnchangedSourcesDoesNothing)
{
    const std::string pumps = Publish("pumps.tkd", 1, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    EXPECT_EQ(kernel.UpdateFiles(&progress), 0);
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    const LcOaPartition *root = kernel.GetPartition();
    EXPECT_EQ(kernel.UpdateFiles(&progress), 0);
    EXPECT_EQ(kernel.GetPartition(), root);
    EXPECT_EQ(kernel.IsModified(), 0);
}

} // namespace
