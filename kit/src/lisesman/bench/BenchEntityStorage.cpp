// Writing and reading a tree of 10,000 materials (100 folders of 100, each
// a name and a value) as a tagged archive and as an object stream, in
// entities per second, beside libxml2's xmlTextWriter and xmlTextReader on
// a document with the same elements, names and values.
#include "BenchRatio.h"
#include "BenchSessionKit.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "ss_entry.h"

#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A folder counts itself among its hundred entities, hence 99 materials in it. With the top entity
// the tree has 1 + 100 * (99 + 1) = 10,001 entities, the figure used for the item rates and to
// check the XML read.
constexpr int kFolders = 100, kPerFolder = 99;
constexpr int kEntities = 1 + kFolders * (kPerFolder + 1);
constexpr LtNat32 kMaterialTag = 0x170091;
constexpr const char *kClassName = "bench material";

// Private data of one entity. The children are held in order, and MaterialFree destroys them along
// with their parent.
struct Material
{
    LtNat32 value = 0;
    std::vector<LtEntity> children;
};

// Moves the child handles to a local vector so that they outlast the record, then destroys them. A
// child of this class comes back through this callback, so destroying the top takes the whole tree
// down. Null data is accepted and means no children.
LtStatus MaterialFree(LtEntity, void *data, LtNat32)
{
    auto *m = static_cast<Material *>(data);
    std::vector<LtEntity> children;
    if (m)
        children.swap(m->children);
    delete m;
    for (LtEntity c : children)
        RlEntityDestroy(c, 0xC0000001);
    return 0;
}

// Keeps the child list in step with the entity tree. A word with bit 0 set changes nothing,
// 0x10000 removes, and anything else appends: 0xC0020000, the word MakeTree uses, has neither bit.
int MaterialOperation(LtEntity, void *data, LtEntity entity, LtEntity, LtNat32 word)
{
    auto &c = static_cast<Material *>(data)->children;
    if (word & 1)
        return 0;
    if (word & 0x10000) {
        for (auto it = c.begin(); it != c.end(); ++it)
            if (*it == entity) {
                // The erase invalidates the iterator, so the loop has to stop here. One occurrence
                // is removed, and an entity that is not in the list is no error.
                c.erase(it);
                break;
            }
    } else {
        c.push_back(entity);
    }
    return 0;
}

// Writes the value, the child count and then one reference per child. MaterialRead depends on this
// exact order. Status bits are gathered with OR, so a failed write does not stop the later ones
// but still shows in the result.
LtStatus MaterialWrite(LtEntity, void *data, void *stream)
{
    auto *m = static_cast<Material *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 count = static_cast<LtNat32>(m->children.size());
    LtStatus status = LiDataObjectWrite(2, &m->value, s) | LiDataObjectWrite(2, &count, s);
    for (LtEntity c : m->children)
        status |= RlEntityRefWrite(c, stream);
    return status;
}

// The record is handed out through data before anything is read, so the caller holds it even when
// the read fails part way.
LtStatus MaterialRead(LtEntity, void *stream, void **data)
{
    auto *m = new Material;
    *data = m;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 count = 0;
    LtStatus status = LiDataObjectRead(2, &m->value, s) | LiDataObjectRead(2, &count, s);
    // Bit 2 of the status marks failure and ends the loop, so a damaged count cannot keep it
    // running past the end of the stream. Null references are dropped, which may leave fewer
    // children than count.
    for (LtNat32 i = 0; i < count && !(status & 2); ++i) {
        LtEntity c = nullptr;
        status |= RlEntityRefRead(&c, stream);
        if (c)
            m->children.push_back(c);
    }
    return status & 2;
}

