// LcOpFileStatus: the status of one file operation of the review kernel
// (load, append, merge, update, save, publish) and its error reports.
//
// Loaders answer an unsigned bit set. The bits of kWarningMask are warnings:
// they are gathered into the load status and never reported. Any bit of
// kFailureMask is a failure: it is gathered too and turned into exactly one
// report through the operation's progress object, a code and a text of the
// kernel's module that names the file. Only the first out-of-memory or
// cancellation report of an operation reaches the user.
//
// The kernel holds one of these per review; ClearLoadStatus starts an
// operation.
#pragma once

class LcOpProgress;
class LcUWideStringBuffer;

class LcOpFileStatus
{
public:
    // Status bits.
    enum Status : int
    {
        eLOADED = 0,
        // The document held chunks that no reader claims.
        eUNKNOWN_CHUNKS = 0x10000,
        eCANNOT_OPEN = 0x40,
        eCANNOT_READ = 0x80,
        eNOTHING_USABLE = 0x100,
        eWRONG_FORMAT = 0x200,
        eNO_LOADER = 0x400,
        // One bit for three causes, as loaders and peers know it: the user
        // cancelled (declined a password or the publish information), a
        // needed key (a document's password) is missing or none given
        // fitted, or memory ran out. The report tells them apart: the
        // memory manager knows when memory ran out, and a password that
        // was not accepted leaves the password error on the progress object.
        eCANCELLED = 0x800,
        eOUT_OF_MEMORY = 0x800,
        eNO_SEGMENT_STORE = 0x8000
    };
    static constexpr int kWarningMask = 0x1003F;
    static constexpr int kFailureMask = 0xFFC0;

    // Text keys of module kResourceModule. Each text but kKeyCancelled and
    // kKeyErrorCode has one string placeholder for the file's display name;
    // kKeyErrorCode has one integer placeholder.
    enum TextKey : int
    {
        kKeyNoPlugin = 2,
        kKeyCannotOpen = 3,
        kKeyCannotRead = 4,
        kKeyWrongFormat = 5,
        kKeyOutOfMemory = 7,
        kKeyNotLoaded = 8,
        kKeyCancelled = 9,
        kKeyNoSavePlugin = 11,
        kKeyNoTemporaryStore = 43,
        kKeySaveDestroyedModel = 44,
        kKeyPagerOutOfMemory = 46,
        kKeyErrorCode = 47,
        kKeyPasswordNotAccepted = 48,
        // Items not drawn because their geometry could not be paged in: an
        // integer placeholder for the count, then the display name.
        kKeyGeometryDamaged = 49,
        kKeyGeometryNetwork = 50,
        kKeyGeometryStalled = 51,
        kKeyGeometryChanged = 52,
        kKeyGeometryNoMemory = 53
    };
    static constexpr const char *kResourceModule = "lcopkernel";

    LcOpFileStatus() = default;

    // Load status 0 and nothing reported yet; the start of every load,
    // append and merge.
    void ClearLoadStatus();
    // Every status bit gathered since ClearLoadStatus.
    int GetLoadStatus() const { return m_load_status; }
    int IsOutOfMemoryReported() const { return m_out_of_memory_reported; }

    // Nonzero when the local file or URL can be opened for reading;
    // otherwise the failure is reported (code 64, key 3) and 0 answered.
    // Before a local document is opened, the temporaries of killed saves in
    // its folder are removed (LcUChunkFileReplace::RemoveLeftoversBeside).
    int CheckFileCanOpen(const unsigned short *name, LcOpProgress *progress);
    // 1 when status holds no failure; else 0 after reporting the failure
    // (at most once for out of memory). The warning bits are gathered either
    // way. An exhausted memory manager turns any status into out of memory.
    int CheckLoadStatus(int status, const unsigned short *name, LcOpProgress *progress);
    // The report of a failure with code and the text of key about name;
    // nothing without a progress object.
    void ReportFileError(int code, int key, const unsigned short *name, LcOpProgress *progress);
    // Reports a cancellation once per operation, unless out of memory was
    // reported or the memory manager is out of memory.
    void ReportUpdateCancel(LcOpProgress *progress);

    // The text key of a failure value that holds no warning bit: the
    // table's by exact value, kKeyNotLoaded for other values. eCANCELLED
    // answers kKeyCancelled; CheckLoadStatus refines it by its cause.
    static int KeyForFailure(int value);
    static int IsFailure(int status) { return (status & kFailureMask) != 0; }

    // The report's text: the text of key with the display name put in its
    // string placeholder; then, when the progress object holds an error code
    // of its own, an empty line, its error message and a line break when it
    // has one, and the text of kKeyErrorCode with the code.
    static void ComposeReport(int key, const unsigned short *displayName, const LcOpProgress *progress,
                              LcUWideStringBuffer *out);
    // The kernel's text of key; none when missing.
    static const unsigned short *LookupText(int key);
    // Puts the argument in the first placeholder of text ("%s", "%ls", "%d"
    // or "%i", whichever the text has) and turns "%%" into "%"; any other
    // '%' stays as it is. Texts come from translators, so they are never
    // given to a printf-style formatter.
    static void FillPlaceholder(const unsigned short *text, const unsigned short *argument,
                                LcUWideStringBuffer *out);

private:
    int m_load_status = 0;
    int m_out_of_memory_reported = 0;
};
