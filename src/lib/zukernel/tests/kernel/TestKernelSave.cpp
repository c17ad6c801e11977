// Saving and publishing the review: a two-model review saved to a file set
// keeps both models and reopens the same; saved to a published document it
// becomes one model over the root; a failed save keeps the old names and
// models; saves without a plug-in, publishes over a model's own file or to
// the wrong kind of file are refused with their reports; a publish leaves
// the review as it was. Models of an outside reader saved as one document
// reopen whole; a cancelled save leaves no file, not even a temporary one;
// a plug-in is asked whether it keeps every change made since the load.
#include <gtest/gtest.h>

#include "BoxReaderPlugin.h"
#include "KernelDocumentTest.h"
#include "RecordingNotify.h"
#include "TestElements.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "../document/TkdTestBoxes.h"
#include "../document/TkdTestFiles.h"
#include "attribute/LcOaExMaterial.h"
#include "chunk/LcUChunkFileReplace.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriter.h"
#include "document/LcOpTkfWriter.h"
#include "error/LcUError.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelPlugins.h"
#include "light/LcOaLight.h"
#include "model/LcOpModel.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "plugindb/LcOpDB.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/LcOaViewer.h"

namespace
{

// Copies byte by byte: each char becomes one UTF-16 unit and no UTF-8 is decoded. The result is
// right for ASCII names such as the ones the tests build.
std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// The pointer looks into the string's own buffer. In W(Wide(path)) the temporary lives until the
// end of the full expression, long enough for the call it is passed to; a pointer kept longer
// needs a named string.
const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// Copies up to the first zero unit, so the result no longer depends on the kernel's buffer. Null
// gives an empty string, which means that null and empty compare equal in the checks.
std::u16string U16(const unsigned short *text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back((char16_t)*text);
    return s;
}

// Compares exactly, without a tolerance: 0.25, 0.5 and 0.75 have exact binary forms, in float as
// well as in double. A test that picks another colour for its round trip should keep to such
// fractions.
bool IsBlue(const LcLVec3f &color)
{
    return color[0] == 0.25 && color[1] == 0.5 && color[2] == 0.75;
}

// Progress object that records what a save or load reports. It adds up over calls, so a test
// either makes a fresh one per save or counts the reports of several calls together.
class Reports : public LcOpDummyProgress
{
public:
    int ProgressError(int code, const unsigned short *message, int) override
    {
        m_codes.push_back(code);
        m_messages.push_back(U16(message));
        return 1;
    }
    // A sub-operation without a text leaves no entry, so m_steps.front() is the first step that
    // had a text and not necessarily the first step begun.
    int BeginSubOp(double, const unsigned short *message) override
    {
        if (message)
            m_steps.push_back(U16(message));
        return 1;
    }
    // Runs parallel to m_messages: ProgressError adds one entry to both, so the same index in the
    // two belongs to one report.
    std::vector<int> m_codes;
    std::vector<std::u16string> m_messages;
    // The texts of the sub-operations that brought one.
    std::vector<std::u16string> m_steps;
};

// The user cancels as soon as the write reports how far it got: from then
// on progress is refused and the progress answers that it was cancelled.
class CancelOnWrite : public Reports
{
public:
    // Besides refusing to go on, this leaves proof that the write got as far as reporting
    // progress: nothing else sets m_cancelled.
    int Progress(double) override
    {
        m_cancelled = 1;
        return 0;
    }
    // Answers 0 until the first Progress call and 1 from then on. The flag is not reset, so
    // another save needs another object.
    int WasCanceled() override { return m_cancelled; }
    int m_cancelled = 0;
};

// The kernel's texts for the time of a test: the given keys of its module
// answer the given texts, every other key none. Kernels made meanwhile are
// announced to the plug-in database that was installed before.
class KernelTexts : public LcOpKernelPlugins
{
public:
    // The installed database has to be read before Install(this) replaces it; the member
    // initialisers run before the body and give that order. Read afterwards, m_kept would point to
    // this object itself.
    explicit KernelTexts(std::map<int, std::u16string> texts)
        : m_kept(LcOpKernelPlugins::Get()), m_texts(std::move(texts))
    {
        Install(this);
    }
    // Puts the earlier database back, also when a failed ASSERT leaves the scope early. Nested
    // objects must end in reverse order, which block scope ensures.
    ~KernelTexts() override { Install(m_kept); }
    // A copy would run the destructor a second time and install m_kept again at a moment nobody
    // expects.
    KernelTexts(const KernelTexts &) = delete;
    KernelTexts &operator=(const KernelTexts &) = delete;
    // Passes the call on, because this object stands in for the earlier database while it is
    // installed. There may have been none, hence the null check.
    void StateCreated(LcOpKernel *kernel) override
    {
        if (m_kept)
            m_kept->StateCreated(kernel);
    }
    void StateDestroyed(LcOpKernel *kernel) override
    {
        if (m_kept)
            m_kept->StateDestroyed(kernel);
    }
    // The returned pointer looks into m_texts and ends with this object. A hit needs both the
    // kernel's module and a listed key; anything else gives null, which is how a test plays a
    // missing text. module itself must not be null.
    const unsigned short *LookupResourceString(const char *module, int key) override
    {
        auto it = m_texts.find(key);
        if (std::string(module) != LcOpKernel::kResourceModule || it == m_texts.end())
            return nullptr;
        return W(it->second);
    }

private:
    LcOpKernelPlugins *m_kept;
    std::map<int, std::u16string> m_texts;
};

// What the review is called: its current file, its models' files and
// display names, and the root partition's file and user names.
struct ReviewNames
{
    // Takes copies, so the snapshot stays as it was while the kernel goes on. Take one before a
    // save and compare it with a new one afterwards.
    explicit ReviewNames(const LcOpKernel &kernel)
    {
        m_current = U16(kernel.GetCurrentFilename());
        for (int i = 0; i < kernel.GetFileCount(); ++i) {
            // Two entries go in per model, file name and then display name: two models give four
            // entries. Their order counts in the comparison, so swapped models are a difference
            // too.
            m_models.push_back(U16(kernel.GetModel(i)->GetFilename().GetString()));
            m_models.push_back(U16(kernel.GetModel(i)->GetName().GetString()));
        }
        // Without a root partition both root names stay empty, and two such snapshots still
        // compare equal there.
        if (const LcOaPartition *root = kernel.GetPartition()) {
            m_root_file = root->GetFilename();
            m_root_user = U16(root->GetUserNameEx());
        }
    }
    bool operator==(const ReviewNames &o) const
    {
        return m_current == o.m_current && m_models == o.m_models && m_root_file == o.m_root_file &&
               m_root_user == o.m_root_user;
    }
    std::u16string m_current;
    std::vector<std::u16string> m_models;
    std::u16string m_root_file;
    std::u16string m_root_user;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReviewNames. Without it a failed comparison would print raw bytes instead of the names.
void PrintTo(const ReviewNames &names, std::ostream *out)
{
    // Cuts each unit down to a char, which is good enough for a failure message; the comparison
    // itself works on the wide strings.
    auto narrow = [](const std::u16string &s) { return std::string(s.begin(), s.end()); };
    *out << "current " << narrow(names.m_current) << ", models";
    for (const std::u16string &m : names.m_models)
        *out << " " << narrow(m);
    *out << ", root " << narrow(names.m_root_file) << " \"" << narrow(names.m_root_user) << "\"";
}

// Fixture that makes its own input: documents of boxes are written into the test's folder and
// loaded from there. Each test therefore knows how many triangles to expect after a save and a
// reopen.
class KernelSave : public KernelDocumentTest
{
protected:
    KernelSave() : KernelDocumentTest("tk-kernel-save") {}

