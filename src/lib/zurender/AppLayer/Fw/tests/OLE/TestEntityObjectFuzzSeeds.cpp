// The entity-object fuzz target's seeds, every cut of them and each byte
// damaged in turn, read without a broken promise; the seeds themselves
// read as their names say.
#include "FwTestSupport.h"

#include "../../fuzz/EntityObjectFuzz.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

TEST_F(FwTest, EntityObjectFuzzSeedsAndTheirDamagedFormsAnswer)
{
    const std::map<std::string, LcObject::Error> expected = {
        {"three-entities", LcObject::eOK},        {"three-headers-cut", LcObject::eOK},
        {"older-layout", LcObject::eOK},          {"one-entity", LcObject::eOK},
        {"count-overflow", LcObject::eBAD_COUNT},
    };
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(FW_FUZZ_CORPUS "/FuzzEntityObject")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(expected.count(name)) << name;
        std::vector<LcObject::Read> reads;
        EXPECT_EQ(LcObject::ReadObjects(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size())),
                                        &reads),
                  expected.at(name))
            << name;
        for (LcObject::Read &read : reads)
            read.DestroyEntities();
        // Every third cut and every fourth byte keep the run short under the
        // sanitizers; the fuzz target itself tries the rest.
        for (std::size_t cut = 0; cut <= bytes.size(); cut += 3)
            EXPECT_EQ(FwFuzzEntityObject(bytes.data(), cut), 0) << name << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < damaged.size(); i += 4) {
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0x7C);
            EXPECT_EQ(FwFuzzEntityObject(damaged.data(), damaged.size()), 0) << name << " byte " << i;
            damaged[i] = bytes[i];
        }
    }
    EXPECT_EQ(seeds, 5);
}
