/*
 * Stores, loads, merges and filters lists of rules. WriteContents and ReadContents define the
 * plain stream form; the file methods wrap it in an LcOaArchive, with ReadContentsFile collecting
 * the bytes and leaving the decoding to ReadContentsMemory. XML takes a separate path through
 * SerialiseXML and newruleCallback. Reading is bounded by kMaxRules, kMaxParams and kMaxFileSize,
 * and each rule is handed to the vector, which then owns it.
 */
#include "rule/LcOpRuleVec.h"
#include "platform/LcUSysFilePosix.h"

#include <cstdio>
#include <vector>

#include "archive/LcOaArchive.h"
#include "chunk/LcUChunkFileReplace.h"
#include "chunk/LcUChunkFileSink.h"
#include "file/LcUSysFile.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kRulesElement(u"rules");

// A rules file is small; anything larger is not one.
constexpr long kMaxFileSize = 64L << 20;

} // namespace

bool LcOpRuleVec::operator==(const LcOpRuleVec &other) const
{
    return EqualObjects(other) != 0;
}

void LcOpRuleVec::WriteContents(LcUWriteStream *stream) const
{
    // ReadContents takes the fields in exactly this order and nothing in the stream marks a
    // version, so a change here must be matched there and makes existing data unreadable.
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i) {
        const LcOpRule *rule = (*this)[i];
        // The form has no mark for a missing string, so a null creator or name is written as an
        // empty one.
        stream->WriteString(rule->GetCreator() ? rule->GetCreator() : "");
        stream->WriteBoolean(rule->IsEnabled());
        static const unsigned short kEmpty[] = {0};
        stream->WriteWideString(rule->GetName() ? rule->GetName() : kEmpty);
        stream->WriteInt32(rule->GetNumParams());
        for (int p = 0; p < rule->GetNumParams(); ++p)
            rule->GetParam(p)->WriteContents(stream);
    }
}

void LcOpRuleVec::ReadContents(LcUReadStream *stream)
{
    const int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    // A count of 100000 is accepted and 100001 is a parse error. The check comes before the loop
    // so that a damaged count cannot drive it.
    if (count < 0 || count > kMaxRules) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcUStringBuffer creator;
    LcUWideStringBuffer name;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        stream->ReadString(&creator);
        const int enabled = stream->ReadBoolean();
        stream->ReadWideString(&name);
        const int params = stream->ReadInt32();
        // Checked before the rule is allocated, so this return has nothing to free, and the
        // enabled flag and count are not used after a failed read.
        if (stream->IsError())
            return;
        if (params < 0 || params > kMaxParams) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        LcOpRule *rule = new LcOpRule;
        rule->SetCreator(creator.GetString());
        rule->SetEnabled(enabled);
        rule->SetName(name.GetString());
        for (int p = 0; p < params && !stream->IsError(); ++p) {
            LcOpRuleParam *param = new LcOpRuleParam;
            param->ReadContents(stream);
            if (!rule->EditParams().PushBackOwn(param))
                delete param;
        }
        // On a stream error PushBackOwn is not called, so a rule whose parameters broke off is
        // deleted and not added half read.
        if (stream->IsError() || !PushBackOwn(rule))
            delete rule;
    }
}

bool LcOpRuleVec::WriteContentsFile(const unsigned short *path) const
{
    if (!path)
        return false;
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(path, &utf8);
    LcUChunkFileReplace target;
    if (!utf8.GetString() || !target.Open(utf8.GetString()))
        return false;
    // The inner block destroys the archive and the sink before Commit is called on the target they
    // write to.
    bool written = false;
    {
        LcUChunkFileSink sink(target.GetFile());
        LcOaArchive archive(&sink);
        if (archive.BeginWrite(0)) {
            WriteContents(&archive);
            const bool failed = archive.IsError();
            // EndWrite stands on the left of the && so that the archive is closed even after a
            // failed write; the error state is taken before that.
            written = archive.EndWrite() && !failed;
        }
    }
    // Without a commit the temporary is removed and the old file stays.
    return written && target.Commit();
}

