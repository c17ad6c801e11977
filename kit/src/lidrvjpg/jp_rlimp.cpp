// The library's hooks into the kit: a fatal error becomes a kit
// diagnostic and a jump back into the operation that armed the jump
// buffer (never the library's exit), and warnings and trace messages
// become diagnostics of their own severities. libjpeg-turbo's memory
// manager keeps every block in memory, so no backing store is ever asked
// for.
#include "jp_state.h"

namespace
{

constexpr LtStatus kErrorSeverity = 0x40000000;
constexpr LtStatus kWarningSeverity = 0x20000000;
constexpr LtStatus kTraceSeverity = 0x08000000;
// From this trace level on every warning is posted, not only the first.
constexpr int kAllWarningsTraceLevel = 3;

RlJpgErrorManager *Manager(j_common_ptr info)
{
    return reinterpret_cast<RlJpgErrorManager *>(info->err);
}

void Post(j_common_ptr info, LtStatus severity)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    LiDiagnosticBegin(severity, RL_JPG_MESSAGE, RL_JPG_MODULE);
    LiDiagnosticString(text);
    LiDiagnosticEnd();
}

void ErrorExit(j_common_ptr info)
{
    RlJpgErrorManager *manager = Manager(info);
    if (!manager->silent)
        Post(info, kErrorSeverity);
    jpeg_destroy(info);
    longjmp(manager->jump, 1);
}

void EmitMessage(j_common_ptr info, int level)
{
    RlJpgErrorManager *manager = Manager(info);
    jpeg_error_mgr *err = info->err;
    if (level < 0) {
        if (!manager->silent && (err->num_warnings == 0 || err->trace_level >= kAllWarningsTraceLevel))
            Post(info, kWarningSeverity);
        ++err->num_warnings;
        return;
    }
    if (!manager->silent && (level == 0 || err->trace_level >= level))
        Post(info, kTraceSeverity);
}

// The library's own text output goes to stderr; here every message goes
// through EmitMessage, so this only posts.
void OutputMessage(j_common_ptr info)
{
    if (!Manager(info)->silent)
        Post(info, kTraceSeverity);
}

} // namespace

jpeg_error_mgr *RlJpgErrorInstall(RlJpgState *s, bool silent)
{
    jpeg_error_mgr *err = jpeg_std_error(&s->error.base);
    err->error_exit = ErrorExit;
    err->emit_message = EmitMessage;
    err->output_message = OutputMessage;
    s->error.silent = silent ? 1 : 0;
    return err;
}
