// The text archive writing and reading a tree of 10,000 material-like
// elements (a name, a colour, reals, a word array and some bytes each),
// beside libxml2's own xmlTextWriter writing and xmlTextReader reading a
// document of the same elements and attributes, and beside our binary form
// of the same tree. Bytes per second are printed as counters.
#include "BenchRatio.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "lirlaio.h"

#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kMaterial = 0x170020;
constexpr int kMaterials = 10000;

// Nothing is set up at the start of an element, because EndMaterial takes all it needs from the
// attributes.
LtStatus BeginNothing(LcElementFrame *)
{
    return 0;
}

// Turns a read element into a record of its own by copying its attributes, and hands that up as
// the element's value. A status with bit 2 set returns before anything is allocated; an element
// without attributes yields an empty record.
LtStatus EndMaterial(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *rec = new LcTagAttributes;
    if (LcTagAttributes *read = RlArchiveElementGetAttributes(element))
        rec->CopyFrom(*read);
    return RlArchiveElementReturnValue(element, rec);
}

// Copies the record into the attributes to be written and begins the element. It does not end it:
// the code left open in the writer tells the generic element writer to do so. Both statuses are
// joined, so a failure of either call is reported.
LtStatus WriteMaterial(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    LtStatus status = attributes->CopyFrom(*static_cast<LcTagAttributes *>(value));
    return status | RlArchiveWriterBeginElement(writer, kMaterial, attributes);
}

// Deletes what EndMaterial allocated, and clears the pointer so the record no longer refers to it.
void FreeMaterial(RlArchiveValue *record)
{
    delete static_cast<LcTagAttributes *>(record->value);
    record->value = nullptr;
}

// The two lists run in parallel: names[i] is the name set on materials[i], kept as plain text for
// the libxml2 writer.
struct Tree
{
    std::vector<LcTagAttributes *> materials;
    std::vector<std::string> names;
};

// The first call also installs the modules and the text parser and registers the Material tag, so
// reading an archive depends on this having run. Later calls return the same tree.
const Tree &Materials()
{
    static Tree tree = [] {
        LiInstallModule(LiEntryCrypto);
        LiInstallModule(LiEntryRLAIO);
        LiSystemStart();
        TkXmlParserInstall();
        LcTagIntBase *tag = RlArchiveUserTagRegister(kMaterial, "Material", BeginNothing, EndMaterial,
                                                     WriteMaterial, FreeMaterial, nullptr, nullptr, nullptr);
        // The number is the id used by RlArchiveAttributeSet below, and the last argument is the
        // type that each LtData repeats: 10 a text, 7 three reals, 4 one real, 39 a 32-bit word,
        // 23 an array of 32-bit integers, 47 an array of bytes.
        RlArchiveUserTagAddArg(tag, 1, "name", 10);
        RlArchiveUserTagAddArg(tag, 2, "colour", 7);
        RlArchiveUserTagAddArg(tag, 3, "shininess", 4);
        RlArchiveUserTagAddArg(tag, 4, "flags", 39);
        RlArchiveUserTagAddArg(tag, 5, "indices", 23);
        RlArchiveUserTagAddArg(tag, 6, "bytes", 47);
        Tree t;
        for (int i = 0; i < kMaterials; ++i) {
            auto *m = new LcTagAttributes;
            // The angle brackets and the ampersand cannot stand as they are in an XML attribute,
            // so the cost of escaping is part of what is measured.
            std::string name = "material_" + std::to_string(i) + " <steel & glass>";
            LtData d{};
            d.type = 10;
            d.value.str = name.c_str();
            RlArchiveAttributeSet(m, 1, &d, 0);
            d = LtData{};
            d.type = 7;
            d.value.v[0] = i * 0.001, d.value.v[1] = 0.5, d.value.v[2] = 1.0 / (i + 3);
            RlArchiveAttributeSet(m, 2, &d, 0);
            d = LtData{};
            d.type = 4;
            d.value.d = 0.1 * i + 0.3;
            RlArchiveAttributeSet(m, 3, &d, 0);
            d = LtData{};
            d.type = 39;
            // The product wraps modulo 2^32 and spreads the words over the whole range: i = 2
            // gives 5308871522 - 4294967296 = 1013904226.
            d.value.n32 = static_cast<uint32_t>(i * 2654435761u);
            RlArchiveAttributeSet(m, 4, &d, 0);
            std::vector<int32_t> indices = {i, -i, i * 3, 7, 11, 13};
            d = LtData{};
            d.type = 23;
            d.value.arr = {6, indices.data()};
            RlArchiveAttributeSet(m, 5, &d, 0);
            // All 24 bytes hold the low byte of i, so i = 300 fills them with 44.
            std::vector<unsigned char> bytes(24, static_cast<unsigned char>(i));
            d = LtData{};
            d.type = 47;
            d.value.arr = {24, bytes.data()};
            RlArchiveAttributeSet(m, 6, &d, 0);
            t.materials.push_back(m);
            t.names.push_back(name);
        }
        return t;
    }();
    return tree;
}

// Writes the whole tree under one root and returns the bytes, as text for 1 and in binary form for
// 0.
std::string WriteArchive(int text)
{
    auto *source = new LcDataSourceMemory(text);
    {
        // The inner block destroys the writer before its source is closed and released.
        LcObjectWriter writer;
        writer.Start(source, RlArchiveBinaryOptions{});
        writer.BeginRoot();
        for (LcTagAttributes *m : Materials().materials)
            writer.Write(m, kMaterial);
        writer.EndRoot();
        writer.Finish();
    }
    source->CloseWriting();
    // The bytes are copied out before Release, since the buffer belongs to the source.
    std::string out(reinterpret_cast<const char *>(source->Buffer()->Data()), source->Buffer()->Length());
    source->Release();
    return out;
}

