// LcOpProgress: the progress report that every loader, writer and long
// operation of the review kernel receives.
//
// It says how far an operation has come (Progress), opens and closes
// weighted sub-operations (BeginSubOp / EndSubOp), lets the user cancel,
// reports errors and is asked for a published document's password. It also
// carries the working file's name and the last error of the operation.
// LcOpSimpleProgress is the working implementation, LcOpDummyProgress the
// silent one.
#pragma once

#include "chunk/LcUProgress.h"
#include "string/LcUWideString.h"

class LcOaPublishAttribute;
class LcUWideStringBuffer;
class LcUXMLStream;

class LcOpProgress : public LcUProgress
{
public:
    // The error code reported when a published document needs a password
    // that nobody can supply.
    static constexpr int kPasswordErrorCode = 49;
    // The resource key of the text reported then.
    static constexpr const char *kPasswordTextKey = "zupqel_password_required_and_no_impl";

    LcOpProgress() = default;
    ~LcOpProgress() override;

    // Nonzero to go on, 0 when cancelled.
    int Progress(double fraction) override = 0;
    virtual int BeginSubOp(double fraction, const unsigned short *message) = 0;
    virtual int EndSubOp(int completed) = 0;
    virtual int WasCanceled() = 0;
    virtual void Cancel();
    // A published document asks for its password. Without a buffer 1 (go
    // on); otherwise no password can be supplied: the password error is
    // reported and 0 is answered.
    virtual int ProgressPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password);
    // Nonzero to go on.
    virtual int ProgressError(int code, const unsigned short *message, int flag) = 0;

    void SetWorkingFilename(const unsigned short *name) { m_working_filename = name; }
    const unsigned short *GetWorkingFilename() const { return m_working_filename.GetString(); }

    void SetError(int code, const unsigned short *message);
    int GetErrorCode() const { return m_error_code; }
    const unsigned short *GetErrorMessage() const { return m_error_message.GetString(); }

    // The progress as user data of an XML stream, so that readers deep in a
    // document can report progress.
    void AttachToXMLStream(LcUXMLStream *stream);
    static LcOpProgress *GetFromXMLStream(LcUXMLStream *stream);

protected:
    // The localised password text into text.
    static void GetPasswordText(LcUWideStringBuffer *text);

    LcUWideString m_working_filename;
    int m_error_code = 0;
    LcUWideString m_error_message;
};
