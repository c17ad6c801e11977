// LcOcomErr: the one way an automation member of the control fails. The
// member's body throws an LcOcomErr (by value); the catch sequence at the
// member's edge (LcOcomErrorSource::Guard) turns it, a failed automation
// call (LcAuComError) or anything else into an HRESULT and the thread's
// error information.
//
// A coded error (kind 1) carries one of the codes 500 to 513 and gets its
// text when it is reported: from the localisation set when one is named
// (entry code − 500), else from the module's own string table. A text error
// (kind 0) carries its own description. Both report 0x80040000 | detail.
#pragma once

#include "string/LcUWideString.h"

class LcOcomErr
{
public:
    enum Code
    {
        eUNSPECIFIC = 500,
        eCOM_ERROR = 501,
        eMISSING_STRING = 502,
        eREAD_ONLY = 503,
        eLOCK_FAILED = 504,
        eINVALID_OBJECT = 505,
        eNOT_IMPLEMENTED = 506,
        eINVALID_INDEX = 507,
        eINVALID_ARGUMENT = 508,
        eFIRST_NODE_NOT_ROOT = 509,
        eOBJECT_NOT_NEW = 510,
        eELEMENT_NOT_PRESENT = 511,
        eNODE_NOT_CHILD = 512,
        eOBJECT_INVALIDATED = 513
    };

    // Base of every result an error reports.
    static constexpr int kResultBase = static_cast<int>(0x80040000u);

    LcOcomErr(int code, int detail) : m_kind(1), m_detail(detail), m_code(code) {}
    LcOcomErr(const unsigned short *text, int detail) : m_kind(0), m_text(text), m_detail(detail), m_code(0)
    {}
    LcOcomErr(const LcOcomErr &other) = default;
    LcOcomErr &operator=(const LcOcomErr &other) = default;
    ~LcOcomErr() = default;

    int GetKind() const { return m_kind; }
    const LcUWideString &GetText() const { return m_text; }
    int GetDetail() const { return m_detail; }
    int GetCode() const { return m_code; }

private:
    int m_kind;
    LcUWideString m_text;
    int m_detail;
    int m_code;
};

// Writes the error's description into out and answers its HRESULT.
int LoadErrorString(LcOcomErr error, LcUWideString *out);
// Names the localisation set whose entries replace the module's texts; an
// empty or null name goes back to the module's string table.
void SetErrorLocalisationSet(const unsigned short *name);

// The module's own text of a code (language 1033); null when the table has
// none.
const char *LcOcomModuleErrorString(int code);
