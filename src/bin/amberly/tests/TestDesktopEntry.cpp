// The set-up script's desktop entry and document types: installed into a
// private data folder, checked by desktop-file-validate, found in the
// shared-mime-info database and answered by xdg-mime for a .tkd file.
#include <gtest/gtest.h>

#include "AmberlyTestKit.h"

namespace
{


const std::string kScript = std::string(TK_SOURCE_DIR) + "/scripts/install-desktop.sh";

TEST(DesktopEntry, InstallsAValidEntryAndTheDocumentTypes)
{
    amberlytest::Scratch data;
    std::string out;
    ASSERT_EQ(TkTestRunProgram({"bash", kScript, AMBERLY_PROGRAM}, &out, {{"XDG_DATA_HOME", data.Path()}}), 0)
        << out;
    const std::string entry = data / "applications/tarnwick-amberly.desktop";
    EXPECT_EQ(TkTestRunProgram({"desktop-file-validate", entry}, &out), 0) << out;
    const std::string text = amberlytest::ReadFile(entry);
    EXPECT_NE(text.find("Exec=\"" + std::string(AMBERLY_PROGRAM) + "\" %U\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=application/x-tarnwick-review;"), std::string::npos);

    const std::string globs = amberlytest::ReadFile(data / "mime/globs2");
    for (const char *line :
         {"application/x-tarnwick-review:*.tkd\n", "application/x-tarnwick-published:*.tkf\n",
          "application/x-tarnwick-cache:*.tkc\n"})
        EXPECT_NE(globs.find(line), std::string::npos) << line;

    // A file whose content says nothing: its name decides.
    const std::string document = data / "model.tkd";
    std::ofstream(document) << "not a model\n";
    EXPECT_EQ(TkTestRunProgram({"xdg-mime", "query", "filetype", document}, &out,
                               {{"XDG_DATA_HOME", data.Path()}, {"XDG_CURRENT_DESKTOP", "GNOME"}}),
              0);
    EXPECT_EQ(out, "application/x-tarnwick-review\n");
}

TEST(DesktopEntry, APathTheEntryCannotCarryIsRefused)
{
    amberlytest::Scratch data;
    for (const char *program : {"/opt/a\"b/amberly", "/opt/$HOME/amberly", "/opt/a`id`/amberly"}) {
        std::string out;
        EXPECT_EQ(TkTestRunProgram({"bash", kScript, program}, &out, {{"XDG_DATA_HOME", data.Path()}}), 1)
            << program;
        EXPECT_FALSE(std::filesystem::exists(data / "applications/tarnwick-amberly.desktop")) << program;
    }
}

} // namespace
