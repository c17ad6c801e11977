// Saving with several threads compressing the geometry and deflating the
// other chunks beside their writing: the document holds the same bytes for
// any number of them, whatever the model, the compression settings and
// whether the document is paged or enciphered; it reads back; and a write
// that fails half way (a full disk) leaves the old file as it was and
// reports what one thread reports.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TkTestChildProcess.h"
#include "TkdTestBoxes.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdFormatSettings.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "unit/LcOaUnit.h"

namespace
{

using Bytes = std::vector<unsigned char>;

const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

Bytes FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Listing(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        closedir(d);
    }
    return names;
}

// count height fields of (grid - 1)^2 * 2 triangles each, side by side:
// geometry that hardly compresses, so that a few of them fill many
// segments of the geometry chunk.
int FillMeshes(LcOpTkdDocument *doc, int count, int grid)
{
    LcOaPartition *root = new LcOaPartition;
    for (int m = 0; m < count; ++m) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(
            LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f((float)(grid * m), 0, 0)), 0));
        group->AddChild(TkdStoredMesh((unsigned)m + 7, grid));
        root->AddChild(group);
    }
    doc->SetPartition(root);
    return root->Update() == 1;
}

// Boxes in the root partition (metres) and others in a partition of
// millimetres inside it: a coordinate precision in metres becomes a
// different step for each partition's geometry.
int FillUnits(LcOpTkdDocument *doc)
{
    LcOaPartition *root = new LcOaPartition;
    root->SetLinearUnits(LcOaUnit::eMETRES);
    LcOaPartition *inner = new LcOaPartition;
    inner->SetLinearUnits(LcOaUnit::eMILLIMETRES);
    LcOaExGroup *metres = new LcOaExGroup;
    LcOaExGroup *millimetres = new LcOaExGroup;
    for (int n = 0; n < 40; ++n) {
        metres->AddChild(TkdStoredBox(n * 0.37));
        millimetres->AddChild(TkdStoredBox(1000.0 + n * 370.0));
    }
    root->AddChild(metres);
    inner->AddChild(millimetres);
    root->AddChild(inner);
    doc->SetPartition(root);
    return root->Update() == 1;
}

// count boxes, each named by a string that hardly compresses: the names
// alone fill several property sub-streams, each closed by its deflated size,
// and the fragment records many blocks of the filter.
int FillNamedBoxes(LcOpTkdDocument *doc, int count)
{
    LcOaPartition *root = new LcOaPartition;
    LcOaExGroup *group = new LcOaExGroup;
    unsigned state = 12345;
    for (int n = 0; n < count; ++n) {
        LcOaExGeometry *box = TkdStoredBox(n * 0.5);
        std::u16string name = u"line ";
        for (int k = 0; k < 64; ++k) {
            state = state * 1103515245u + 12345u;
            name.push_back(char16_t(0x4e00 + (state >> 16) % 4096));
        }
        box->AddAttribute(new LcOaExNameAttribute(W(name)));
        group->AddChild(box);
    }
    root->AddChild(group);
    doc->SetPartition(root);
    return root->Update() == 1;
}

// Boxes whose published document is password protected: the partition
// chunk is enciphered.
int FillProtected(LcOpTkdDocument *doc)
{
    if (!TkdFillBoxes(doc, 200, 3))
        return 0;
    LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
    publish->SetTitle(W(u"Compressor house"));
    publish->SetPassword(W(u"bearing"));
    publish->SetFlags(LcOpTkdFormat::ePASSWORD_PROTECTED | LcOpTkdFormat::eMAY_RESAVE);
    doc->GetPartition()->AddAttribute(publish);
    return 1;
}

struct Plant
{
    const char *name;
    std::function<int(LcOpTkdDocument *)> fill;
};