    // Writes a document with the given number of boxes in each of the groups and returns its path.
    // It uses EXPECT because ASSERT needs a function that returns void. Calling it again with the
    // same name writes the file anew, which the tests that loop rely on.
    std::string Publish(const std::string &name, int boxes, int groups)
    {
        LcOpTkdDocument doc;
        EXPECT_EQ(TkdFillBoxes(&doc, boxes, groups), 1);
        std::string path = Path(name);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }

    // Loads a review of two models (pumps: 2 boxes, pipes: 3 boxes twice)
    // with a blue background into kernel.
    void LoadTwoModels(LcOpKernel *kernel)
    {
        const std::string pumps = Publish("pumps.tkd", 2, 1);
        const std::string pipes = Publish("pipes.tkd", 3, 2);
        LcOpSceneSet set;
        // The order of this list fixes the model indices the tests use: model 0 is pumps, model 1
        // is pipes.
        for (const std::string &file : {pumps, pipes}) {
            auto *ref = new LcOpSceneRef;
            ref->SetFilename(W(Wide(file)));
            ref->SetPluginName("zupqel");
            set.EditSceneRefs().Append(ref);
        }
        // The colour IsBlue looks for. It belongs to the review and not to a model, so finding it
        // after a reopen shows that review data was stored as well.
        set.SetBackgroundColor(LcLVec3f(0.25, 0.5, 0.75));
        const std::string path = Path("review.tkf");
        ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(path)), &set, nullptr, nullptr), LcOpTkfWriter::eSAVED);
        ASSERT_EQ(kernel->LoadFile(W(Wide(path)), nullptr), 0);
        ASSERT_EQ(kernel->GetFileCount(), 2);
    }

    // Loads one published model of 2 boxes into kernel.
    void LoadOneModel(LcOpKernel *kernel)
    {
        // The document is opened directly, without a file set around it. In this way a test covers
        // the save of a single model, where nothing has to be merged.
        const std::string path = Publish("single.tkd", 2, 1);
        ASSERT_EQ(kernel->LoadFile(W(Wide(path)), nullptr), 0);
        ASSERT_EQ(kernel->GetFileCount(), 1);
    }

    // The names of the files in the test's folder.
    std::set<std::string> FolderFiles() const
    {
        // A sorted set makes two listings comparable whatever order readdir gives. Names that
        // begin with a dot are included, which matters because temporaries of a save have such
        // names. A folder that cannot be opened gives an empty set.
        std::set<std::string> names;
        if (DIR *dir = opendir(m_folder.c_str())) {
            while (dirent *entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }

    // Triangles of the review from LoadTwoModels: 2 * 1 boxes of pumps and 3 * 2 of pipes make 8
    // boxes, at 12 triangles a box 96. Change it together with the counts passed to Publish there.
    static constexpr unsigned kTris = (2u * 1u + 3u * 2u) * 12u;
};

TEST_F(KernelSave, TwoModelsSavedToAFileSetReopenTheSame)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    const std::string path = Path("saved.tkf");
    Reports reports;
    // Mind the return values: SaveFile answers 1 on success, while LoadFile answers 0.
    ASSERT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(path));
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.IsSceneSetChanged(), 0);

    // A second kernel reads the file from disk, so the checks below cannot be met by what the
    // first one still holds in memory.
    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), nullptr), 0);
    ASSERT_EQ(again.GetFileCount(), 2);
    EXPECT_EQ(U16(again.GetModel(0)->GetName().GetString()), u"pumps.tkd");
    EXPECT_EQ(U16(again.GetModel(1)->GetName().GetString()), u"pipes.tkd");
    EXPECT_EQ(again.GetPartition()->GetNumTris(), kTris);
    EXPECT_TRUE(IsBlue(again.GetSceneSet()->GetBackgroundColor()));
}

