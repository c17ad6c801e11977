// The script objects' fuzz seeds replayed through the fuzz target's check:
// every call on every seed answers as the objects may. A case that the
// check must catch shows that it looks.
#include <gtest/gtest.h>

#include "FuzzSeedFiles.h"
#include "../../fuzz/ScriptObjectsFuzz.h"

using scripttest::ScriptWorld;

TEST(ScriptObjectsSeeds, EverySeedAnswersAsTheObjectsMay)
{
    const std::vector<std::string> seeds = FuzzSeedFiles("FuzzScriptObjects");
    ASSERT_GE(seeds.size(), 10u);
    EXPECT_EQ(vistreltest::RunWithElement([&] {
                  ScriptWorld world;
                  LcAuPtr<IDispatch> v = world.ElementObject();
                  std::string text;
                  for (const std::string &seed : seeds) {
                      const std::string bytes = FuzzSeedContents(seed);
                      const std::string failure = scriptfuzz::RunOne(
                          v.Get(), reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
                      if (!failure.empty())
                          text += seed.substr(seed.rfind('/') + 1) + ": " + failure;
                  }
                  return text;
              }),
              "");
}

TEST(ScriptObjectsSeeds, TheCheckRefusesOtherAnswers)
{
    scripttest::Call ok, refused, other, lockFailed;
    refused.hr = E_FAIL;
    other.hr = E_UNEXPECTED;
    lockFailed.hr = E_FAIL + 1;
    lockFailed.code = 510;
    EXPECT_EQ(scriptfuzz::Allowed("a", ok) + scriptfuzz::Allowed("b", refused), "");
    EXPECT_NE(scriptfuzz::Allowed("c", other), "");
    EXPECT_NE(scriptfuzz::Allowed("d", lockFailed), "");
}