bool LcOpRuleVec::ReadContentsFile(const unsigned short *path)
{
    Clear();
    LcUStringBuffer utf8;
    if (path)
        LcUWideString::ExtractUTF8String(path, &utf8);
    // Only a regular file: a FIFO would block the open, a device could be
    // read for ever.
    FILE *file = path ? LcUSysFilePosix::OpenRegularFileForReading(utf8.GetString()) : nullptr;
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        // Tested before the block is added, so the buffer never grows beyond 64 << 20 = 67108864
        // bytes.
        if ((long)(bytes.size() + got) > kMaxFileSize) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    // fread answers 0 both at the end of the file and on an error; ferror tells them apart and
    // must be asked before the file is closed.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || readError)
        return false;
    // An empty file arrives here with size 0 and is refused there.
    return ReadContentsMemory(bytes.data(), bytes.size());
}

bool LcOpRuleVec::ReadContentsMemory(const unsigned char *data, size_t size)
{
    Clear();
    // The upper limit also keeps the cast of size to int below free of overflow.
    if (!data || size == 0 || size > (size_t)kMaxFileSize)
        return false;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data), (int)size, LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return false;
    ReadContents(archive.GetReadStream());
    // The error state is saved before EndRead, which runs in either case. When the answer is
    // false, the list may still hold the rules read before the failure.
    const bool failed = archive.GetReadStream()->IsError();
    return archive.EndRead(1) && !failed;
}

void LcOpRuleVec::MergeInContents(const LcOpRuleVec &other)
{
    // The search below covers only the rules that were here at the start, so rules appended during
    // the merge are not matched against later ones.
    const int before = Size();
    for (int i = 0; i < before; ++i)
        (*this)[i]->SetEnabled(0);
    for (int k = 0; k < other.Size(); ++k) {
        const LcOpRule *incoming = other[k];
        // All rules here have just been disabled, so the incoming rule is compared through a
        // disabled copy; otherwise its enabled flag could make it differ from its twin. Example: A
        // on and B on, merged with B off and C on, gives A off, B off, C on.
        LcOpRule disabled(*incoming);
        disabled.SetEnabled(0);
        int found = -1;
        for (int i = 0; i < before && found < 0; ++i)
            if (*(*this)[i] == disabled)
                found = i;
        if (found >= 0) {
            (*this)[found]->SetEnabled(incoming->IsEnabled());
        } else {
            // Copied from the incoming rule and not from the disabled copy, so the new entry keeps
            // its enabled flag.
            LcOpRule *copy = new LcOpRule(*incoming);
            if (!PushBackOwn(copy))
                delete copy;
        }
    }
}

void LcOpRuleVec::CopyEnabledRules(const LcOpRuleVec &other)
{
    Clear();
    for (int i = 0; i < other.Size(); ++i) {
        if (!other[i]->IsEnabled())
            continue;
        LcOpRule *copy = new LcOpRule(*other[i]);
        if (!PushBackOwn(copy))
            delete copy;
    }
}

void LcOpRuleVec::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kRulesElement);
    if (stream->IsWriting()) {
        for (int i = 0; i < Size(); ++i)
            (*this)[i]->SerialiseXML(stream);
    } else {
        stream->ChildElements(newruleCallback, this);
    }
    stream->EndElement();
}

const unsigned short *LcOpRuleVec::elementName()
{
    return kRulesElement;
}

void LcOpRuleVec::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpRuleVec *>(data)->SerialiseXML(stream);
}

void LcOpRuleVec::newruleCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpRuleVec *rules = static_cast<LcOpRuleVec *>(data);
    // Unlike ReadContents, which reports a parse error, surplus rules are skipped here and the
    // document goes on being read.
    if (!LcUWideString::Equal(name, LcOpRule::elementName()) || rules->Size() >= kMaxRules)
        return;
    LcOpRule *rule = new LcOpRule;
    rule->SerialiseXML(stream);
    if (!rules->PushBackOwn(rule))
        delete rule;
}