TEST_F(KernelSave, TwoModelsSavedToAPublishedDocumentBecomeOne)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    const std::string path = Path("one.tkd");
    Reports reports;
    ASSERT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    // The saving kernel itself goes over to the new document: its two models are replaced by one,
    // and the file of that model is also the review's current file. After a save to a file set
    // both models stay.
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(U16(kernel.GetModel(0)->GetFilename().GetString()), Wide(path));
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(path));
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), kTris);
    EXPECT_FALSE(kernel.IsModified());

    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), nullptr), 0);
    ASSERT_EQ(again.GetFileCount(), 1);
    EXPECT_EQ(again.GetPartition()->GetNumTris(), kTris);
    EXPECT_TRUE(IsBlue(again.GetSceneSet()->GetBackgroundColor()));
}

namespace
{

// The material of the first node below root that holds one, or null.
const LcOaExMaterial *FirstMaterial(const LcOaPartition *root)
{
    // Looks at the direct children of root, in child order, and neither at root itself nor deeper.
    // That is enough here because the test attaches its material to child 0.
    for (int c = 0; c < root->GetNumChildren(); ++c) {
        const LcOaNode *node = root->GetChild(c);
        for (int a = 0; a < node->GetNumAttributes(); ++a)
            if (node->GetAttribute(a)->GetType() == LcOaExMaterial::GetClassType())
                return static_cast<const LcOaExMaterial *>(node->GetAttribute(a));
    }
    return nullptr;
}

// An attribute of a class that no one registered for storing.
class UnstoredAttribute : public LcOaExTextAttribute
{
public:
    // Hides the type inherited from the text attribute, so that the object is not taken for one
    // that can be stored.
    int GetType() const override { return 0; }
};

// Collects the errors the object base posts while it lives.
class ObjectBaseErrors
{
public:
    // The handler is a plain function without a pointer to an object, so it finds its list through
    // the static s_texts. That allows one living instance at a time. The pointer is set before the
    // handler, so the first error already has a place to go.
    ObjectBaseErrors()
    {
        s_texts = &m_texts;
        LcUError::SetHandler(Handle, LcUError::eERROR, "LcOaBase");
    }
    // The reverse of the constructor: the handler goes first, then the pointer it uses.
    ~ObjectBaseErrors()
    {
        LcUError::RemoveHandler(LcUError::eERROR, "LcOaBase");
        s_texts = nullptr;
    }
    ObjectBaseErrors(const ObjectBaseErrors &) = delete;
    ObjectBaseErrors &operator=(const ObjectBaseErrors &) = delete;
    std::vector<std::string> m_texts;

private:
    // A post without a text is kept as an empty entry, so the number of entries still equals the
    // number of errors.
    static int Handle(int, const LcUComponent *, int, const void *, const char *text)
    {
        if (s_texts)
            s_texts->push_back(text ? text : "");
        return 1;
    }
    static inline std::vector<std::string> *s_texts = nullptr;
};

} // namespace

