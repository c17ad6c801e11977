// Material library files: loading, appending, merging and saving the
// document's material list.
#include "panels/ZurenderMaterialLibrary.h"

#include "app/LcOmMessageBox.h"
#include "app/LcOmWaitCursor.h"
#include "archive/LcOaArchive.h"
#include "chunk/LcUChunkFileReplace.h"
#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOwVistrelElement.h"
#include "error/LcUError.h"
#include "filedialog/LcOmFileDialog.h"
#include "filedialog/LcOmFileDialogFilter.h"
#include "kernel/LcOpKernel.h"
#include "panels/ZurenderMaterialListHost.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "resource/LcUResource.h"
#include "scope/ZurenderEditScope.h"
#include "scope/ZurenderResourceScope.h"
#include "state/LcOpAutoLock.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace
{

using Status = ZurenderMaterialLibrary::Status;

// The form word that opens a material list.
constexpr int kListForm = 1;

// Moves material lists between library files and the document's material dictionary. Load, Append
// and Merge pass through Read, which takes the file into memory, and ReadLibrary, which checks the
// bytes before it edits the document. Save goes the other way, from the dictionary into a memory
// buffer and from there into a replacement file. The current library's path is one static string
// shared by all documents: Save reads and sets it, SaveAs puts the chosen path there first and
// restores the old one on failure, and CanSave tests it for being empty.
std::string &Current()
{
    static std::string current;
    return current;
}

std::string Narrow(const unsigned short *wide)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(wide, &out);
    // A std::string may not be built from a null pointer, so a null buffer becomes an empty
    // string.
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

std::u16string Wide(const std::string &text)
{
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(text.c_str());
    const unsigned short *w = wide.GetString();
    // The text is copied up to its terminating zero, so the result outlives the local buffer.
    return w ? std::u16string(reinterpret_cast<const char16_t *>(w)) : std::u16string();
}

// Both separators count: "kits\metal.tkp" and "kits/metal.tkp" give "metal.tkp". A path that ends
// in a separator gives an empty name.
std::string FileNameOf(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Report(const char *key, const std::string &path)
{
    LcUWideStringBuffer text;
    LcUResource::FindString(key, &text);
    std::string message = Narrow(text.GetString());
    // The path is put in by position and the text is never used as a printf format, so a percent
    // sign in the path stays as it is. A text without "%s" is shown without the path.
    const size_t at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, path);
    LcOmMessageBox::Show(QString::fromStdString(message), LcUError::eMB_OK);
}

// The whole file, or the reason it cannot be had.
Status ReadWhole(const std::string &path, std::string *bytes)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the
    // regular file test below then refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ZurenderMaterialLibrary::eUNREADABLE;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ZurenderMaterialLibrary::eUNREADABLE;
    }
    if (st.st_size > ZurenderMaterialLibrary::kMaxLibraryBytes) {
        close(fd);
        return ZurenderMaterialLibrary::eDAMAGED;
    }
    bytes->clear();
    char piece[65536];
    for (;;) {
        const ssize_t got = read(fd, piece, sizeof piece);
        // A signal interrupted the read before it delivered anything, so the same read is tried
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            return ZurenderMaterialLibrary::eUNREADABLE;
        }
        if (got == 0)
            break;
        bytes->append(piece, size_t(got));
        // The file may grow after fstat, so the limit is tested again on what was really read. A
        // library of exactly kMaxLibraryBytes passes both tests.
        if ((long long)bytes->size() > ZurenderMaterialLibrary::kMaxLibraryBytes) {
            close(fd);
            return ZurenderMaterialLibrary::eDAMAGED;
        }
    }
    close(fd);
    return ZurenderMaterialLibrary::eOK;
}

