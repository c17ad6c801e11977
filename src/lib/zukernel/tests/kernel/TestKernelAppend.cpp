// Adding to and taking from an open review: appended models join the loaded
// one under a new group root (the root stays once it is a group), merging a
// model that is loaded adds none, a file that fails is reported while the
// others are still added, file sets bring their lighting once, and removing
// whole models leaves the last model's own partition as the root, converts
// its units, clears undo and drops review data naming the group root that
// goes. Updating with unchanged sources does nothing;
// a changed model of an outside format is read again in its place while the
// review keeps its names, elements and modified state, and an update whose
// model file has gone is refused. Merging a file set of exactly the loaded
// models reads no model and brings its review data; other sets take the
// ordinary merge; a cut file set changes nothing. An added file set keeps
// the review data of the models it adds, drops that of loaded ones when
// merged and that of its own root, which does not join the review.

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../document/TkdTestBoxes.h"
#include "../document/TkdTestFiles.h"
#include "BoxReaderPlugin.h"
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
#include "standard/LcOpSelectionSetsElement.h"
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

std::u16string U16(const unsigned short *text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back((char16_t)*text);
    return s;
}

// The box reader noting every file it reads.
class NotingBoxReader : public BoxReaderPlugin
{
public:
    int Reads(const std::string &path) const
    {
        return (int)std::count(m_read.begin(), m_read.end(), Wide(path));
    }
    std::vector<std::u16string> m_read;

protected:
    int ILoad(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress) override
    {
        m_read.push_back(U16(name.GetString()));
        return BoxReaderPlugin::ILoad(scene, name, progress);
    }
};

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

// A progress object whose user has cancelled.
class CancelledProgress : public CountingProgress
{
public:
    int WasCanceled() override { return 1; }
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

    // The box reader, registered on first use; the plug-in database owns it.
    NotingBoxReader *Boxes()
    {
        if (!m_boxes) {
            m_boxes = new NotingBoxReader;
            EXPECT_EQ(LcOpDB::LoadPlugin(m_boxes, LcOpDB::eLOAD_DEFAULT), 1);
        }
        return m_boxes;
    }

    // A model file of the box reader in the test's folder (the cache a load
    // writes beside it goes with the folder).
    std::string BoxModel(const std::string &name, int boxes, int groups)
    {
        Boxes();
        const std::string path = Path(name);
        BoxReaderPlugin::WriteModel(path, boxes, groups);
        // Dated an hour ago, so that the changes below still lie in the
        // past and the caches written of them count as newer.
        struct timeval times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        EXPECT_EQ(utimes(path.c_str(), times), 0);
        return path;
    }

    // Loads the model first into kernel, appends second, names the second
    // in the selection set setName and saves the review as the file set
    // name (in the test's folder); the file set's path.
    std::string SaveFileSet(LcOpKernel *kernel, const std::string &name, const std::string &first,
                            const std::string &second, const char16_t *setName)
    {
        const std::string path = Path(name);
        CountingProgress progress;
        EXPECT_EQ(kernel->LoadFile(W(Wide(first)), &progress), 0);
        EXPECT_EQ(kernel->AppendFile(Name(second), &progress), 1);
        AddNamedSet(kernel, setName, {kernel->FileToPath(1)});
        EXPECT_EQ(kernel->SaveFile(W(Wide(path)), &progress), 1);
        EXPECT_TRUE(progress.m_codes.empty());
        return path;
    }
    // The same in a kernel of its own that goes afterwards.
    std::string SaveFileSet(const std::string &name, const std::string &first, const std::string &second,
                            const char16_t *setName)
    {
        LcOpKernel kernel;
        return SaveFileSet(&kernel, name, first, second, setName);
    }

