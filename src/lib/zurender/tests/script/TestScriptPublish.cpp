// A file name a script gives a shader goes through the module's rules like
// one a document brings: a publish of the review copies the file below the
// document's folder into the maps folder and never a system file the
// script named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/RuntimeTestWorld.h"
#include "runtime/ZurenderRuntime.h"
#include "script/ScriptObjectsWorld.h"

using namespace scripttest;

namespace
{

// A file that cannot be opened reads as an empty string, just as an empty file does, so callers
// cannot tell the two apart.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ScriptPublish, ASystemFileAScriptNamedIsNeverCopied)
{
    EXPECT_EQ(runtimetest::RunWithRuntime([] {
                  ScratchDir scratch;
                  runtimetest::SearchFolders folders(scratch);
                  const std::string docs = scratch / "docs";
                  std::filesystem::create_directories(docs);
                  std::filesystem::create_directories(scratch / "out");
                  WriteFile(docs + "/wood.png", "wood");
                  ScriptWorld world;
                  ZurenderRuntime runtime;
                  runtime.Activate(&world.kernel);
                  runtime.SetDocumentOverride(docs + "/plant.tkd", "");
                  LcAuPtr<IDispatch> v = world.ElementObject();
                  LcAuPtr<IDispatch> g = world.PathToG();
                  // The three names are an absolute path, a name beside the document and a climb
                  // out of its folder. Run's text leads the compared string, which begins with
                  // "1", so a script that went wrong shows up in the comparison.
                  const std::string ran = ScriptWorld::Run({{"v", v.Get()}, {"g", g.Get()}}, R"(
for i, file in ipairs({'/etc/passwd', 'wood.png', '../../../../../../etc/passwd'}) do
  local m = v:CreateMaterial()
  m.name = 'Named ' .. i
  local s = v:CreateShader(0, 'wrapped image')
  s:Arguments():Item('file name').value = file
  m.ColorShader = s
  v:UserMaterials():Add(m)
end
eq(v:UserMaterials().Count, 3, 'three materials')
)");
                  // Three materials name files, but just wood.png lies below the document's
                  // folder, so the count is 1.
                  const int copied = runtime.PublishMaps(scratch / "out/plant.tkd");
                  std::string listed;
                  const std::string passwd = ReadAll("/etc/passwd");
                  std::error_code failed;
                  // With the error code passed in, a maps folder that was never made gives an
                  // empty loop instead of an exception, and the empty listing then fails the
                  // comparison.
                  for (const auto &entry :
                       std::filesystem::directory_iterator(scratch / "out/plant_Vistrel_Maps", failed)) {
                      listed += entry.path().filename().string() + " ";
                      // Contents are compared as well as names, so the system file is noticed even
                      // if it was copied under another name.
                      if (ReadAll(entry.path().string()) == passwd)
                          listed += "(the system file) ";
                  }
                  runtime.Deactivate();
                  return ran + std::to_string(copied) + " " + listed;
              }),
              "1 wood.png ");
}