// A document whose geometry fits one segment, one of a few segments with
// many small geometries, one of dozens of segments (more than the workers
// hold in flight at once), one whose property and fragment chunks run to
// many blocks, and one enciphered.
const std::vector<Plant> &Plants()
{
    static const std::vector<Plant> plants = {
        {"one box", [](LcOpTkdDocument *doc) { return TkdFillBoxes(doc, 1, 1); }},
        {"300 boxes in 2 groups", [](LcOpTkdDocument *doc) { return TkdFillBoxes(doc, 300, 2); }},
        {"5 height fields", [](LcOpTkdDocument *doc) { return FillMeshes(doc, 5, 56); }},
        {"boxes in metres and in millimetres", FillUnits},
        {"3000 boxes with long names", [](LcOpTkdDocument *doc) { return FillNamedBoxes(doc, 3000); }},
        {"password protected boxes", FillProtected},
    };
    return plants;
}

struct Tuning
{
    const char *name;
    int huffman;
    int dictionary;
    int single;
    float precision;
    // The whole model in the partition chunk, enciphered with a password.
    int unpaged = 0;
};

const Tuning kTunings[] = {
    {"defaults", 0, 0, 0, 0.0f},
    {"huffman only with the zero dictionary", 1, 1, 0, 0.0f},
    {"zero dictionary", 0, 1, 0, 0.0f},
    {"single geometry stream", 0, 0, 1, 0.0f},
    {"coordinates to 2 mm", 0, 0, 0, 0.002f},
    {"not paged", 0, 0, 0, 0.0f, 1},
};

class TkdSaveWorkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkdStartBoxClasses();
        char folder[] = "/tmp/tkd-workers-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        for (const std::string &name : Listing(m_folder))
            unlink((m_folder + "/" + name).c_str());
        rmdir(m_folder.c_str());
        TkdEndBoxClasses();
    }

    std::string Path(const std::string &file) const { return m_folder + "/" + file; }

    LcOpTkdWriter::Status Save(LcOpTkdDocument *doc, const std::string &file, int workers,
                               const Tuning &tuning = kTunings[0])
    {
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_save_workers = workers;
        writer.EditSettings().m_huffman_only = tuning.huffman;
        writer.EditSettings().m_geom_dict = tuning.dictionary;
        writer.EditSettings().m_single_geom_stream = tuning.single;
        writer.EditSettings().m_compress.SetCoordinatePrecision(tuning.precision);
        writer.EditSettings().m_pageable = !tuning.unpaged;
        std::string path = Path(file);
        std::u16string name(path.begin(), path.end());
        return writer.Save(W(name), doc, nullptr);
    }

    // The plant built afresh and saved with workers threads: the file's bytes.
    Bytes SaveFresh(const Plant &plant, int workers, const Tuning &tuning, const std::string &file)
    {
        LcOpTkdDocument doc;
        EXPECT_TRUE(plant.fill(&doc));
        EXPECT_EQ(Save(&doc, file, workers, tuning), LcOpTkdWriter::eSAVED);
        return FileBytes(Path(file));
    }

    std::string m_folder;
};

TEST_F(TkdSaveWorkers, AnyNumberOfWorkersWritesTheBytesOfOneThread)
{
    for (const Plant &plant : Plants()) {
        Bytes defaults;
        for (const Tuning &tuning : kTunings) {
            SCOPED_TRACE(std::string(plant.name) + ", " + tuning.name);
            const Bytes one = SaveFresh(plant, 1, tuning, "one.tkd");
            ASSERT_GT(one.size(), 100u);
            if (defaults.empty())
                defaults = one;
            // The precision is in force: the coordinates are written coarser.
            if (tuning.precision > 0.0f) {
                EXPECT_FALSE(one == defaults);
            }
            for (int workers : {3, 16}) {
                SCOPED_TRACE("workers " + std::to_string(workers));
                const Bytes many = SaveFresh(plant, workers, tuning, "many.tkd");
                ASSERT_EQ(many.size(), one.size());
                EXPECT_TRUE(many == one);
            }
        }
    }
}