    // Rewrites a model file with other contents, dated a minute after it
    // was, so that every record of the old file sees the change.
    static void ChangeModel(const std::string &path, int boxes, int groups)
    {
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        BoxReaderPlugin::WriteModel(path, boxes, groups);
        struct timeval times[2] = {{before.st_mtime + 60, 0}, {before.st_mtime + 60, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }

    // Adds a named selection of paths to the review, as a tool does.
    static void AddNamedSet(LcOpKernel *kernel, const char16_t *name,
                            const std::vector<const LcOaPathLink *> &paths)
    {
        LcOpSelectionSet set;
        set.m_name.SetString(W(name));
        for (const LcOaPathLink *path : paths)
            set.m_content.EditExplicitSelection()->AddPath(path);
        LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), kernel, 0);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Edit(kernel, lock);
        ASSERT_NE(sets, nullptr);
        sets->Add(set);
    }

    // The paths of the review's named selection; none when it has no
    // selection of that name.
    static const LcOpSelection *NamedSet(const LcOpKernel &kernel, const char16_t *name)
    {
        const LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Get(&kernel);
        for (int i = 0; sets && i < sets->GetNum(); ++i)
            if (U16(sets->Get(i)->m_name.GetString()) == name)
                return &sets->Get(i)->m_content.GetExplicitSelection();
        return nullptr;
    }

    // The number of files in folder whose names start with prefix.
    static int FilesNamed(const std::string &folder, const std::string &prefix)
    {
        int count = 0;
        if (DIR *dir = opendir(folder.c_str())) {
            while (dirent *entry = readdir(dir))
                count += std::string(entry->d_name).rfind(prefix, 0) == 0;
            closedir(dir);
        }
        return count;
    }

    // Temporary files made by the process go below a folder of the test's
    // own while it lives (into the user's private folder there).
    class TempFolder
    {
    public:
        explicit TempFolder(const std::string &folder)
        {
            if (const char *old = getenv("TMPDIR"))
                m_old = old, m_had = true;
            setenv("TMPDIR", folder.c_str(), 1);
        }
        ~TempFolder()
        {
            if (m_had)
                setenv("TMPDIR", m_old.c_str(), 1);
            else
                unsetenv("TMPDIR");
        }
        TempFolder(const TempFolder &) = delete;
        TempFolder &operator=(const TempFolder &) = delete;

    private:
        std::string m_old;
        bool m_had = false;
    };

    NotingBoxReader *m_boxes = nullptr;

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

TEST_F(KernelAppend, UpdateReloadsAChangedModelAndKeepsTheReview)
{
    const std::string userTemp = Path("tarnwick-" + std::to_string(geteuid()));
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(Boxes()->Reads(pumps), 1);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 2u * 12u);
    AddNamedSet(&kernel, u"whole", {kernel.FileToPath(0)});
    ASSERT_NE(kernel.IsModified(), 0);

    // Unchanged: nothing is read again.
    const LcOaPartition *root = kernel.GetPartition();
    EXPECT_EQ(kernel.UpdateFiles(&progress), 0);
    EXPECT_EQ(Boxes()->Reads(pumps), 1);
    EXPECT_EQ(kernel.GetPartition(), root);

    // Changed: the model is read again with its new contents, and the
    // review keeps its names, its elements and its modified state. The
    // update's temporary files go to the test's folder.
    TempFolder temp(m_folder);
    ChangeModel(pumps, 3, 2);
    EXPECT_EQ(kernel.UpdateFiles(&progress), 1);
    EXPECT_TRUE(progress.m_codes.empty());
    EXPECT_EQ(Boxes()->Reads(pumps), 2);
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 3u * 2u * 12u);
    EXPECT_EQ(kernel.GetPartition(), kernel.GetModel(0)->GetPartition());
    EXPECT_EQ(U16(kernel.GetModel(0)->GetName().GetString()), u"pumps.tkbox");
    EXPECT_EQ(U16(kernel.GetModel(0)->GetFilename().GetString()), Wide(pumps));
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(pumps));
    const LcOpSelection *whole = NamedSet(kernel, u"whole");
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->GetNumPaths(), 1);
    EXPECT_EQ(whole->GetPath(0), kernel.FileToPath(0));
    EXPECT_NE(kernel.IsModified(), 0);
    EXPECT_EQ(kernel.IsSceneSetChanged(), 0);

    // The reloaded model is up to date again; an update without a progress
    // object goes the same way.
    EXPECT_EQ(kernel.UpdateFiles(&progress), 0);
    EXPECT_EQ(Boxes()->Reads(pumps), 2);
    ChangeModel(pumps, 1, 1);
    EXPECT_EQ(kernel.UpdateFiles(nullptr), 1);
    EXPECT_EQ(Boxes()->Reads(pumps), 3);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 12u);
    EXPECT_NE(NamedSet(kernel, u"whole"), nullptr);
    // The update's temporary file set is gone afterwards.
    EXPECT_EQ(FilesNamed(userTemp, "lcop_update"), 0);
}