TEST_F(KernelSave, AModelWithMaterialsSavesAndReopensWithTheClassesTheKernelStarts)
{
    // This program starts what a viewer starts; nothing here starts the
    // material classes by hand.
    LcOpKernel kernel;
    LoadOneModel(&kernel);
    LcOaPartition *root = kernel.EditRootPartition();
    ASSERT_GT(root->GetNumChildren(), 0);
    LcOaExMaterial *paint = new LcOaExMaterial;
    // The same colour as in IsBlue, so that helper can check the material after the reopen.
    paint->SetDiffuseColor(LcLVec3f(0.25, 0.5, 0.75));
    root->GetChild(0)->AddAttribute(paint);
    ASSERT_EQ(root->Update(), 1);

    const std::string path = Path("painted.tkd");
    Reports reports;
    // Must exist before the save: it catches an error about a class that cannot be stored, which
    // the object base posts through its handler and not through the progress.
    ObjectBaseErrors errors;
    ASSERT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    EXPECT_TRUE(errors.m_texts.empty());

    LcOpKernel again;
    Reports opened;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), &opened), 0);
    EXPECT_TRUE(opened.m_codes.empty());
    const LcOaExMaterial *back = FirstMaterial(again.GetPartition());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(IsBlue(back->GetDiffuseColor()));
}

TEST_F(KernelSave, ASaveThatCannotStoreAClassSaysWhich)
{
    LcOpKernel kernel;
    LoadOneModel(&kernel);
    LcOaPartition *root = kernel.EditRootPartition();
    ASSERT_GT(root->GetNumChildren(), 0);
    root->GetChild(0)->AddAttribute(new UnstoredAttribute);
    const std::string path = Path("unstored.tkd");
    Reports reports;
    ObjectBaseErrors errors;
    EXPECT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 0);
    // The object base's error and the save's own report arrive by separate ways, one of each. The
    // progress tells that the save failed, the error text tells which class was the cause.
    EXPECT_EQ(reports.m_codes.size(), 1u);
    ASSERT_EQ(errors.m_texts.size(), 1u);
    const std::string &text = errors.m_texts[0];
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(text.rfind("An object of class ", 0), 0u) << text;
    // The name is checked from the last :: on, because compilers spell an unnamed namespace in
    // different ways.
    EXPECT_NE(text.find("::UnstoredAttribute cannot be stored"), std::string::npos) << text;
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
}

