// The file URL test engine: with the switch on, opening and closing files
// through LcUFileURL writes a log next to the first file; a log is read back
// into entries and replayed by every method, each run reporting OK.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "AsciiWide.h"
#include "chunk/LcUChunkStream.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "fileurl/LcUFileURLTestEngine.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using basetest::Widen;

// Gets the library's temp directory as wide text and converts it to UTF-8, since the test uses the
// path both with the standard streams, which take narrow names, and with the library, for which it
// is widened again.
std::string TempFolder()
{
    LcUWideStringBuffer dir;
    LcUSysFile::GetTempDir(&dir);
    LcUStringBuffer narrow;
    LcUWideString::ExtractUTF8String(dir.GetString(), &narrow);
    return narrow.GetString();
}

} // namespace

TEST(FileURLTestEngineTest, SwitchOffMeansNoEngine)
{
    LcUFileURLTestEngine::SetTestSwitch(0);
    EXPECT_EQ(LcUFileURLTestEngine::CreateEngine(), nullptr);
    EXPECT_EQ(LcUFileURLTestEngine::Get(), nullptr);
}

TEST(FileURLTestEngineTest, FileURLsStartTheEngineOnlyWhileTheSwitchIsOn)
{
    // Only the outermost start and the last stop of the component act.
    ASSERT_FALSE(LcUFileURL::IsInitialised());
    // The run with the switch off comes first, so that the engine found further down can only come
    // from the switch and not from starting the component.
    LcUFileURLTestEngine::SetTestSwitch(0);
    LcUFileURL::Initialise();
    EXPECT_EQ(LcUFileURLTestEngine::Get(), nullptr);
    EXPECT_EQ(LcUFileURLManager::GetRecorder(), nullptr);
    LcUFileURL::Terminate();

    LcUFileURLTestEngine::SetTestSwitch(1);
    LcUFileURL::Initialise();
    LcUFileURLTestEngine *engine = LcUFileURLTestEngine::Get();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(LcUFileURLManager::GetRecorder(), engine);
    // A nested start must keep the same engine: the pointer is compared, not just tested for null.
    // The first Terminate then only balances this call, and the second one takes down both the
    // engine and the recorder.
    LcUFileURL::Initialise();
    EXPECT_EQ(LcUFileURLTestEngine::Get(), engine);
    LcUFileURL::Terminate();
    EXPECT_EQ(LcUFileURLTestEngine::Get(), engine);
    LcUFileURL::Terminate();
    EXPECT_EQ(LcUFileURLTestEngine::Get(), nullptr);
    EXPECT_EQ(LcUFileURLManager::GetRecorder(), nullptr);
    // The switch is static and outlives the engine, so it is put back for the tests that run after
    // this one in the same process.
    LcUFileURLTestEngine::SetTestSwitch(0);
}