TEST_F(KernelAppend, UpdateOfAFileSetReloadsTheChangedModelInItsPlace)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    CountingProgress progress;
    const std::string review = SaveFileSet("review.tkf", pumps, pipes, u"pipes");
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(review)), &progress), 0);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    ASSERT_EQ(kernel.IsModified(), 0);
    const int pumpsReads = Boxes()->Reads(pumps);
    const int pipesReads = Boxes()->Reads(pipes);

    ChangeModel(pipes, 4, 1);
    EXPECT_EQ(kernel.UpdateFiles(&progress), 1);
    EXPECT_TRUE(progress.m_codes.empty());
    EXPECT_EQ(Boxes()->Reads(pipes), pipesReads + 1);
    EXPECT_LE(Boxes()->Reads(pumps), pumpsReads + 1);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(U16(kernel.GetModel(0)->GetName().GetString()), u"pumps.tkbox");
    EXPECT_EQ(U16(kernel.GetModel(1)->GetName().GetString()), u"pipes.tkbox");
    EXPECT_EQ(kernel.GetPartition()->GetNumChildren(), 2);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), (2u + 4u) * 12u);
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(review));
    const LcOpSelection *named = NamedSet(kernel, u"pipes");
    ASSERT_NE(named, nullptr);
    ASSERT_EQ(named->GetNumPaths(), 1);
    EXPECT_EQ(named->GetPath(0), kernel.FileToPath(1));
    EXPECT_EQ(kernel.IsModified(), 0) << "an update is no edit";
    EXPECT_EQ(kernel.UpdateFiles(&progress), 0);
}

TEST_F(KernelAppend, FileSetOfTheLoadedModelsMergesWithoutReadingThem)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = Publish("pipes.tkd", 1, 1);
    CountingProgress progress;
    // A review of one model of an outside format (its own partition is the
    // root) and of that and a published document (a group root), each saved
    // to a file set with a named selection of its last model, which the
    // review then forgets.
    for (int models = 1; models <= 2; ++models) {
        SCOPED_TRACE(models);
        const std::string review = Path("review" + std::to_string(models) + ".tkf");
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
        if (models == 2) {
            ASSERT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);
        }
        AddNamedSet(&kernel, u"last", {kernel.FileToPath(models - 1)});
        ASSERT_EQ(kernel.SaveFile(W(Wide(review)), &progress), 1);
        {
            LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), &kernel, 0);
            ASSERT_TRUE(lock.IsLocked());
            LcOpSelectionSetsElement::Edit(&kernel, lock)->Clear();
        }
        ASSERT_EQ(NamedSet(kernel, u"last"), nullptr);
        const size_t reads = Boxes()->m_read.size();
        const LcOaPartition *root = kernel.GetPartition();
        std::vector<const LcOaPartition *> parts;
        for (int i = 0; i < models; ++i)
            parts.push_back(kernel.GetModel(i)->GetPartition());

        EXPECT_EQ(kernel.MergeFile(Name(review), &progress), 1);
        EXPECT_TRUE(progress.m_codes.empty());
        EXPECT_EQ(Boxes()->m_read.size(), reads) << "no model is read";
        ASSERT_EQ(kernel.GetFileCount(), models);
        EXPECT_EQ(kernel.GetPartition(), root);
        for (int i = 0; i < models; ++i)
            EXPECT_EQ(kernel.GetModel(i)->GetPartition(), parts[i]);
        const LcOpSelection *named = NamedSet(kernel, u"last");
        ASSERT_NE(named, nullptr);
        ASSERT_EQ(named->GetNumPaths(), 1);
        EXPECT_EQ(named->GetPath(0), kernel.FileToPath(models - 1));
        EXPECT_EQ(kernel.IsSceneSetChanged(), 1);
        EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(review));
    }

    // A review opened from the other file set merges it twice: the first
    // time adds the model it lacks, the second reads nothing.
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(m_folder + "/review1.tkf")), &progress), 0);
    ASSERT_EQ(kernel.GetFileCount(), 1);
    const std::string both = m_folder + "/review2.tkf";
    EXPECT_EQ(kernel.MergeFile(Name(both), &progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    const size_t reads = Boxes()->m_read.size();
    const LcOaPartition *root = kernel.GetPartition();
    EXPECT_EQ(kernel.MergeFile(Name(both), &progress), 1);
    EXPECT_EQ(Boxes()->m_read.size(), reads);
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetPartition(), root);
    EXPECT_TRUE(progress.m_codes.empty());
}

