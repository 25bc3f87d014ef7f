/*
 * Checks loading a scenario from a given file or from the one an environment variable names. A
 * failed load gives an empty result and an error text that begins with the variable or the file at
 * fault, so the tests compare the start of that text. The fixture writes the scenario files into
 * its own temporary folder and remembers the latest path for these comparisons.
 */
#include "sim/scenario_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace tarvik::sim {
namespace {

class ScenarioFileTest : public ::testing::Test {
  protected:
    // The environment belongs to the whole process, so a variable left set would reach the tests
    // that run later.
    void TearDown() override { ::unsetenv(kScenarioVariable); }

    // A new file each time, so that an error names the file it is about.
    std::string write(const std::string& text) {
        file_ = folder_.File("scenario-" + std::to_string(++files_) + ".json");
        std::ofstream(file_) << text;
        return file_;
    }

    tarvik::testing::TempFolder folder_{"tarvik-scenario"};
    int files_ = 0;
    std::string file_;
};

TEST_F(ScenarioFileTest, TheVariableNamesTheFile) {
    std::string error;
    ::unsetenv(kScenarioVariable);
    EXPECT_FALSE(LoadScenarioFromEnvironment(&error));
    EXPECT_TRUE(error.starts_with("TARVIK_SIM_SCENARIO is not set")) << error;

    ::setenv(kScenarioVariable, "", 1);
    // A variable that is set but empty gives the same error as one that is not set.
    EXPECT_FALSE(LoadScenarioFromEnvironment(&error));
    EXPECT_TRUE(error.starts_with("TARVIK_SIM_SCENARIO is not set")) << error;

    ::setenv(kScenarioVariable, "/nonexistent-folder/s.json", 1);
    EXPECT_FALSE(LoadScenarioFromEnvironment(&error));
    EXPECT_TRUE(error.starts_with("/nonexistent-folder/s.json: cannot read")) << error;

    ::setenv(kScenarioVariable, write(R"({"mode": 3})").c_str(), 1);
    const auto scenario = LoadScenarioFromEnvironment(&error);
    // Stops the test here on failure, as the next line dereferences the result.
    ASSERT_TRUE(scenario) << error;
    EXPECT_EQ(scenario->mode, 3);

    ::setenv(kScenarioVariable, write(R"({"mode": 300})").c_str(), 1);
    EXPECT_FALSE(LoadScenarioFromEnvironment(&error));
    // A value that is refused is reported with its key after the file's path.
    EXPECT_TRUE(error.starts_with(file_ + ": \"mode\"")) << error;
}

TEST_F(ScenarioFileTest, RefusesWhatCannotBeAScenario) {
    std::string error;
    // A folder exists but is refused with the same words as a missing file.
    EXPECT_FALSE(LoadScenarioFile("/tmp", &error));
    EXPECT_TRUE(error.starts_with("/tmp: cannot read")) << error;
    // The text is 1,048,578 bytes long, two over the limit. JSON allows the leading spaces, so it
    // is the size that gets it refused.
    EXPECT_FALSE(LoadScenarioFile(write(std::string(1 << 20, ' ') + "{}"), &error));
    EXPECT_TRUE(error.starts_with(file_ + ": larger than 1 MiB")) << error;
}

TEST_F(ScenarioFileTest, TheDemoScenarioPlugsInAfterTwoSeconds) {
    std::string error;
    const auto demo = LoadScenarioFile(TARVIK_DEMO_SCENARIO, &error);
    ASSERT_TRUE(demo) << error;
    EXPECT_TRUE(demo->plugged);
    EXPECT_EQ(demo->plugInAfter, std::chrono::milliseconds(2000));
    EXPECT_EQ(demo->mode, 5);
    // The enumeration of a game controller as a host fetches it, from its device descriptor's
    // first 8 bytes on (the inspector's tests decode it whole).
    ASSERT_EQ(demo->enumData.size(), 277u);
    // The size asserted above keeps begin() + 8 within the data.
    EXPECT_EQ(std::vector<std::uint8_t>(demo->enumData.begin(), demo->enumData.begin() + 8),
              (std::vector<std::uint8_t>{0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40}));
}

}  // namespace
}  // namespace tarvik::sim