TEST(FileURLTestEngineTest, RecordsOpenAndCloseAndReplaysTheLog)
{
    LcUChunkStream::Initialise();
    // The process id keeps test processes running at the same time from sharing a file or its log.
    std::string path = TempFolder() + "/engine-" + std::to_string(getpid()) + ".bin";
    {
        // The inner scope closes the stream, so all 200000 bytes are on disk before the file is
        // opened through the library.
        std::ofstream out(path, std::ios::binary);
        out << std::string(200000, 'x');
    }
    LcUFileURLTestEngine::SetTestSwitch(1);
    LcUFileURLTestEngine *engine = LcUFileURLTestEngine::CreateEngine();
    ASSERT_NE(engine, nullptr);
    {
        LcUFileURL url;
        std::basic_string<unsigned short> name = Widen(path);
        LcUFileURLHandle *handle = url.OpenURL(name.c_str(), LcUFileURL::eOPEN_READ_ONLY);
        ASSERT_NE(handle, nullptr);
        char data[100];
        EXPECT_EQ(url.Read(handle, LcUFileURL::eWAIT, 70000, data, sizeof data), LcUFileURL::eDONE);
        url.CloseURL(handle);
    }
    EXPECT_EQ(engine->GetOpenCount(), 1);
    EXPECT_EQ(engine->GetCloseCount(), 1);
    // The engine goes before its log is read, and the file URL above has already left its scope by
    // then.
    LcUFileURLTestEngine::DestroyEngine();

    std::string logPath = path + ".log";
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    // The 100 bytes read at 70000 leave no line here: recording covers the open, with the file's
    // size in the third field, and the close.
    EXPECT_EQ(text.str(), "OPEN_R,0,200000,0," + path + "\nCLOSE,0,0,0\n");

    // Reads and writes of a replay log, and a handle number outside the tables.
    {
        // Appending keeps the two recorded lines, so the eleven added here make thirteen entries.
        // RR is the fifth line, hence index 4, and BOGUS the last, index 12: an unknown action is
        // kept as an entry, not dropped.
        std::ofstream out(logPath, std::ios::app);
        out << "OPEN_R,1,200000,0," << path << "\nR,1,1000,5000\nRR,1,150000,40000\nOPEN_RW,2,300000,0\n"
            << "W,2,10,20000\nRW,2,250000,30000\nR,2,0,100\nCLOSE,2,0,0\nCLOSE,1,0,0\nR,25,0,10\nBOGUS,1,2,"
               "3\n";
    }
    LcUFileURLTestEngine replay;
    ASSERT_TRUE(replay.ReadLog(Widen(logPath).c_str()));
    ASSERT_EQ(replay.GetEntries().size(), 13u);
    EXPECT_EQ(replay.GetEntries()[4].m_action, LcUFileURLTestEngine::eREAD2);
    EXPECT_EQ(replay.GetEntries()[4].m_pos, 150000u);
    EXPECT_EQ(replay.GetEntries()[4].m_len, 40000u);
    EXPECT_EQ(replay.GetEntries()[12].m_action, LcUFileURLTestEngine::eUNKNOWN);
    EXPECT_STREQ(replay.GetName(1), path.c_str());

    FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    replay.SetOutput(out);
    ASSERT_TRUE(replay.Playback(Widen(logPath).c_str()));
    // The stream was just written to, and C requires a repositioning before the same stream is
    // read. Lines longer than the buffer arrive in pieces and are joined again by the appending.
    std::rewind(out);
    std::string printed;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out))
        printed += buffer;
    size_t oks = 0, failed = 0;
    // Each search resumes one character past the last hit, so no hit is counted twice and the loop
    // ends at npos.
    for (size_t at = 0; (at = printed.find(" OK, ", at)) != std::string::npos; ++at)
        ++oks;
    for (size_t at = 0; (at = printed.find(" FAILED, ", at)) != std::string::npos; ++at)
        ++failed;
    // Eight tests, two runs each.
    EXPECT_EQ(oks, 16u) << printed;
    EXPECT_EQ(failed, 0u) << printed;
    EXPECT_NE(printed.find("beginning fread/fwrite test\n"), std::string::npos);
    EXPECT_NE(printed.find("### WAIT TIME=INFINITE ###"), std::string::npos);
    EXPECT_NE(printed.find("OVERLAPPED UNBUFFERED No Writes"), std::string::npos);

    // A transfer longer than the data buffer fails the run.
    {
        // Opened without the append flag, so these three lines replace the thirteen of before. The
        // Process calls below take no path and work on the entries of the latest ReadLog.
        std::ofstream longLog(logPath);
        longLog << "OPEN_R,0,200000,0," << path << "\nR,0,0,600000\nCLOSE,0,0,0\n";
    }
    ASSERT_TRUE(replay.ReadLog(Widen(logPath).c_str()));
    EXPECT_FALSE(replay.ProcessFreadFwrite());
    EXPECT_FALSE(replay.ProcessReadFileWriteFile(1, 0, "INFINITE"));
    EXPECT_FALSE(replay.ProcessBlockingFileURL());
    // Closed only now: the engine prints every run to it.
    std::fclose(out);

    LcUFileURLTestEngine::SetTestSwitch(0);
    unlink(logPath.c_str());
    unlink(path.c_str());
    LcUChunkStream::Terminate();
}