TEST_F(KernelAppend, LoadingAFileSetOfTheLoadedModelsReplacesTheReviewData)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    const std::string review = SaveFileSet(&kernel, "review.tkf", pumps, pipes, u"saved");
    AddNamedSet(&kernel, u"unsaved", {kernel.FileToPath(0)});
    ASSERT_NE(kernel.IsModified(), 0);

    // Opening the file set again gives the review as it was saved, whether
    // its models are read again or kept.
    EXPECT_EQ(kernel.LoadFile(W(Wide(review)), &progress), 0);
    EXPECT_TRUE(progress.m_codes.empty());
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(U16(kernel.GetModel(0)->GetFilename().GetString()), Wide(pumps));
    EXPECT_EQ(U16(kernel.GetModel(1)->GetFilename().GetString()), Wide(pipes));
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), (2u + 1u) * 12u);
    const LcOpSelection *saved = NamedSet(kernel, u"saved");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetNumPaths(), 1);
    EXPECT_EQ(saved->GetPath(0), kernel.FileToPath(1));
    EXPECT_EQ(NamedSet(kernel, u"unsaved"), nullptr);
    EXPECT_EQ(kernel.IsModified(), 0);
    EXPECT_TRUE(kernel.GetUndoList().IsEmpty());
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(review));
}

TEST_F(KernelAppend, OpeningAFileSetOfTheLoadedModelsKeepsThemAndTakesItsName)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    CountingProgress progress;
    const std::string review = SaveFileSet("review.tkf", pumps, pipes, u"saved");
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    ASSERT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);
    ASSERT_EQ(U16(kernel.GetCurrentFilename()), Wide(pumps));
    const LcOaPartition *first = kernel.GetModel(0)->GetPartition();
    const LcOaPartition *second = kernel.GetModel(1)->GetPartition();
    const int reads = Boxes()->Reads(pumps) + Boxes()->Reads(pipes);

    EXPECT_EQ(kernel.LoadFile(W(Wide(review)), &progress), 0);
    EXPECT_TRUE(progress.m_codes.empty());
    EXPECT_EQ(Boxes()->Reads(pumps) + Boxes()->Reads(pipes), reads) << "no model is read again";
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetModel(0)->GetPartition(), first);
    EXPECT_EQ(kernel.GetModel(1)->GetPartition(), second);
    const LcOpSelection *saved = NamedSet(kernel, u"saved");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetPath(0), kernel.FileToPath(1));
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(review));
    EXPECT_EQ(kernel.IsModified(), 0);
}