TEST_F(KernelSave, FailedSavesKeepTheReviewAndItsNames)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    // A name unlike any file name. A save to one document names the root after its file, so a
    // failed save that had already renamed the root would show up in the comparison with names.
    kernel.EditRootPartition()->SetUserName(reinterpret_cast<const unsigned short *>(u"Plant"));
    const std::u16string current = U16(kernel.GetCurrentFilename());
    const std::u16string first = U16(kernel.GetModel(0)->GetFilename().GetString());
    const ReviewNames names(kernel);
    // The folder no is never made, so neither target can be created. The two endings take the save
    // through both kinds of document.
    for (const char *name : {"/no/such.tkf", "/no/such.tkd"}) {
        Reports reports;
        EXPECT_EQ(kernel.SaveFile(W(Wide(m_folder + name)), &reports), 0) << name;
        EXPECT_EQ(reports.m_codes, std::vector<int>{1}) << name;
        EXPECT_EQ(U16(kernel.GetCurrentFilename()), current) << name;
        ASSERT_EQ(kernel.GetFileCount(), 2) << name;
        EXPECT_EQ(U16(kernel.GetModel(0)->GetFilename().GetString()), first) << name;
        EXPECT_EQ(ReviewNames(kernel), names) << name;
        EXPECT_EQ(kernel.GetPartition()->GetNumTris(), kTris) << name;
        EXPECT_TRUE(IsBlue(kernel.GetSceneSet()->GetBackgroundColor())) << name;
    }
    // No plug-in saves this kind of file.
    Reports none;
    // The folder exists this time; the unknown ending alone makes the save fail, and it is
    // reported with code 4 instead of the 1 above.
    EXPECT_EQ(kernel.SaveFile(W(Wide(m_folder + "/model.xyz")), &none), 0);
    EXPECT_EQ(none.m_codes, std::vector<int>{4});
    // A chunk file of the caller's is needed; nothing is reported without.
    Reports quiet;
    EXPECT_EQ(kernel.SaveTKD(nullptr, &quiet, nullptr), 0);
    EXPECT_EQ(kernel.SaveTKF(nullptr, &quiet, nullptr), 0);
    EXPECT_TRUE(quiet.m_codes.empty());
}

TEST_F(KernelSave, PublishLeavesTheReviewAndNeverOverwritesAModel)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    const std::u16string current = U16(kernel.GetCurrentFilename());
    const ReviewNames names(kernel);
    LcOaExPublishAttribute publish;
    publish.SetFlags(LcOpTkdFormat::eMAY_RESAVE);

    // Over a loaded model's own file, in another letter case.
    std::u16string model = U16(kernel.GetModel(0)->GetFilename().GetString());
    // Turns pumps.tkd into pumps.TKD. On a file system that tells case apart this is another name,
    // yet the publish has to be refused, so the kernel's comparison must ignore case.
    model.replace(model.size() - 3, 3, u"TKD");
    Reports refused;
    EXPECT_EQ(kernel.PublishFile(W(model), &publish, &refused), 0);
    EXPECT_EQ(refused.m_codes, std::vector<int>{3});
    // To a file set.
    EXPECT_EQ(kernel.PublishFile(W(Wide(m_folder + "/p.tkf")), &publish, &refused), 0);
    // refused still holds the code 3 from the attempt before, so a size of 2 means that this one
    // added exactly one report.
    EXPECT_EQ(refused.m_codes.size(), 2u);

    const std::string path = Path("published.tkd");
    Reports reports;
    ASSERT_EQ(kernel.PublishFile(W(Wide(path)), &publish, &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), current);
    EXPECT_EQ(U16(kernel.GetPublishFilename()), u"");
    // The publish data may not stay on the review's root, although the file written has it, as the
    // reopened kernel shows at the end of this test.
    EXPECT_EQ(kernel.GetPartition()->FindAttribute(LcOaExPublishAttribute::GetClassType()), nullptr);
    EXPECT_EQ(ReviewNames(kernel), names);

    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), nullptr), 0);
    EXPECT_EQ(again.GetPartition()->GetNumTris(), kTris);
    EXPECT_NE(again.GetPartition()->FindAttribute(LcOaExPublishAttribute::GetClassType()), nullptr);
}