// Here value is the entity itself, and the record is reached through its body. The attribute is
// set before the element begins because it is written with the opening; the children go between
// begin and end, which nests them inside this element.
LtStatus MaterialTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *m = static_cast<Material *>(static_cast<RlEntityNode *>(value)->body->privateData);
    LtData v{};
    v.type = LtTypeNat32;
    v.value.n32 = m->value;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &v, 0);
    status |= RlArchiveWriterBeginElement(writer, kMaterialTag, attributes);
    for (LtEntity c : m->children)
        status |= RlEntityElementWrite(c, writer);
    return status | RlArchiveWriterEndElement(writer, kMaterialTag);
}

// Builds the record once the element and its nested children have been read. A failed status is
// passed on before anything is allocated, and a missing attribute leaves the value at 0.
LtStatus MaterialTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *m = new Material;
    if (LtData *v = RlArchiveElementGetAttribute(element, 1, 1))
        m->value = v->value.n32;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (LtEntity c = RlEntityOfElementValue(static_cast<LtNat32>(v->record.code), v->record.value)) {
                // The child now belongs to the record, so its entry in the ring is cleared to keep
                // it from having two owners. Values that are not entities stay in the ring.
                m->children.push_back(c);
                v->record = RlArchiveValue{};
            }
    // Ownership of the record passes to the element only on success; otherwise it is deleted here.
    if (RlArchiveElementReturnValue(element, m) != 0) {
        delete m;
        return 2;
    }
    return 0;
}

void MaterialTagFree(RlArchiveValue *record)
{
    delete static_cast<Material *>(record->value);
    record->value = nullptr;
}

// Also serves as the mark that the kit has been set up: EnsureKit returns at once when it is not
// null.
_LtEntityClass *g_material = nullptr;

// The kit with the session manager and both back ends, made once in place
// of the plain kit the benchmark program starts.
void EnsureKit()
{
    if (g_material)
        return;
    benchkit::StartSessionKit();
    // A name of the benchmark's own: a stored entity names its class, and a
    // reader finds the kit's built-in class of a name before one registered
    // later, so "material" would read back as the kit's own materials.
    g_material = LiEntityClassCreate(kClassName);
    // The casts to LtFunc switch off type checking, so each callback's signature has to be kept
    // right by hand.
    LiEntityClassSetCallBack(g_material, RlClassFree, reinterpret_cast<LtFunc>(MaterialFree));
    LiEntityClassSetCallBack(g_material, RlClassChildOperation, reinterpret_cast<LtFunc>(MaterialOperation));
    LiEntityClassSetCallBack(g_material, RlClassWrite, reinterpret_cast<LtFunc>(MaterialWrite));
    LiEntityClassSetCallBack(g_material, RlClassRead, reinterpret_cast<LtFunc>(MaterialRead));
    LcTagIntBase *tag =
        RlArchiveUserTagRegister(kMaterialTag, "Material", nullptr, MaterialTagEnd, MaterialTagWrite,
                                 MaterialTagFree, nullptr, nullptr, nullptr);
    // Argument 1 is the number that MaterialTagWrite sets and MaterialTagEnd looks up; the three
    // must agree.
    RlArchiveUserTagAddArg(tag, 1, "value", LtTypeNat32);
    RlEntityClassSetArchiveTag(g_material, static_cast<int32_t>(kMaterialTag));
}

// Chooses the stored form through a control that outlives the call, so each benchmark sets it
// before its first LiEntityWrite.
void SetVersion(LtNat32 version)
{
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = version;
    LiControlSet(0x950002, &d);
}

std::string FolderName(int f)
{
    return "Folder " + std::to_string(f);
}

std::string MaterialName(int f, int i)
{
    return "Material " + std::to_string(f) + "." + std::to_string(i);
}

