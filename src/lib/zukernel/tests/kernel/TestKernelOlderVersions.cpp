// The built-in document plug-ins that offer saving at older versions save
// there: a loaded model saved through each published-document plug-in, and
// a two-model review saved through each file-set plug-in, is written at the
// plug-in's version and opens again in a new kernel with the same models.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KernelDocumentTest.h"

#include "../document/TkdTestBoxes.h"
#include "../document/TkdTestFiles.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "docplugin/LcOpQelPlugin.h"
#include "docplugin/LcOpQelSetPlugin.h"
#include "docplugin/LcOpSceneQel.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdWriter.h"
#include "document/LcOpTkfWriter.h"
#include "kernel/LcOpKernel.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "string/LcUWideString.h"

namespace
{

// Each byte becomes one 16-bit unit and no UTF-8 is decoded, so a path comes through intact only
// when it is plain ASCII.
std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// The pointer aims into s's own buffer and is good only while s lives. In W(Wide(path)) the
// temporary string lasts to the end of the full call expression, so pass the result straight on
// and don't keep it in a variable.
const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// The container version of a chunk file, or -1.
int ContainerVersion(const std::string &path)
{
    // The bytes are declared ahead of the buffer, and the buffer and probe ahead of the stream, so
    // whatever the stream was given outlives it.
    const std::vector<unsigned char> bytes = TkTestFileBytes(path);
    LcUChunkFileBuffer file;
    if (bytes.empty() || !file.Assign(bytes.data(), (std::uint32_t)bytes.size()))
        return -1;
    LcOpTkdDocument probe;
    LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
    // The version is asked for only after the contents were read. Container 0 is a valid answer,
    // so failure has to be -1, which matches no row of the tables below.
    return stream.ReadContents() ? (int)stream.GetVersion() : -1;
}

class KernelOlderVersions : public KernelDocumentTest
{
protected:
    KernelOlderVersions() : KernelDocumentTest("tk-kernel-older") {}

    // Writes groups times boxes boxes of 12 triangles each. The checks here are EXPECTs, so a
    // failed save still returns the path and the caller's LoadFile assertion then stops the test.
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
};

// Each plug-in with the container version its write version gives.
const struct
{
    const char *plugin;
    int version;
    // Compared with what ContainerVersion reads back from the saved file, whereas version is
    // compared with what the plug-in reports.
    int container;
} kOffered[] = {{"zupqel", 72, 6}, {"zupqel_3", 19, 1}, {"zupqel_2", 3, 0}};

const struct
{
    const char *plugin;
    int version;
    int container;
} kOfferedSets[] = {{"zuptkf", 72, 6}, {"zuptkf_3", 19, 1}, {"zuptkf_2", 3, 0}};

} // namespace

TEST_F(KernelOlderVersions, EachPublishedDocumentPluginSavesAtItsVersion)
{
    const std::string source = Publish("source.tkd", 2, 3);
    for (const auto &c : kOffered) {
        SCOPED_TRACE(c.plugin);
        // A new kernel for each plug-in, so that every save starts from the source document and
        // not from a model an earlier save has used.
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(source)), nullptr), 0);
        auto *scene = static_cast<LcOpSceneQel *>(kernel.GetQelScene(0));
        // The cast is unchecked, but a null scene stays null through it and is caught here before
        // Save uses it.
        ASSERT_NE(scene, nullptr);
        auto *plugin = static_cast<LcOpQelPlugin *>(LcOpDB::GetPluginByName(c.plugin));
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetWriteVersion(), c.version);
        ASSERT_NE(plugin->GetCapBits() & LcOpPlugin::eCAP_SAVE, 0u);
        // The plug-in's name in the file name keeps one round from reopening the copy of another.
        const std::string copy = Path(std::string("copy-") + c.plugin + ".tkd");
        ASSERT_EQ(plugin->Save(scene, LcUWideString(W(Wide(copy))), nullptr), 0);
        EXPECT_EQ(ContainerVersion(copy), c.container);

        LcOpKernel again;
        ASSERT_EQ(again.LoadFile(W(Wide(copy)), nullptr), 0);
        ASSERT_EQ(again.GetFileCount(), 1);
        // 2 boxes in each of 3 groups at 12 triangles a box: 72.
        EXPECT_EQ(again.GetPartition()->GetNumTris(), 2u * 3u * 12u);
    }
}

TEST_F(KernelOlderVersions, EachFileSetPluginSavesAtItsVersion)
{
    // The two models differ in size, 24 and 72 triangles, so a copy holding one of them twice
    // would miss the total checked at the end.
    const std::string pumps = Publish("pumps.tkd", 2, 1);
    const std::string pipes = Publish("pipes.tkd", 3, 2);
    LcOpSceneSet set;
    for (const std::string &file : {pumps, pipes}) {
        auto *ref = new LcOpSceneRef;
        ref->SetFilename(W(Wide(file)));
        ref->SetPluginName("zupqel");
        set.EditSceneRefs().Append(ref);
    }
    const std::string review = Path("review.tkf");
    ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(review)), &set, nullptr, nullptr), LcOpTkfWriter::eSAVED);
    for (const auto &c : kOfferedSets) {
        SCOPED_TRACE(c.plugin);
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(review)), nullptr), 0);
        ASSERT_EQ(kernel.GetFileCount(), 2);
        auto *plugin = static_cast<LcOpQelSetPlugin *>(LcOpDB::GetPluginByName(c.plugin));
        ASSERT_NE(plugin, nullptr);
        ASSERT_NE(plugin->GetCapBits() & LcOpPlugin::eCAP_SAVE, 0u);
        const std::string copy = Path(std::string("copy-") + c.plugin + ".tkf");
        ASSERT_EQ(plugin->SaveSet(LcUWideString(W(Wide(copy))), kernel.GetSceneSet(), kernel.GetPartition(),
                                  nullptr),
                  0);
        EXPECT_EQ(ContainerVersion(copy), c.container);

        LcOpKernel again;
        ASSERT_EQ(again.LoadFile(W(Wide(copy)), nullptr), 0);
        ASSERT_EQ(again.GetFileCount(), 2);
        // 2 * 1 + 3 * 2 = 8 boxes, 96 triangles over both files. The file count alone would not
        // show a model that came back empty.
        EXPECT_EQ(again.GetPartition()->GetNumTris(), (2u * 1u + 3u * 2u) * 12u);
    }
}