TEST_F(TkdSaveWorkers, ADocumentSavedWithWorkersReadsBackAndSavesAgainByteForByte)
{
    const Plant &plant = Plants()[2];
    const Bytes many = SaveFresh(plant, 8, kTunings[0], "many.tkd");
    LcOpTkdDocument fresh;
    ASSERT_TRUE(plant.fill(&fresh));
    const int triangles = fresh.GetPartition()->GetNumTris();
    ASSERT_EQ(triangles, 5 * 55 * 55 * 2);

    // Saving what was read pages every geometry in from the file the workers
    // wrote; one thread writes it again.
    LcOpTkdDocument read;
    LcOpTkdReader reader;
    reader.SetReadSettings(0);
    std::string path = Path("many.tkd");
    std::u16string name(path.begin(), path.end());
    ASSERT_EQ(reader.Read(W(name), &read, nullptr), 0);
    ASSERT_NE(read.GetPartition(), nullptr);
    EXPECT_EQ(read.GetPartition()->GetNumTris(), triangles);
    ASSERT_EQ(Save(&read, "again.tkd", 1), LcOpTkdWriter::eSAVED);
    EXPECT_TRUE(FileBytes(Path("again.tkd")) == many);
    EXPECT_EQ(LcUPage::GetPageFileCorrupt() ? *LcUPage::GetPageFileCorrupt() : 0, 0);
}

TEST_F(TkdSaveWorkers, AFullDiskKeepsTheOldFileAndReportsWhatOneThreadReports)
{
    const Plant &big = Plants()[2];
    LcOpTkdDocument small;
    ASSERT_TRUE(Plants()[0].fill(&small));
    ASSERT_EQ(Save(&small, "kept.tkd", 1), LcOpTkdWriter::eSAVED);
    const Bytes old = FileBytes(Path("kept.tkd"));
    ASSERT_FALSE(old.empty());
    const Bytes whole = SaveFresh(big, 1, kTunings[0], "whole.tkd");
    unlink(Path("whole.tkd").c_str());

    // The child may write files of a fraction of the new document: the
    // geometry stops part way, as on a full disk.
    const rlim_t limit = (rlim_t)(whole.size() / 3);
    ASSERT_GT(limit, (rlim_t)old.size());
    for (int workers : {1, 8}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::string reason;
        int status = -1;
        const int ran = TkTestRunInChild(
            [&](int fd) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit small = {limit, limit};
                setrlimit(RLIMIT_FSIZE, &small);
                LcOpTkdDocument doc;
                int got = big.fill(&doc) ? (int)Save(&doc, "kept.tkd", workers) : -2;
                TkTestWriteAll(fd, &got, sizeof got);
            },
            [&](int fd) { return TkTestReadAll(fd, &status, sizeof status); }, &reason);
        ASSERT_EQ(ran, 1) << reason;
        EXPECT_EQ(status, (int)LcOpTkdWriter::eWRITE_FAILED);
        EXPECT_TRUE(FileBytes(Path("kept.tkd")) == old);
        // The temporary beside it is gone.
        EXPECT_EQ(Listing(m_folder), (std::set<std::string>{"kept.tkd"}));
    }
}

TEST(TkdSaveWorkerSetting, MissingOrZeroMeansOnePerProcessorAndAnyValueGivesAtLeastOne)
{
    LcOpTkdFormatSettings settings;
    EXPECT_EQ(settings.m_save_workers, 0);
    struct Case
    {
        int value;
        int expected;
    };
    const int cores = (int)std::max(1u, std::thread::hardware_concurrency());
    for (const Case &c : {Case{0, cores}, Case{-3, cores}, Case{1, 1}, Case{5, 5}, Case{100000, 256}}) {
        SCOPED_TRACE(c.value);
        settings.m_save_workers = c.value;
        EXPECT_EQ(settings.GetSaveWorkers(), c.expected);
    }
}

} // namespace