TEST_F(KernelSave, ModelPublishedWithoutLeaveToResaveIsNotSavedAgain)
{
    LcOpTkdDocument doc;
    ASSERT_EQ(TkdFillBoxes(&doc, 2, 1), 1);
    auto *publish = new LcOaExPublishAttribute;
    // The flags leave out eMAY_RESAVE, which the publishing test above does set. The attribute has
    // to be on the partition before the writer runs, since the kernel learns of it from the loaded
    // file.
    publish->SetFlags(LcOpTkdFormat::eNEW);
    doc.GetPartition()->AddAttribute(publish);
    const std::string path = Path("locked.tkd");
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    ASSERT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);

    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(path)), nullptr), 0);
    Reports reports;
    EXPECT_EQ(kernel.SaveFile(W(Wide(m_folder + "/copy.tkd")), &reports), 0);
    // The refusal comes with the same code 3 as a publish over a model's own file, and before a
    // target file appears.
    EXPECT_EQ(reports.m_codes, std::vector<int>{3});
    EXPECT_EQ(access((m_folder + "/copy.tkd").c_str(), F_OK), -1);
    // A file set stores no model data: it may still list the model.
    EXPECT_EQ(kernel.CanSaveToPlugin(LcOpDB::GetTarnwickSetPlugin()), 1);
    EXPECT_EQ(kernel.CanSaveToPlugin(LcOpDB::GetTarnwickPlugin()), 0);
}

TEST_F(KernelSave, SeveralModelsSavedAsOneDocumentAreNamedAfterIt)
{
    // The saving step shows the document's name in the kernel's text, or
    // the name alone when that text is missing.
    struct Case
    {
        const char *label;
        std::map<int, std::u16string> texts;
        std::u16string step;
    };
    // The texts are format strings: %s takes the document's name and %% becomes one percent sign,
    // so "%s: 100%% saved" gives "one.tkd: 100% saved". An empty map makes the lookup of key 22
    // answer null.
    const Case cases[] = {
        {"with the saving text", {{22, u"Saving %s"}}, u"Saving one.tkd"},
        {"with a text of another order", {{22, u"%s: 100%% saved"}}, u"one.tkd: 100% saved"},
        {"without the saving text", {}, u"one.tkd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        LcOpKernel kernel;
        LoadTwoModels(&kernel);
        const std::string path = Path("one.tkd");
        Reports reports;
        {
            // Installed after the load and removed right after the save, so the texts affect
            // nothing but the step under test.
            KernelTexts texts(c.texts);
            ASSERT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 1);
        }
        EXPECT_TRUE(reports.m_codes.empty());
        ASSERT_FALSE(reports.m_steps.empty());
        EXPECT_EQ(reports.m_steps.front(), c.step);
        EXPECT_NE(std::find(reports.m_steps.begin(), reports.m_steps.end(), u"one.tkd"),
                  reports.m_steps.end())
            << "the write is shown with the document's name";
        ASSERT_EQ(kernel.GetFileCount(), 1);
        EXPECT_EQ(U16(kernel.GetModel(0)->GetName().GetString()), u"one.tkd");
        EXPECT_EQ(kernel.GetPartition()->GetFilename(), Wide(path));
        // The file name without its folder becomes the root's user name and the model's display
        // name, while the root's file name above keeps the full path.
        EXPECT_EQ(U16(kernel.GetPartition()->GetUserNameEx()), u"one.tkd");
    }
}

TEST_F(KernelSave, ModelsOfAnOutsideReaderSavedAsOneDocumentReopen)
{
    // The reader has to be registered before the first .tkbox file is loaded.
    ASSERT_EQ(LcOpDB::LoadPlugin(new BoxReaderPlugin, LcOpDB::eLOAD_DEFAULT), 1);
    const std::string plant = Path("plant.tkbox");
    BoxReaderPlugin::WriteModel(plant, 3, 2);
    const std::string more = Path("more.tkbox");
    BoxReaderPlugin::WriteModel(more, 2, 1);
    // plant has 3 * 2 boxes and more has 2 * 1, so 8 boxes at 12 triangles make 96. The counts
    // must match the two WriteModel calls.
    constexpr unsigned kBoxTris = (3u * 2u + 2u * 1u) * 12u;

    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(plant)), nullptr), 0);
    // AppendFile answers 1 on success, unlike LoadFile one line earlier.
    ASSERT_EQ(kernel.AppendFile(LcUWideString(W(Wide(more))), nullptr), 1);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    const std::string path = Path("boxes.tkd");
    Reports reports;
    ASSERT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), kBoxTris);
    EXPECT_EQ(U16(kernel.GetPartition()->GetUserNameEx()), u"boxes.tkd");
    EXPECT_FALSE(kernel.IsModified());

    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), nullptr), 0);
    EXPECT_EQ(again.GetPartition()->GetNumTris(), kBoxTris);
}