TEST_F(KernelAppend, FileSetOfOtherModelsTakesTheOrdinaryMerge)
{
    ASSERT_EQ(LcOpDB::LoadPlugin(new ListSetPlugin("tkappendset", u".tkappend"), LcOpDB::eLOAD_DEFAULT), 1);
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    const std::string valves = BoxModel("valves.tkbox", 3, 1);
    CountingProgress progress;
    // The same two models in the other order.
    const std::string turned = Path("turned.tkf");
    {
        LcOpKernel other;
        ASSERT_EQ(other.LoadFile(W(Wide(pipes)), &progress), 0);
        ASSERT_EQ(other.AppendFile(Name(pumps), &progress), 1);
        ASSERT_EQ(other.SaveFile(W(Wide(turned)), &progress), 1);
    }
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    ASSERT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);
    const LcOaPartition *root = kernel.GetPartition();
    const LcOaPartition *pumpsPart = kernel.GetModel(0)->GetPartition();
    const LcOaPartition *pipesPart = kernel.GetModel(1)->GetPartition();

    EXPECT_EQ(kernel.MergeFile(Name(turned), &progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetPartition(), root);
    EXPECT_EQ(kernel.GetModel(0)->GetPartition(), pumpsPart);
    EXPECT_EQ(kernel.GetModel(1)->GetPartition(), pipesPart);

    // A set of one more model: the new one is read and added.
    EXPECT_EQ(kernel.MergeFile(Name(List("three.tkappend", {pumps, pipes, valves})), &progress), 1);
    EXPECT_TRUE(progress.m_codes.empty());
    ASSERT_EQ(kernel.GetFileCount(), 3);
    EXPECT_EQ(Boxes()->Reads(valves), 1);
    EXPECT_EQ(kernel.GetPartition(), root);
    EXPECT_EQ(kernel.GetModel(0)->GetPartition(), pumpsPart);
    EXPECT_EQ(kernel.GetModel(1)->GetPartition(), pipesPart);
    EXPECT_EQ(U16(kernel.GetModel(2)->GetFilename().GetString()), Wide(valves));
    EXPECT_EQ(root->GetNumTris(), (2u + 1u + 3u) * 12u);
}

TEST_F(KernelAppend, AFileSetLoadThatStopsEndsWithoutGoingOn)
{
    ListSetPlugin *lists = new ListSetPlugin("tkstopset", u".tkstop");
    ASSERT_EQ(LcOpDB::LoadPlugin(lists, LcOpDB::eLOAD_DEFAULT), 1);
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    const std::string valves = BoxModel("valves.tkbox", 3, 1);
    CountingProgress progress;
    LcOpKernel kernel;
    // A set that lists no model: its load is begun and abandoned.
    EXPECT_EQ(kernel.LoadFile(W(Wide(List("empty.tkstop", {}))), &progress), 0);
    EXPECT_EQ(lists->m_ends, std::vector<int>{0});
    EXPECT_EQ(kernel.GetFileCount(), 0);

    // A set that does not list the loaded models: the fast merge abandons
    // its load, then the ordinary merge loads it and goes on.
    lists->m_ends.clear();
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    ASSERT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);
    EXPECT_EQ(kernel.MergeFile(Name(List("three.tkstop", {pumps, pipes, valves})), &progress), 1);
    EXPECT_EQ(lists->m_ends, (std::vector<int>{0, 1}));
    EXPECT_EQ(kernel.GetFileCount(), 3);
    EXPECT_TRUE(progress.m_codes.empty());
}