// Reads the list in bytes with read (given the archive's read stream);
// eDAMAGED when the archive does not open, the list's form is not the
// library's, or the stream failed.
template <typename ReadBody>
Status ReadList(const std::string &bytes, ReadBody read)
{
    // SetBuffer wants writable bytes. The copy is declared before the buffer and the archive, so
    // it is destroyed after both. The limit of 2^30 bytes in ReadWhole keeps the size within an
    // int.
    std::string copy = bytes;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(copy.data()), (int)copy.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    archive.SetDebug(0);
    if (!archive.BeginRead(0))
        return ZurenderMaterialLibrary::eDAMAGED;
    LcUReadStream *in = archive.GetReadStream();
    const int failed = read(in);
    // The stream comes from the archive, so its error state is taken before EndRead. The read's
    // own result and this state are both needed: a body that returns 0 may still have run past
    // damaged data.
    const int error = in->IsError();
    archive.EndRead(1);
    return failed || error ? ZurenderMaterialLibrary::eDAMAGED : ZurenderMaterialLibrary::eOK;
}

// The library's check: its form word, then every material read into a
// scratch dictionary.
Status CheckBytes(const std::string &bytes)
{
    if (bytes.empty())
        return ZurenderMaterialLibrary::eDAMAGED;
    // Every ReadList opens an archive of its own over a fresh copy, so the second pass starts
    // again at the form word and the dictionary reads the list from its beginning.
    const Status form =
        ReadList(bytes, [](LcUReadStream *in) { return in->ReadInt32() != kListForm ? 1 : 0; });
    if (form != ZurenderMaterialLibrary::eOK)
        return form;
    return ReadList(bytes, [](LcUReadStream *in) {
        // The dictionary lives only for this call. The lambda returns 0 whatever happened, so
        // damage shows through the stream's error state alone.
        LcOwMaterialDict scratch;
        static constexpr unsigned short kScratch[] = {'s', 0};
        scratch.ReadAppendMaterialList(in, kScratch);
        return 0;
    });
}

} // namespace

std::string ZurenderMaterialLibrary::DefaultLibraryPath(const std::string &document)
{
    if (document.empty())
        return std::string();
    const size_t slash = document.find_last_of("/\\");
    // In "/a.b/scene" the last dot is at 2 and the name starts at 5, so nothing is cut and the
    // result is "/a.b/scene.tkp". "/a/x.y.z" gives "/a/x.y.tkp", and ".scene", with its dot at the
    // name's start, gives ".scene.tkp".
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = document.rfind('.');
    // The cut is in the file name only, and a name's leading dot is no
    // extension.
    const std::string stem = dot != std::string::npos && dot > start ? document.substr(0, dot) : document;
    return stem + ".tkp";
}

std::string ZurenderMaterialLibrary::DefaultLibraryPath(LcOpState *state)
{
    // The cast also gives null for a null state, which then ends in an empty path.
    const auto *kernel = dynamic_cast<const LcOpKernel *>(state);
    if (!kernel)
        return std::string();
    std::string document = Narrow(kernel->GetCurrentFilename());
    // The load filename is asked only when the kernel has no current one.
    if (document.empty())
        document = Narrow(kernel->GetLoadFilename());
    return DefaultLibraryPath(document);
}

const std::string &ZurenderMaterialLibrary::GetCurrentLibraryFile()
{
    return Current();
}

int ZurenderMaterialLibrary::CanSave()
{
    return Current().empty() ? 0 : 1;
}

