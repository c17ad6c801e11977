// LcOpTkdFormat: the layout of a published document (".tkd"): the names of
// its chunks and the order in which they are written and read, the archive
// versions from which each chunk exists, the publish flags as documents use
// them, the geometry compression summary, and the keys of the enciphered
// chunks.
//
// A cache file (".tkc") has the same layout behind leading chunks of its
// own. The archive write version N chooses every binary form inside a
// document; the container version follows from it (LcOpTkdWriteStream).
//
// Encipherment is obfuscation, not security: the compression chunk's key is
// a fixed value every copy of the program knows (LcOpTkdFormatSettings), and
// a document's password only scrambles its partition chunk with a cipher
// that is not meant to withstand an attacker. Nothing secret may rely on it.
#pragma once

#include <string>
#include <vector>

class LcUStringBuffer;
class ZuglCompress;

class LcOpTkdFormat
{
public:
    // The archive version the current writers use.
    static constexpr int kCurrentVersion = 72;

    // Chunk names, in directory order (leading chunks of a cache file come
    // first, element chunks named by their classes last).
    static constexpr const char *kPublish = "LcOpTkdPublish";
    static constexpr const char *kGeometryCompress = "LcOpTkdGeometryCompress";
    static constexpr const char *kGeometry = "LcOpTkdGeometry";
    static constexpr const char *kPartition = "LcOpTkdPartition";
    static constexpr const char *kPartitionProps = "LcOaPartitionProps";
    static constexpr const char *kLogicalHierarchy = "LcOpTkdLogicalHierarchy";
    static constexpr const char *kFragments = "LcOpTkdFragments";
    static constexpr const char *kSpatialHierarchy = "LcOpTkdSpatialHierarchy";
    static constexpr const char *kStats = "LcOpTkdStats";
    static constexpr const char *kSceneProps = "LcOpQelScenePropsChunk";
    // The chunk that marks a cache file.
    static constexpr const char *kCacheMarker = "LcOpDBCache";

    // The first archive version of each chunk or form.
    static constexpr int kPublishVersion = 13;
    static constexpr int kGeometryCompressVersion = 21;
    static constexpr int kPagedVersion = 25;
    static constexpr int kCompressPrecisionVersion = 26;
    static constexpr int kPartitionPropsVersion = 28;
    static constexpr int kPasswordKeyNulVersion = 71;

    // Bytes of every segment of the geometry multi-chunk.
    static constexpr unsigned kGeometrySegmentSize = 65536;
    // The preset dictionary of the geometry streams: 8 zero bytes.
    static constexpr int kGeometryDictionarySize = 8;
    // The zlib strategy of "Huffman Only".
    static constexpr int kHuffmanOnlyStrategy = 2;

    // The publish flag word as documents use it.
    enum PublishFlag : unsigned
    {
        ePASSWORD_PROTECTED = 0x01,
        eDISPLAY_ON_OPEN = 0x02,
        eNEW = 0x04,
        eEXPIRES = 0x10,
        eRESAVED = 0x20,
        eMAY_RESAVE = 0x40,
        eDISPLAY_AT_PASSWORD = 0x80
    };

    // What decides which chunks a document has.
    struct Contents
    {
        int m_version = kCurrentVersion;
        // The root partition carries an extended publish attribute.
        int m_has_publish = 0;
        // The write stream's archive is paged (IsPagedWrite).
        int m_paged = 1;
        int m_has_root_partition = 1;
        int m_has_stats = 0;
    };

    // Whether a document is written paged: the scene allows paging, the
    // "Pageable" setting is on and the version knows paged documents.
    static int IsPagedWrite(int sceneAllows, int pageable, int version)
    {
        return sceneAllows && pageable && version >= kPagedVersion;
    }
    // The document's own chunks in directory order, from the publish chunk
    // to the scene props chunk (the element chunks follow it).
    static std::vector<std::string> PlanChunks(const Contents &contents);

    // The EncryptVersion of a password-enciphered partition chunk.
    static int PasswordEncryptVersion(int version) { return version >= kPasswordKeyNulVersion ? 1 : 0; }
    // The partition chunk's key: the password in UTF-8.
    static void PasswordKey(const unsigned short *password, LcUStringBuffer *out);

    // The compression chunk's summary, five lines: the names of the set
    // flags joined by "|", then the coordinate, normal, colour and texture
    // coordinate precisions.
    static void SummarizeCompress(const ZuglCompress &compress, LcUStringBuffer *out);

private:
    LcOpTkdFormat() = delete;
};