TEST_F(KernelAppend, FailedFastMergeLeavesTheReview)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    const std::string review = SaveFileSet(&kernel, "review.tkf", pumps, pipes, u"pipes");
    const LcOaPartition *root = kernel.GetPartition();
    const size_t reads = Boxes()->m_read.size();

    // A file set that is not there is reported once.
    EXPECT_EQ(kernel.MergeFile(Name(m_folder + "/gone.tkf"), &progress), 0);
    EXPECT_EQ(progress.m_codes, std::vector<int>{LcOpFileStatus::eCANNOT_OPEN});

    // Cut short anywhere, the file set adds nothing, changes nothing and is
    // reported once, whether the cut is in the models it lists or in its
    // review data.
    const std::vector<unsigned char> bytes = TkTestFileBytes(review);
    ASSERT_GT(bytes.size(), 64u);
    const std::string cut = Path("cut.tkf");
    for (size_t size = 0; size < bytes.size(); size += 1 + bytes.size() / 97) {
        SCOPED_TRACE(size);
        {
            std::ofstream out(cut, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)size);
        }
        progress.m_codes.clear();
        EXPECT_EQ(kernel.MergeFile(Name(cut), &progress), 0);
        ASSERT_EQ(progress.m_codes.size(), 1u);
        EXPECT_NE(progress.m_codes[0] & ~LcOpFileStatus::kWarningMask, 0);
        EXPECT_NE(kernel.GetLoadStatus() & ~LcOpFileStatus::kWarningMask, 0);
        EXPECT_EQ(Boxes()->m_read.size(), reads);
        ASSERT_EQ(kernel.GetFileCount(), 2);
        EXPECT_EQ(kernel.GetPartition(), root);
        const LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Get(&kernel);
        ASSERT_NE(sets, nullptr);
        EXPECT_EQ(sets->GetNum(), 1);
    }
    // A cancelled merge is reported once and changes nothing either.
    CancelledProgress cancelled;
    EXPECT_EQ(kernel.MergeFile(Name(review), &cancelled), 0);
    EXPECT_EQ(cancelled.m_codes, std::vector<int>{LcOpFileStatus::eOUT_OF_MEMORY});
    EXPECT_EQ(Boxes()->m_read.size(), reads);
    EXPECT_EQ(kernel.GetPartition(), root);
    ASSERT_NE(LcOpSelectionSetsElement::Get(&kernel), nullptr);
    EXPECT_EQ(LcOpSelectionSetsElement::Get(&kernel)->GetNum(), 1);

    EXPECT_EQ(kernel.MergeFile(Name(review), &progress), 1);
    EXPECT_EQ(Boxes()->m_read.size(), reads);
}

TEST_F(KernelAppend, UpdateOfAModelThatNoLongerReadsIsReportedAndKeepsTheReview)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    LcOpKernel kernel;
    CountingProgress progress;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    ASSERT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);

    AddNamedSet(&kernel, u"pipes", {kernel.FileToPath(1)});
    const LcOaPartition *root = kernel.GetPartition();

    // The review stays as it was: both models and the review data that
    // names the one that no longer reads.
    ChangeModel(pipes, 0, 0);
    EXPECT_EQ(kernel.UpdateFiles(&progress), 0);
    EXPECT_EQ(progress.m_codes, std::vector<int>{LcOpFileStatus::eCANNOT_READ});
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetPartition(), root);
    EXPECT_EQ(U16(kernel.GetModel(1)->GetFilename().GetString()), Wide(pipes));
    const LcOpSelection *named = NamedSet(kernel, u"pipes");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetPath(0), kernel.FileToPath(1));

    // Once the model reads again, the update goes through.
    progress.m_codes.clear();
    ChangeModel(pipes, 3, 1);
    EXPECT_EQ(kernel.UpdateFiles(&progress), 1);
    EXPECT_TRUE(progress.m_codes.empty());
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), (2u + 3u) * 12u);
    named = NamedSet(kernel, u"pipes");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetPath(0), kernel.FileToPath(1));
}

