// A small real model for the material tests: a root partition with three
// groups, a, b and c (and as many more as asked for, for the benchmarks),
// each with its instance path link, and documents
// written and read through an object archive whose path-link map numbers
// the model, as the kernel's document writer and reader set it up.
#pragma once

#include "archive/LcOaArchive.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "scene/LcOaExGroup.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"

#include <functional>
#include <string>
#include <vector>

class MaterialTestModel
{
public:
    // extra, when given, is one more child of the partition, after the
    // groups (a single update builds the runtime hierarchy once).
    explicit MaterialTestModel(int more = 0, LcOaNode *extra = nullptr)
    {
        LcOaPartition::Initialise();
        m_partition = new LcOaPartition;
        m_partition->Ref();
        for (LcOaExGroup **group : {&m_a, &m_b, &m_c}) {
            *group = new LcOaExGroup;
            m_partition->AddChild(*group);
        }
        for (int i = 0; i < more; ++i) {
            m_more.push_back(new LcOaExGroup);
            m_partition->AddChild(m_more.back());
        }
        if (extra)
            m_partition->AddChild(extra);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
    }
    ~MaterialTestModel()
    {
        m_partition->Unref();
        LcOaPartition::Terminate();
    }
    MaterialTestModel(const MaterialTestModel &) = delete;
    MaterialTestModel &operator=(const MaterialTestModel &) = delete;

    const LcOaPathLink *Link(const LcOaExGroup *group) const { return group->GetFirstInstance(); }
    // "a", "b", "c" for the model's links and nodes, "?" otherwise.
    std::string NameOf(const void *item) const
    {
        if (item == m_a || item == Link(m_a))
            return "a";
        if (item == m_b || item == Link(m_b))
            return "b";
        if (item == m_c || item == Link(m_c))
            return "c";
        return "?";
    }

    // The bytes of a document of that version whose body write wrote.
    std::string Write(int version, LcOpElementRWContext::Action action,
                      const std::function<void(LcOpElementWriteContext *)> &write) const
    {
        LcUStreamBlockBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            if (!archive.SetWriteVersion(version))
                return std::string();
            archive.SetCompressed(0);
            LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(&archive);
            base->SetRootPartition(m_partition);
            base->GetPathLinkMap()->GenerateWriteMap(&archive);
            LcOpElementWriteContext context(&archive, action, nullptr, m_partition, nullptr);
            if (!archive.BeginWrite(0))
                return std::string();
            write(&context);
            const bool failed = archive.IsError();
            if (!archive.EndWrite() || failed)
                return std::string();
        }
        std::string bytes;
        for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
            const int length = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
            bytes.append(reinterpret_cast<const char *>(b->GetData()), size_t(length));
        }
        return bytes;
    }

    // Reads a document made by Write; the read stream's error after read,
    // -1 when the archive could not begin.
    int Read(const std::string &bytes, LcOpElementRWContext::Action action,
             const std::function<void(LcOpElementReadContext *)> &read) const
    {
        std::string copy = bytes;
        LcUStreamBuffer buffer;
        buffer.SetBuffer(reinterpret_cast<unsigned char *>(copy.data()), (int)copy.size(),
                         LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&buffer);
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(archive.GetReadStream());
        base->SetRootPartition(m_partition);
        if (!archive.BeginRead(0))
            return -1;
        base->GetPathLinkMap()->GenerateReadMap(archive.GetReadStream());
        int error;
        {
            LcOpElementReadContext context(archive.GetReadStream(), action, nullptr, m_partition, nullptr);
            read(&context);
            error = archive.GetReadStream()->GetError();
        }
        archive.EndRead(0);
        return error;
    }

    LcOaPartition *m_partition = nullptr;
    LcOaExGroup *m_a = nullptr, *m_b = nullptr, *m_c = nullptr;
    std::vector<LcOaExGroup *> m_more;
};