void ZurenderMaterialLibrary::ClearCurrentLibraryFile()
{
    Current().clear();
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::Check(const std::string &path)
{
    // Nothing is reported to the user here; the status is the whole answer.
    std::string bytes;
    const Status status = ReadWhole(path, &bytes);
    return status != eOK ? status : CheckBytes(bytes);
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::Read(LcOpState *state, const std::string &path,
                                                              ZurenderMaterialListHost *host, Kind kind)
{
    // Without an element the file is not even opened and no message appears. ReadLibrary repeats
    // the test because it can be called directly with bytes.
    if (!LcOwVistrelElement::Get(state))
        return eNO_ELEMENT;
    LcOmWaitCursor wait;
    std::string bytes;
    const Status status = ReadWhole(path, &bytes);
    if (status != eOK) {
        Report("zurender_library_unreadable_%s", path);
        return status;
    }
    return ReadLibrary(state, bytes, path, host, kind);
}

ZurenderMaterialLibrary::Status
ZurenderMaterialLibrary::ReadLibrary(LcOpState *state, const std::string &bytes, const std::string &name,
                                     ZurenderMaterialListHost *host, Kind kind)
{
    if (!LcOwVistrelElement::Get(state))
        return eNO_ELEMENT;
    // The check comes before the dialog is closed and the edit begins, so a refused library leaves
    // the dialog, the list and the dictionary untouched.
    Status status = CheckBytes(bytes);
    if (status != eOK) {
        Report("zurender_library_unreadable_%s", name);
        return status;
    }
    // Load and merge can change materials that are there already, so an open edit is dropped
    // first; an append leaves the dialog open.
    if (host && kind != eAPPEND)
        host->CloseMaterialEditDialog(0);
    const int edit = kind == eLOAD ? kLoadEdit : kind == eAPPEND ? kAppendEdit : kMergeEdit;
    // Kept in a local because the read below takes a pointer into it. For "/kits/metal.tkp" the
    // qualifier is "metal.tkp".
    const std::u16string qualifier = Wide(FileNameOf(name));
    ZurenderEditScope scope;
    scope.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(edit));
    if (kind == eLOAD && host)
        host->RemoveDocumentMaterialsFromList();
    {
        // The inner block ends the lock before the edit is closed and before the host reads the
        // materials again.
        LcOpAutoLock lock(LcOwVistrelElement::GetClass(), state, 0);
        if (LcOwVistrelElement *element = LcOwVistrelElement::Edit(state, lock)) {
            LcOwMaterialDict &dict = element->EditMaterialDict();
            // What the list did not remove goes too: a load leaves exactly
            // the library's materials.
            if (kind == eLOAD)
                dict.RemoveAllMaterials();
            // These are the bytes CheckBytes accepted, now read into the real dictionary; the
            // status of this second read replaces the first.
            status = ReadList(bytes, [&](LcUReadStream *in) {
                if (kind == eMERGE)
                    dict.ReadMergeMaterialList(in);
                else
                    dict.ReadAppendMaterialList(in,
                                                reinterpret_cast<const unsigned short *>(qualifier.c_str()));
                return 0;
            });
        }
    }
    scope.End();
    // The list is refreshed whatever the status, since the dictionary may have changed even when
    // the read failed.
    if (host)
        host->RefreshMaterialList(kind == eMERGE ? 1 : 0);
    return status;
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::Load(LcOpState *state, const std::string &path,
                                                              ZurenderMaterialListHost *host)
{
    return Read(state, path, host, eLOAD);
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::Append(LcOpState *state, const std::string &path,
                                                                ZurenderMaterialListHost *host)
{
    return Read(state, path, host, eAPPEND);
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::Merge(LcOpState *state, const std::string &path,
                                                               ZurenderMaterialListHost *host)
{
    return Read(state, path, host, eMERGE);
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::Save(LcOpState *state)
{
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(state);
    if (!element)
        return eNO_ELEMENT;
    // The path is copied, not referenced, so it stays valid when Current() is assigned at the end.
    const std::string path = Current().empty() ? DefaultLibraryPath(state) : Current();
    if (path.empty())
        return eNOT_WRITTEN;
    // The library is written to memory in full before a file is opened, so an archive that fails
    // leaves the old file alone.
    LcUStreamBlockBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetDebug(0);
        if (!archive.BeginWrite(0))
            return eNOT_WRITTEN;
        const_cast<LcOwMaterialDict &>(element->GetMaterialDict()).WriteMaterialList(&archive);
        const int failed = archive.IsError();
        // EndWrite stands first in the test so that it runs even after an error; with the operands
        // swapped, a failed archive would be left open.
        if (!archive.EndWrite() || failed)
            return eNOT_WRITTEN;
    }
    LcUChunkFileReplace replace;
    if (!replace.Open(path.c_str())) {
        Report("zurender_library_not_saved_%s", path);
        return eNOT_WRITTEN;
    }
    bool ok = true;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b && ok; b = b->GetNext()) {
        // Every block but the tail is full, so only the tail needs its used count. The first short
        // write ends the loop.
        const size_t length =
            b == buffer.GetTail() ? size_t(buffer.GetTailUsed()) : size_t(LcUStreamBlock::eDATA_SIZE);
        ok = fwrite(b->GetData(), 1, length, replace.GetStream()) == length;
    }
    // After a short write Commit is not called at all, so an incomplete file does not take the old
    // one's place; Abandon then follows either failure.
    if (!ok || !replace.Commit()) {
        replace.Abandon();
        Report("zurender_library_not_saved_%s", path);
        return eNOT_WRITTEN;
    }
    Current() = path;
    return eOK;
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::SaveAs(LcOpState *state, const std::string *chosen)
{
    if (!chosen || chosen->empty())
        return eCANCELLED;
    const std::string before = Current();
    // Save takes its target from Current(), so the chosen path has to be there before the call.
    Current() = *chosen;
    const Status status = Save(state);
    // Only a save that wrote its file arms the save command.
    if (status != eOK)
        Current() = before;
    return status;
}

int ZurenderMaterialLibrary::RunLibraryDialog(int open, const std::string &initial, std::string *path)
{
    LcOmFileDialogFilter filter;
    const LcUWideStringBuffer description =
        LcOwVistrelResourceFile::GetString(static_cast<LcOwVistrelResourceFile::StringId>(kFileTypeText));
    // This arg overload fills both places at once, so a "%2" inside the description would not be
    // replaced. A description "Kit" gives "Kit (*.tkp)".
    filter.AddFileType(
        QString("%1 (*.%2)").arg(QString::fromStdString(Narrow(description.GetString())), "tkp"),
        QString("*.%1").arg("tkp"));
    QString text;
    filter.GetFilter(&text, 0);
    LcUWideStringBuffer all;
    {
        ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
        LcOmWin32BasicString::LoadResString(LcOmFileDialogFilter::kAllFilesString, &all);
    }
    // The all files entry is optional: when its text does not load, the dialog offers the library
    // type alone.
    if (!LcUWideString::IsEmpty(all.GetString()))
        text += QString::fromStdString(Narrow(all.GetString())) + "|*.*|";
    // The file must exist (open), overwriting asks (save), no read-only box.
    LcOmFileDialog dialog(open, "tkp", QString::fromStdString(initial), 0x1006, text);
    if (dialog.DoModal() != 1)
        return 0;
    *path = dialog.GetPathName().toStdString();
    // A confirmed dialog with an empty path counts as cancelled.
    return path->empty() ? 0 : 1;
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::LoadMaterialLibrary(LcOpState *state,
                                                                             ZurenderMaterialListHost *host)
{
    std::string path;
    return RunLibraryDialog(1, std::string(), &path) ? Load(state, path, host) : eCANCELLED;
}

ZurenderMaterialLibrary::Status
ZurenderMaterialLibrary::AppendMaterialLibraries(LcOpState *state, ZurenderMaterialListHost *host)
{
    std::string path;
    return RunLibraryDialog(1, std::string(), &path) ? Append(state, path, host) : eCANCELLED;
}

ZurenderMaterialLibrary::Status
ZurenderMaterialLibrary::MergeMaterialLibraries(LcOpState *state, ZurenderMaterialListHost *host)
{
    std::string path;
    return RunLibraryDialog(1, std::string(), &path) ? Merge(state, path, host) : eCANCELLED;
}

ZurenderMaterialLibrary::Status ZurenderMaterialLibrary::SaveMaterialLibraryAs(LcOpState *state)
{
    std::string path;
    // The proposal comes from the document's name, not from the current library file: for
    // "/a/room.x" it is "/a/room.tkp".
    if (!RunLibraryDialog(0, DefaultLibraryPath(state), &path))
        return eCANCELLED;
    return SaveAs(state, &path);
}
