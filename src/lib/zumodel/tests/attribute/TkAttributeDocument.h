// Writes attributes into a document at a chosen version and reads them
// back: an explicit group carries the attributes, so the archive takes it
// as its root.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "archive/LcOaArchive.h"
#include "attribute/LcOaAttribute.h"
#include "object/LcOaBaseStreamContext.h"
#include "scene/LcOaExGroup.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

// The document bytes, empty when writing failed (*error then has the
// stream's error).
inline std::vector<unsigned char> TkWriteDocument(const LcOaBase *root, int version, int *error = nullptr)
{
    LcUStreamBuffer buffer;
    int ok = 0;
    {
        LcOaArchive archive(&buffer);
        EXPECT_EQ(archive.SetWriteVersion(version), 1) << version;
        EXPECT_EQ(archive.BeginWrite(0), 1);
        int written = LcOaBase::Write(&archive, root);
        if (error)
            *error = archive.GetError();
        int ended = archive.EndWrite();
        ok = written && ended;
    }
    if (!ok)
        return {};
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// The root group read back (one reference, the caller's), or null; *error
// gets the read stream's error. A read version other than -1 stands in for
// the document's own (for layouts no writer makes that equal one it makes).
inline LcOaExGroup *TkReadDocument(const std::vector<unsigned char> &bytes, int *error = nullptr,
                                   int readVersion = -1)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return nullptr;
    if (readVersion >= 0)
        archive.GetReadStream()->SetCurrentReadVersion(readVersion);
    LcOaBase *root = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaExGroup::GetClassType());
    if (root)
        root->Ref();
    if (error)
        *error = archive.GetReadStream()->GetError();
    if (!archive.EndRead(1) && root) {
        root->Unref();
        return nullptr;
    }
    return static_cast<LcOaExGroup *>(root);
}

// A root group holding the attributes, with a reference of the caller's.
inline LcOaExGroup *TkHolder(std::initializer_list<LcOaAttribute *> attributes)
{
    LcOaExGroup *root = new LcOaExGroup;
    root->Ref();
    for (LcOaAttribute *attribute : attributes)
        root->AddAttribute(attribute);
    return root;
}