// Values follow from position, so the XML side can repeat them: folder 3 has value 3, and its
// material 7 is "Material 3.7" with value 3007.
LtEntity MakeTree()
{
    auto make = [](const std::string &name, LtNat32 value) {
        auto *m = new Material;
        m->value = value;
        return LiEntityCreate(name.c_str(), g_material, m);
    };
    LtEntity top = make("Materials", 0);
    for (int f = 0; f < kFolders; ++f) {
        LtEntity folder = make(FolderName(f), f);
        LiEntitySetEntity(top, folder, nullptr, 0xC0020000);
        for (int i = 0; i < kPerFolder; ++i)
            LiEntitySetEntity(folder, make(MaterialName(f, i), 1000 * f + i), nullptr, 0xC0020000);
    }
    return top;
}

// Writes append to bytes and ignore at, which is the read position alone.
struct Memory
{
    std::vector<unsigned char> bytes;
    size_t at = 0;
};

LtStatus MemoryWrite(const void *data, LtNat32 length, void *handle)
{
    auto *m = static_cast<Memory *>(handle);
    const auto *b = static_cast<const unsigned char *>(data);
    m->bytes.insert(m->bytes.end(), b, b + length);
    return 0;
}

LtStatus MemoryRead(void *buffer, LtNat32 length, void *handle)
{
    auto *m = static_cast<Memory *>(handle);
    // Compares with what is left, since at + length could overflow. With 10 bytes stored and at =
    // 8, a request for 4 fails and leaves the position unchanged.
    if (m->bytes.size() - m->at < length)
        return 2;
    // A null buffer skips over the bytes.
    if (buffer)
        std::memcpy(buffer, m->bytes.data() + m->at, length);
    m->at += length;
    return 0;
}

void BM_KitWriteTree(benchmark::State &state)
{
    EnsureKit();
    SetVersion(static_cast<LtNat32>(state.range(0)));
    LtEntity top = MakeTree();
    size_t size = 0;
    for (auto _ : state) {
        Memory out;
        out.bytes.reserve(1 << 20);
        if (LiEntityWrite(top, &out, MemoryWrite, 0) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        size = out.bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * kEntities);
    RlEntityDestroy(top, 0xC0000001);
}

void BM_KitReadTree(benchmark::State &state)
{
    EnsureKit();
    SetVersion(static_cast<LtNat32>(state.range(0)));
    LtEntity top = MakeTree();
    Memory stored;
    // The status is checked after the tree is destroyed, so the error path has nothing left to
    // release.
    const LtStatus written = LiEntityWrite(top, &stored, MemoryWrite, 0);
    RlEntityDestroy(top, 0xC0000001);
    if (written != 0) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        // Without this rewind the second pass would start where the first one stopped.
        stored.at = 0;
        LtEntity back = LiEntityRead(&stored, MemoryRead, 0);
        // Timing may not be paused once the run has an error.
        if (!back) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        RlEntityDestroy(back, 0xC0000001);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

// The same tree as an XML document: an element per entity, its body and its
// material, with the same attribute names and values.
void XmlMaterial(xmlTextWriterPtr w, const std::string &name, LtNat32 value, int f, bool folder)
{
    xmlTextWriterStartElement(w, BAD_CAST "Entity");
    xmlTextWriterWriteAttribute(w, BAD_CAST "name", BAD_CAST name.c_str());
    xmlTextWriterStartElement(w, BAD_CAST "EntityItem");
    xmlTextWriterWriteAttribute(w, BAD_CAST "class_name", BAD_CAST kClassName);
    // Written in decimal as "131455".
    xmlTextWriterWriteFormatAttribute(w, BAD_CAST "flags", "%u", 0x2017Fu);
    xmlTextWriterWriteFormatAttribute(w, BAD_CAST "id", "%u", 0u);
    xmlTextWriterWriteFormatAttribute(w, BAD_CAST "user_spec", "%u", 0u);
    xmlTextWriterStartElement(w, BAD_CAST "Material");
    xmlTextWriterWriteFormatAttribute(w, BAD_CAST "value", "%u", value);
    // A folder writes its materials before its own elements are closed, so they nest inside its
    // Material element. They pass folder as false, which ends the recursion after one level.
    if (folder)
        for (int i = 0; i < kPerFolder; ++i)
            XmlMaterial(w, MaterialName(f, i), 1000 * f + i, f, false);
    xmlTextWriterEndElement(w);
    xmlTextWriterEndElement(w);
    xmlTextWriterEndElement(w);
}

xmlBufferPtr XmlWrite()
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "Entity");
    xmlTextWriterWriteAttribute(w, BAD_CAST "name", BAD_CAST "Materials");
    xmlTextWriterStartElement(w, BAD_CAST "EntityItem");
    xmlTextWriterStartElement(w, BAD_CAST "Material");
    for (int f = 0; f < kFolders; ++f)
        XmlMaterial(w, FolderName(f), f, f, true);
    // Closes the three elements still open from the top entity. The writer is freed before the
    // buffer is handed over, and the caller frees the buffer.
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    return buffer;
}

