// The process-wide table of tag classes: every tag lookup of the archive
// goes through it. It is built on first use with the built-in tags; kit
// modules add their caller-defined tags while they initialise, and the
// binary reader adds the tags and declarations it learns from archives'
// tag dictionaries.
//
// Learning happens while other archives may be read on other threads, so
// every change and lookup of the table and of the tags' declarations runs
// under one recursive lock, and one archive may add at most
// kLearnedPerArchive tags and declarations: a hostile dictionary cannot
// grow the process without bound. Tag classes are never removed before the
// manager goes, so a class found stays valid.
#pragma once

#include "LcElementHashTable.h"
#include "LcTagIntUser.h"

#include <atomic>
#include <mutex>

class LcTagManager : public LcElementHashTable, public LcRLObject
{
public:
    // What one archive may add to the manager: learned tags plus learned
    // declarations. Real dictionaries declare a few dozen.
    static constexpr LtNat32 kLearnedPerArchive = 1024;

    LcTagManager();
    ~LcTagManager() override;
    using LcRLObject::operator new;
    using LcRLObject::operator delete;
    // Non-zero when a built-in tag could not be registered.
    LtNat32 Failure() const { return m_failure; }

    LcTagIntBase *FindTag(LtNat32 code) const;
    int32_t FindTagByName(const char *name);
    // Adds a class; 2 when the code is taken (the caller keeps the class).
    LtStatus AddTag(LcTagIntBase *tag);
    // The tag of the code, learned as a raw tag when unknown; none when
    // `budget` is spent or memory is short. Each addition takes one from
    // the budget.
    LcTagIntBase *LearnTag(LtNat32 code, const char *name, LtNat32 version, LtNat32 &budget);
    // Adds a learned declaration unless the tag declares the number: 0 when
    // present or added, 2 when the budget is spent, 0x20000006 without memory.
    LtStatus LearnArg(LcTagIntBase *tag, LtNat32 number, const char *name, LtNat32 type, LtNat32 &budget);

    static std::recursive_mutex &Lock();
    // The archive's keep-unknown and write-kept settings (both on by default).
    static bool KeepUnknown() { return s_keepUnknown; }
    static void SetKeepUnknown(bool on) { s_keepUnknown = on; }
    static bool WriteKept() { return s_writeKept; }
    static void SetWriteKept(bool on) { s_writeKept = on; }

private:
    void Register(LcTagIntBase *tag);
    friend class LcTagIntValue;
    LtNat32 m_failure = 0;
    static std::atomic<bool> s_keepUnknown, s_writeKept;
};

// The manager, built on first call; none when building it failed (the
// next call tries again).
LcTagManager *RlArchiveTagManagerGet();
// Destroys the manager with every tag class in it; 0, or 2 when the
// manager is not there.
LtStatus RlArchiveTagManagerDestroy();
LcTagIntBase *RlArchiveTagFind(LtNat32 code);
LcTagIntBase *RlArchiveUserTagRegister(LtNat32 code, const char *name, RlTagBeginReadFunc beginRead,
                                       RlTagEndReadFunc endRead, RlTagWriteFunc write,
                                       RlTagFreeValueFunc freeValue, RlTagShareValueFunc shareValue,
                                       RlTagPreservedExchangeFunc exchange,
                                       RlTagCallerOperationFunc operation);
// None when the code is taken or memory is short.
LcTagIntBase *RlArchiveUserTagRegisterEx(LtNat32 code, const char *name, LtNat32 version,
                                         RlTagBeginReadFunc beginRead, RlTagEndReadFunc endRead,
                                         RlTagWriteFunc write, RlTagFreeValueFunc freeValue,
                                         RlTagShareValueFunc shareValue, RlTagPreservedExchangeFunc exchange,
                                         RlTagCallerOperationFunc operation);
// 0; 2 number taken; 0x20000012 not a caller-defined tag; 0x20000006 no memory.
LtStatus RlArchiveUserTagAddArg(LcTagIntBase *tag, LtNat32 number, const char *name, LtNat32 type);
LtStatus RlArchiveUserTagCopyArgs(LcTagIntBase *from, LcTagIntBase *to);
// The value tag that carries a kit type, -1 for other types.
int32_t RlArchiveTypeToTagCode(LtNat32 type);