TEST_F(KernelSave, CancelledSavesWriteNothingAndKeepTheNames)
{
    struct Case
    {
        const char *label;
        bool two;
        const char *target;
    };
    const Case cases[] = {
        {"one model to a published document", false, "cancel.tkd"},
        {"two models to a file set", true, "cancel.tkf"},
        {"two models to one published document", true, "cancel.tkd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        LcOpKernel kernel;
        if (c.two)
            LoadTwoModels(&kernel);
        else
            LoadOneModel(&kernel);
        kernel.EditRootPartition()->SetUserName(reinterpret_cast<const unsigned short *>(u"Plant"));
        const ReviewNames names(kernel);
        // Listed after the load, so the source documents are part of it and a difference later can
        // come from the save alone.
        const std::set<std::string> files = FolderFiles();
        const std::string path = m_folder + "/" + c.target;

        CancelOnWrite cancel;
        {
            // Both the failure text and the cancel text are supplied, so the message shows which
            // one the kernel chose. For cancel.tkd it has to read "Saving cancel.tkd was
            // cancelled".
            KernelTexts texts({{13, u"Writing %s failed"}, {14, u"Saving %s was cancelled"}});
            EXPECT_EQ(kernel.SaveFile(W(Wide(path)), &cancel), 0);
        }
        EXPECT_EQ(cancel.m_cancelled, 1) << "the write ran and was cancelled";
        // A cancel is reported with code 5 and not also as a failed write, which has code 1.
        // ASSERT is needed because the next line takes the first message.
        ASSERT_EQ(cancel.m_codes, std::vector<int>{5});
        EXPECT_EQ(cancel.m_messages.front(), u"Saving " + Wide(c.target) + u" was cancelled");
        EXPECT_EQ(access(path.c_str(), F_OK), -1);
        EXPECT_EQ(FolderFiles(), files) << "no temporary file stays behind";
        EXPECT_EQ(ReviewNames(kernel), names);
        EXPECT_EQ(kernel.GetFileCount(), c.two ? 2 : 1);
    }
}

TEST_F(KernelSave, CanSaveAllAnswersWhetherTheFileKeepsEveryChange)
{
    // Saving is among the capabilities given here, so an answer of 0 for this plug-in comes from
    // the change made and not from a reader that cannot save at all. The first case, with no
    // change, confirms this by expecting 1.
    auto *boxes =
        new BoxReaderPlugin(LcOpPlugin::eCAP_LOAD | LcOpPlugin::eCAP_LOAD_PROGRESS | LcOpPlugin::eCAP_SAVE);
    ASSERT_EQ(LcOpDB::LoadPlugin(boxes, LcOpDB::eLOAD_DEFAULT), 1);
    const std::string model = Path("plant.tkbox");
    BoxReaderPlugin::WriteModel(model, 3, 2);
    const std::string more = Path("more.tkbox");
    BoxReaderPlugin::WriteModel(more, 2, 1);

    // Separate bits, so that a case can combine changes: kAppend | kModelData is 3 and passes both
    // tests with & below.
    enum Change
    {
        kNone = 0,
        kAppend = 1,    // another model: the scene set changed
        kModelData = 2, // a node of a model changed
        kElement = 4,   // review data of a class every document keeps
    };
    LcOpScenePropsPlugin *native = LcOpDB::GetTarnwickPlugin();
    LcOpScenePropsPlugin *set = LcOpDB::GetTarnwickSetPlugin();
    struct Case
    {
        const char *label;
        int changes;
        LcOpScenePropsPlugin *plugin;
        int expected;
    };
    // The answer depends on change and target together. A file set lists models, so it keeps an
    // appended one but not a changed node; the reader's own file takes the changed node but not a
    // second model. The published document takes all three changes.
    const Case cases[] = {
        {"unchanged, its own reader", kNone, boxes, 1},
        {"appended, its own reader", kAppend, boxes, 0},
        {"appended, a file set", kAppend, set, 1},
        {"model data, a file set", kModelData, set, 0},
        {"model data, its own reader", kModelData, boxes, 1},
        {"appended and model data, a file set", kAppend | kModelData, set, 0},
        {"review data its reader cannot keep", kElement, boxes, 0},
        {"review data a file set keeps", kElement, set, 1},
        {"everything, a published document", kAppend | kModelData | kElement, native, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(model)), nullptr), 0);
        // Declared before the notifier, which holds a pointer to it and is therefore destroyed
        // first.
        std::vector<std::string> log;
        RecordingNotify writer("writer", &log);
        if (c.changes & kAppend) {
            ASSERT_EQ(kernel.AppendFile(LcUWideString(W(Wide(more))), nullptr), 1);
        }
        if (c.changes & kModelData) {
            LcOpLock *lock = kernel.Lock(kernel.GetPartition(), LcOpPluginEnum::ePART_NODE_28,
                                         LcOpState::eACCESS_WRITE, &writer);
            ASSERT_NE(lock, nullptr);
            // Update names the part that changed, and this is what marks the model data as
            // changed. The review element further down is updated with ePART_NONE and must leave
            // that flag alone.
            kernel.Update(lock, LcOpPluginEnum::ePART_NODE_28);
            kernel.Unlock(lock);
        }
        if (c.changes & kElement) {
            LcOpLock *lock = kernel.Lock(TestListElement::GetClass(), LcOpState::eACCESS_WRITE, &writer, 0);
            ASSERT_NE(lock, nullptr);
            kernel.Update(lock, LcOpPluginEnum::ePART_NONE);
            kernel.Unlock(lock);
        }
        // Checks first that the change raised its own flag and left the other two at 0. Otherwise
        // the plug-in's answer below could be right for the wrong reason.
        EXPECT_EQ(kernel.IsSceneSetChanged(), (c.changes & kAppend) ? 1 : 0);
        EXPECT_EQ(kernel.IsModelDataChanged(), (c.changes & kModelData) ? 1 : 0);
        EXPECT_EQ(kernel.IsElementModified(TestListElement::GetClassIndex()), (c.changes & kElement) ? 1 : 0);
        EXPECT_EQ(kernel.CanSaveAllToPlugin(c.plugin), c.expected);
    }
}

} // namespace