void BM_XmlWriteTree(benchmark::State &state)
{
    size_t size = 0;
    for (auto _ : state) {
        xmlBufferPtr buffer = XmlWrite();
        size = static_cast<size_t>(xmlBufferLength(buffer));
        xmlBufferFree(buffer);
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * kEntities);
}

// Reads the document back into names and values, as a reader of such
// documents would.
void BM_XmlReadTree(benchmark::State &state)
{
    xmlBufferPtr buffer = XmlWrite();
    const int length = xmlBufferLength(buffer);
    // Points into the buffer, which therefore has to live until the loop is done.
    const char *content = reinterpret_cast<const char *>(xmlBufferContent(buffer));
    for (auto _ : state) {
        std::vector<std::pair<std::string, LtNat32>> read;
        read.reserve(kEntities);
        xmlTextReaderPtr r = xmlReaderForMemory(content, length, nullptr, nullptr, 0);
        while (xmlTextReaderRead(r) == 1) {
            if (xmlTextReaderNodeType(r) != XML_READER_TYPE_ELEMENT)
                continue;
            const xmlChar *element = xmlTextReaderConstLocalName(r);
            if (xmlStrEqual(element, BAD_CAST "Entity")) {
                xmlChar *name = xmlTextReaderGetAttribute(r, BAD_CAST "name");
                // The value starts at 0 and is filled in by the Material element that follows. A
                // folder's Material opens before its nested entities, so the last entry is still
                // the right one. The top Material has no value attribute and keeps 0.
                read.emplace_back(reinterpret_cast<const char *>(name), 0);
                xmlFree(name);
            } else if (xmlStrEqual(element, BAD_CAST "Material") && !read.empty()) {
                if (xmlChar *value = xmlTextReaderGetAttribute(r, BAD_CAST "value")) {
                    read.back().second =
                        static_cast<LtNat32>(std::strtoul(reinterpret_cast<char *>(value), nullptr, 10));
                    xmlFree(value);
                }
            }
        }
        xmlFreeTextReader(r);
        // Also catches a parse error, which ends the loop above early.
        if (read.size() != static_cast<size_t>(kEntities))
            state.SkipWithError("document read short");
    }
    xmlBufferFree(buffer);
    state.SetItemsProcessed(state.iterations() * kEntities);
}

} // namespace

BENCHMARK(BM_KitWriteTree)->Arg(0x07040300)->Arg(0x07000300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitReadTree)->Arg(0x07040300)->Arg(0x07000300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadTree)->Unit(benchmark::kMillisecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    // Benchmark names show arguments in decimal: 117703424 is 0x07040300 and 117441280 is
    // 0x07000300. Both forms are compared with the same XML run.
    return {{"BM_KitWriteTree/117703424", "BM_XmlWriteTree"},
            {"BM_KitWriteTree/117441280", "BM_XmlWriteTree"},
            {"BM_KitReadTree/117703424", "BM_XmlReadTree"},
            {"BM_KitReadTree/117441280", "BM_XmlReadTree"}};
}
