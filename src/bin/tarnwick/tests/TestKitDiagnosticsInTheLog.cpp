// The desktop program's log holds the kit's diagnostics as the session
// manager tells them once it is open (notification 16): a line naming the
// status, module and message number, then the kit's own text.
#include "InProcessTarnwick.h"

#include "error/LcUError.h"
#include "lishaddb.h"

#include <string>

namespace
{

class KitDiagnosticsInTheLog : public tarnwicktest::InProcessTarnwick
{};

std::string Log()
{
    std::string text;
    LcUError::OutputLogBuffer(
        [](const char *piece, void *out) { static_cast<std::string *>(out)->append(piece); }, &text);
    return text;
}

// Asking the kit for a shader it does not have raises the shader
// database's diagnostic 242 naming it.
TEST_F(KitDiagnosticsInTheLog, AShaderTheKitDoesNotHaveIsToldInTheLogWithItsName)
{
    ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-diagnostics"));
    const std::string document = m_folder + "/doc.tkd";
    ASSERT_EQ(viewtest::WriteReview(document, 20, {{"North"}}), "");
    ASSERT_NO_FATAL_FAILURE(StartProgram(document));
    EXPECT_EQ(LiShaderCreate(0x50001, "no such shader"), nullptr);
    // The told line, then the kit's text naming the shader.
    const std::string text = Log(), told = "KIVO(status[0x12], module[155], code[242]):\n   ";
    std::string line;
    for (std::size_t at = text.find(told); at != std::string::npos && line.empty();
         at = text.find(told, at + 1)) {
        const std::size_t from = at + told.size();
        const std::string next = text.substr(from, text.find('\n', from) - from);
        if (next.find("\"no such shader\"") != std::string::npos)
            line = next;
    }
    EXPECT_FALSE(line.empty()) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
}

} // namespace