// A save that was killed leaves its temporary beside the document; the next
// open or save of any document in that folder removes it, but never the
// temporary of a save still at work.
TEST_F(KernelSave, TemporariesOfKilledSavesGoWhenADocumentInTheirFolderOpensOrSaves)
{
    enum What
    {
        eOPEN,
        eSAVE
    };
    for (What what : {eOPEN, eSAVE}) {
        SCOPED_TRACE(what == eOPEN ? "open" : "save");
        const std::string single = Publish("single.tkd", 2, 1);
        // Left by killed saves of other documents: nobody holds them.
        const std::vector<std::string> killed = {
            Path(std::string(".plant.tkd") + LcUChunkFileReplace::kTempInfix + "Ab12Cd"),
            Path(std::string(".review.tkf") + LcUChunkFileReplace::kTempInfix + "x9y8z7")};
        for (const std::string &path : killed)
            std::ofstream(path) << "half a document";
        // A save of another document at work.
        LcUChunkFileReplace live;
        // Opened before the kernel does anything and held until the checks are done, so its
        // temporary lies in the folder during the whole clean-up.
        ASSERT_EQ(live.Open(Path("busy.tkd").c_str()), 1);

        LcOpKernel kernel;
        if (what == eOPEN)
            ASSERT_EQ(kernel.LoadFile(W(Wide(single)), nullptr), 0);
        else {
            // This load is itself an open that clears the leftovers, so they are written again
            // after it. Without that the save would find nothing to remove and the round would
            // prove nothing about saving.
            LoadOneModel(&kernel);
            for (const std::string &path : killed)
                std::ofstream(path) << "half a document";
            ASSERT_EQ(kernel.SaveFile(W(Wide(Path("saved.tkd"))), nullptr), 1);
        }
        for (const std::string &path : killed)
            EXPECT_EQ(access(path.c_str(), F_OK), -1) << path;
        // The counterpart to the loop above: the same clean-up has to pass over this temporary,
        // because live still holds it.
        EXPECT_EQ(access(live.GetTempPath().c_str(), F_OK), 0);
        // busy.tkd is never meant to be completed, so the write is given up before the next round
        // opens the same name again.
        live.Abandon();
    }
}