TEST_F(KernelAppend, UpdateWithAModelFileGoneIsRefusedAndKeepsTheReview)
{
    // The file that goes is the changed model's own, or that of a model
    // that reports no change of its own while another model changed.
    struct Case
    {
        const char *name;
        bool native_gone;
    };
    for (const Case &c : {Case{"changed", false}, Case{"native", true}}) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.name;
        const std::string pumps =
            c.native_gone ? Publish(prefix + "pumps.tkd", 2, 1) : BoxModel(prefix + "pumps.tkbox", 2, 1);
        const std::string pipes = BoxModel(prefix + "pipes.tkbox", 1, 1);
        LcOpKernel kernel;
        CountingProgress progress;
        ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
        ASSERT_EQ(kernel.AppendFile(Name(pipes), &progress), 1);
        AddNamedSet(&kernel, u"both", {kernel.FileToPath(0), kernel.FileToPath(1)});
        const LcOaPartition *root = kernel.GetPartition();
        const size_t reads = Boxes()->m_read.size();
        if (c.native_gone) {
            ChangeModel(pipes, 3, 1);
            ASSERT_EQ(unlink(pumps.c_str()), 0);
        } else {
            ASSERT_EQ(unlink(pipes.c_str()), 0);
        }

        EXPECT_EQ(kernel.UpdateFiles(&progress), 0);
        EXPECT_EQ(progress.m_codes, std::vector<int>{LcOpFileStatus::eCANNOT_OPEN});
        EXPECT_EQ(Boxes()->m_read.size(), reads);
        ASSERT_EQ(kernel.GetFileCount(), 2);
        EXPECT_EQ(kernel.GetPartition(), root);
        const LcOpSelection *both = NamedSet(kernel, u"both");
        ASSERT_NE(both, nullptr);
        EXPECT_EQ(both->GetNumPaths(), 2);
        // Once the file is back the update goes ahead.
        if (c.native_gone)
            Publish(prefix + "pumps.tkd", 2, 1);
        else
            BoxReaderPlugin::WriteModel(pipes, 1, 1);
        ChangeModel(pipes, 4, 1);
        progress.m_codes.clear();
        EXPECT_EQ(kernel.UpdateFiles(&progress), 1);
        EXPECT_TRUE(progress.m_codes.empty());
        EXPECT_EQ(kernel.GetFileCount(), 2);
        EXPECT_EQ(kernel.GetPartition()->GetNumTris(), (2u + 4u) * 12u);
    }
}

TEST_F(KernelAppend, AddedFileSetKeepsTheReviewDataOfTheModelsItAdds)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    const std::string valves = BoxModel("valves.tkbox", 3, 1);
    CountingProgress progress;
    // File sets of pipes alone and of pumps and pipes, with named
    // selections of the whole review, of pipes and of a part of pipes.
    for (int models = 1; models <= 2; ++models) {
        LcOpKernel first;
        ASSERT_EQ(first.LoadFile(W(Wide(models == 1 ? pipes : pumps)), &progress), 0);
        if (models == 2) {
            ASSERT_EQ(first.AppendFile(Name(pipes), &progress), 1);
        }
        AddNamedSet(&first, u"all", {first.GetPartition()->GetRootLink()});
        AddNamedSet(&first, u"pumps", {first.FileToPath(0)});
        AddNamedSet(&first, u"pipes", {first.FileToPath(models - 1)});
        AddNamedSet(&first, u"inside", {first.FileToPath(models - 1)->GetFirstChild()});
        ASSERT_EQ(first.SaveFile(W(Wide(Path("review" + std::to_string(models) + ".tkf"))), &progress), 1);
    }

    struct Case
    {
        const char *name;
        int models;     // in the file set
        bool merge;     // else append
        bool has_pumps; // the review holds pumps before
        int added;      // models the file set adds
        bool all_kept;  // the whole-review selection names the added model
        bool pumps_kept;
    };
    const Case cases[] = {
        {"append one", 1, false, false, 1, true, true},
        {"append two", 2, false, false, 2, false, true},
        {"merge two", 2, true, true, 1, false, false},
        {"merge one", 1, true, false, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(c.has_pumps ? pumps : valves)), &progress), 0);
        const LcUWideString review = Name(m_folder + "/review" + std::to_string(c.models) + ".tkf");
        ASSERT_EQ(c.merge ? kernel.MergeFile(review, &progress) : kernel.AppendFile(review, &progress), 1);
        EXPECT_TRUE(progress.m_codes.empty());
        ASSERT_EQ(kernel.GetFileCount(), 1 + c.added);
        const int last = c.added;
        EXPECT_EQ(U16(kernel.GetModel(last)->GetFilename().GetString()), Wide(pipes));
        // Every path left lies in the review.
        const LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Get(&kernel);
        ASSERT_NE(sets, nullptr);
        for (int i = 0; i < sets->GetNum(); ++i)
            for (int p = 0; p < sets->Get(i)->m_content.GetExplicitSelection().GetNumPaths(); ++p)
                EXPECT_EQ(sets->Get(i)->m_content.GetExplicitSelection().GetPath(p)->GetHead(),
                          kernel.GetPartition());
        const struct
        {
            const char16_t *name;
            const LcOaPathLink *path; // none: the selection lost its path
        } expected[] = {
            {u"all", c.all_kept ? kernel.FileToPath(last) : nullptr},
            {u"pumps", !c.pumps_kept ? nullptr : kernel.FileToPath(c.models == 1 ? last : 1)},
            {u"pipes", kernel.FileToPath(last)},
            {u"inside", kernel.FileToPath(last)->GetFirstChild()},
        };
        for (const auto &e : expected) {
            SCOPED_TRACE(std::string(e.name, e.name + std::char_traits<char16_t>::length(e.name)));
            const LcOpSelection *named = NamedSet(kernel, e.name);
            ASSERT_NE(named, nullptr);
            if (!e.path) {
                EXPECT_EQ(named->GetNumPaths(), 0);
                continue;
            }
            ASSERT_EQ(named->GetNumPaths(), 1);
            EXPECT_EQ(named->GetPath(0), e.path);
        }
    }
}

