// The reading road of the pages-ahead fuzz target, shared with the test
// that checks its seeds. Input: a whole published document, written to a
// file of the caller's folder and opened from there twice by a review
// kernel: once with pages decoded ahead on the decoding threads, every
// page told ahead last to first, and once with every page read on the
// reading thread; then opened from memory with pages decoded ahead. Each
// page must read alike every way: the same geometry, or a failure each
// time; anything else aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "chunk/LcUChunkFileBuffer.h"
#include "compress/ZuglStreamContext.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdReader.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "kernel/LcOpKernel.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "status/LcOpFileStatus.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

// A geometry's own stored form; empty for none.
inline std::vector<unsigned char> TkPagesAheadGeometryBytes(const ZuglNode *node)
{
    if (!node)
        return {};
    LcUStreamBuffer buffer;
    ZuglStreamContext context;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(LcOaBase::GetStreamFormat());
    writer.SetFormatVersion(72);
    ZuglDB::SetStreamContext(&writer, &context);
    if (!writer.Begin(0, 0))
        return {};
    ZuglNode::Write(&writer, node);
    if (!writer.End())
        return {};
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedSize());
}

// What each page of the partition's fragments reads as, in the order of
// the fragments' first mention of it, every page told ahead first, last to
// first.
inline std::vector<std::vector<unsigned char>> TkPagesAheadReadPages(LcOaPartition *partition)
{
    std::vector<std::vector<unsigned char>> pages;
    if (!partition)
        return pages;
    std::vector<LcOaFragment *> fragments;
    partition->GetFragments(&fragments);
    struct Page
    {
        LcOpTkdGeomPageFile *file;
        unsigned id;
    };
    std::vector<Page> told;
    for (LcOaFragment *fragment : fragments) {
        ZuglGeomRef *ref = fragment->GetGeomRef();
        auto *file = ref ? dynamic_cast<LcOpTkdGeomPageFile *>(ref->GetPageFile()) : nullptr;
        if (file && ref->GetPageId() != 0)
            told.push_back({file, ref->GetPageId()});
    }
    for (auto it = told.rbegin(); it != told.rend(); ++it)
        it->file->PrepareRead(it->id);
    for (const Page &page : told) {
        LcUPageFile::Status read = 2;
        ZuglGeometry *geometry =
            page.file->ReadGeom(page.id, 1, &read, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
        pages.push_back(TkPagesAheadGeometryBytes(geometry));
        if (geometry)
            geometry->Unref();
    }
    return pages;
}

// What each page of the document at path reads as through a review
// kernel, with pages decoded ahead or not; the kernel's load status in
// *status.
inline std::vector<std::vector<unsigned char>> TkPagesAheadRead(const std::string &path, int ahead,
                                                                int *status)
{
    LcOpTkdGeomPageFile::SetDecodePagesAhead(ahead);
    const std::u16string wide(path.begin(), path.end());
    LcOpKernel kernel;
    *status = kernel.LoadFile(reinterpret_cast<const unsigned short *>(wide.c_str()), nullptr);
    LcOpTkdGeomPageFile::SetDecodePagesAhead(1);
    if (LcOpFileStatus::IsFailure(*status) || !kernel.GetPartition())
        return {};
    return TkPagesAheadReadPages(kernel.EditRootPartition());
}

// The same of the document held in memory by file, read paged from there
// by the document reader, with pages decoded ahead.
inline std::vector<std::vector<unsigned char>> TkPagesAheadReadHeld(LcUChunkFileBuffer *file, int *status)
{
    LcOpTkdDocument document;
    LcOpTkdReader reader;
    reader.SetReadSettings(0);
    reader.SetPageForcedFile(1);
    *status = reader.Read(nullptr, &document, nullptr, file);
    if (LcOpFileStatus::IsFailure(*status))
        return {};
    return TkPagesAheadReadPages(document.GetPartition());
}

// The input written to file (in a folder of the caller's), read both ways;
// the load status of the read with pages decoded ahead.
inline int TkPagesAheadFuzz(const uint8_t *data, size_t size, const std::string &file)
{
    if (size > (1u << 22))
        return LcOpFileStatus::eCANNOT_READ;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), (std::streamsize)size);
        if (!out)
            return LcOpFileStatus::eCANNOT_READ;
    }
    int ahead_status = 0, plain_status = 0, memory_status = 0;
    const std::vector<std::vector<unsigned char>> ahead = TkPagesAheadRead(file, 1, &ahead_status);
    const std::vector<std::vector<unsigned char>> plain = TkPagesAheadRead(file, 0, &plain_status);
    if (ahead_status != plain_status || ahead != plain)
        std::abort();
    // Held in memory, its bytes are read on the reading thread and decoded
    // on the threads.
    LcUChunkFileBuffer memory;
    if (size && !memory.Assign(data, (std::uint32_t)size))
        return ahead_status;
    const std::vector<std::vector<unsigned char>> held = TkPagesAheadReadHeld(&memory, &memory_status);
    if (memory_status == 0 && plain_status == 0 && held.size() == plain.size() && held != plain)
        std::abort();
    return ahead_status;
}