// Returns 1 when the archive was read and 0 when starting or running failed; it is not a count of
// elements.
size_t ReadArchive(const std::string &bytes, int text)
{
    auto *source = new LcDataSourceMemory(text);
    source->Buffer()->Write(bytes.data(), static_cast<LtNat32>(bytes.size()));
    size_t count = 0;
    {
        LcObjectReader reader;
        if (reader.Start(source) == 0 && reader.Run(nullptr) == 0)
            count = 1;
        // The result is taken from the reader even after a failure, and FreeValue does nothing
        // with a record whose code is -1.
        RlArchiveValue result = reader.TakeResult();
        LcValueRing::FreeValue(result);
    }
    source->Release();
    return count;
}

void BM_TextWrite(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = WriteArchive(1);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Every pass writes the same tree, so the size of the last output holds for all of them.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_TextWrite)->Unit(benchmark::kMillisecond);

void BM_BinaryWrite(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = WriteArchive(0);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is over the binary form's own size, so compare the two forms by time per pass and
    // not by bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_BinaryWrite)->Unit(benchmark::kMillisecond);

// The same elements and attribute texts through libxml2's own writer.
std::string PeerWriteDocument()
{
    const Tree &tree = Materials();
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterStartDocument(w, "1.0", nullptr, nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "RLARoot");
    xmlTextWriterWriteAttribute(w, BAD_CAST "_group_id", BAD_CAST "0");
    for (size_t i = 0; i < tree.materials.size(); ++i) {
        xmlTextWriterStartElement(w, BAD_CAST "Material");
        xmlTextWriterWriteAttribute(w, BAD_CAST "_group_id", BAD_CAST "0");
        xmlTextWriterWriteAttribute(w, BAD_CAST "name", BAD_CAST tree.names[i].c_str());
        // Seventeen significant digits are enough to give back any double exactly. The expressions
        // repeat those in Materials, so both writers format the same numbers.
        xmlTextWriterWriteFormatAttribute(w, BAD_CAST "colour", "%.17g %.17g %.17g", i * 0.001, 0.5,
                                          1.0 / (i + 3));
        xmlTextWriterWriteFormatAttribute(w, BAD_CAST "shininess", "%.17g", 0.1 * i + 0.3);
        // Here i is 64 bits wide, so the product does not wrap by itself; the cast cuts it to the
        // same word Materials stores, 1013904226 for i = 2.
        xmlTextWriterWriteFormatAttribute(w, BAD_CAST "flags", "%u", static_cast<unsigned>(i * 2654435761u));
        // The index is cast before it is negated, because negating the unsigned i would wrap and
        // %d expects an int.
        xmlTextWriterWriteFormatAttribute(w, BAD_CAST "indices", "%d %d %d 7 11 13 ", int(i), -int(i),
                                          int(i) * 3);
        xmlTextWriterWriteAttribute(w, BAD_CAST "bytes", BAD_CAST "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        xmlTextWriterEndElement(w);
    }
    // Ending the document also closes the root element, which is still open here.
    xmlTextWriterEndDocument(w);
    // Freeing the writer flushes what it still holds into the buffer, so it comes before the copy;
    // the buffer is freed separately.
    xmlFreeTextWriter(w);
    std::string out(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                    size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return out;
}

void BM_PeerXmlWrite(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = PeerWriteDocument();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_PeerXmlWrite)->Unit(benchmark::kMillisecond);

void BM_TextRead(benchmark::State &state)
{
    // Written once outside the timed loop; this also registers the tag that the reader needs.
    const std::string text = WriteArchive(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadArchive(text, 1));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_TextRead)->Unit(benchmark::kMillisecond);

void BM_BinaryRead(benchmark::State &state)
{
    const std::string binary = WriteArchive(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadArchive(binary, 0));
    state.SetBytesProcessed(int64_t(state.iterations() * binary.size()));
}
BENCHMARK(BM_BinaryRead)->Unit(benchmark::kMillisecond);

// libxml2's reader over the same text, visiting every attribute value:
// what any reader of the text must do at least.
void BM_PeerXmlRead(benchmark::State &state)
{
    const std::string text = WriteArchive(1);
    for (auto _ : state) {
        xmlTextReaderPtr r =
            xmlReaderForMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        size_t values = 0;
        // The outer loop steps through the nodes and the inner one through the attributes of each.
        // A return other than 1, at the end or on an error, stops the loop.
        while (xmlTextReaderRead(r) == 1)
            while (xmlTextReaderMoveToNextAttribute(r) == 1) {
                // The reader returns a newly allocated string, which the caller has to free.
                xmlChar *v = xmlTextReaderValue(r);
                values += v != nullptr;
                xmlFree(v);
            }
        xmlFreeTextReader(r);
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_PeerXmlRead)->Unit(benchmark::kMillisecond);

} // namespace

// Each name must match a registered benchmark. The first two pairs set the text form against
// libxml2, the last two against the binary form.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_TextWrite", "BM_PeerXmlWrite"},
            {"BM_TextRead", "BM_PeerXmlRead"},
            {"BM_TextWrite", "BM_BinaryWrite"},
            {"BM_TextRead", "BM_BinaryRead"}};
}