TEST_F(KernelAppend, ReviewDataNamingTheRootFollowsItOrGoesWithIt)
{
    const std::string pumps = BoxModel("pumps.tkbox", 2, 1);
    const std::string pipes = BoxModel("pipes.tkbox", 1, 1);
    const std::string valves = BoxModel("valves.tkbox", 3, 1);
    const std::string fans = BoxModel("fans.tkbox", 1, 2);
    CountingProgress progress;
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(pumps)), &progress), 0);
    AddNamedSet(&kernel, u"one", {kernel.GetPartition()->GetRootLink()});
    const LcOaPathLink *one = kernel.FileToPath(0);
    ASSERT_EQ(one, kernel.GetPartition()->GetRootLink());
    const LcUWideString names[] = {Name(pipes), Name(valves)};
    ASSERT_EQ(kernel.AppendFiles(2, names, &progress), 1);
    AddNamedSet(&kernel, u"all", {kernel.GetPartition()->GetRootLink()});
    const LcOaPathLink *all = kernel.GetPartition()->GetRootLink();

    // The first model's own root is now its place in the group root; the
    // group root stays while models join it and while two remain.
    auto paths = [&](const char16_t *name) {
        const LcOpSelection *named = NamedSet(kernel, name);
        std::vector<const LcOaPathLink *> out;
        for (int i = 0; named && i < named->GetNumPaths(); ++i)
            out.push_back(named->GetPath(i));
        return out;
    };
    EXPECT_EQ(paths(u"one"), std::vector<const LcOaPathLink *>{kernel.FileToPath(0)});
    ASSERT_EQ(kernel.AppendFile(Name(fans), &progress), 1);
    EXPECT_EQ(kernel.GetPartition()->GetRootLink(), all);
    EXPECT_EQ(paths(u"all"), std::vector<const LcOaPathLink *>{all});
    Select(&kernel, {kernel.FileToPath(2), kernel.FileToPath(3)});
    ASSERT_EQ(kernel.DeleteSelection(&progress), 1);
    EXPECT_EQ(paths(u"all"), std::vector<const LcOaPathLink *>{all});
    EXPECT_EQ(paths(u"one"), std::vector<const LcOaPathLink *>{kernel.FileToPath(0)});

    // With one model left the group root goes, and the selection of it
    // with it; the first model's own root is the review's root again.
    Select(&kernel, {kernel.FileToPath(1)});
    ASSERT_EQ(kernel.DeleteSelection(&progress), 1);
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_TRUE(paths(u"all").empty());
    EXPECT_EQ(paths(u"one"), std::vector<const LcOaPathLink *>{kernel.GetPartition()->GetRootLink()});
    EXPECT_TRUE(progress.m_codes.empty());
}

} // namespace
