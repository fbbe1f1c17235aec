#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/adsdk/chartboost.h"
#include "tests/ads/ads_fixture.h"

namespace {

using adstest::AdsTest;
using adstest::Sequence;
using ads::AdNetwork;
using adsdk::Unit;

TEST_F(AdsTest, TheConfigurationFileFillsTheManagersFields) {
  Configure({Sequence({AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::ORRINADS}, AdNetwork::CHARTBOOST, true),
             Sequence({AdNetwork::EMPTY})},
            {{"admobBannerSize", 2}});
  StartAds();
  ads::AdManager& m = manager();
  ASSERT_EQ(m.adSequences.size(), 2u);
  EXPECT_EQ(m.adSequences[0].adSequence, (std::vector<AdNetwork>{AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::ORRINADS}));
  EXPECT_EQ(m.adSequences[0].failOver, AdNetwork::CHARTBOOST);
  EXPECT_TRUE(m.adSequences[0].skipFirst);
  EXPECT_FALSE(m.adSequences[1].skipFirst);
  // The file holds the number 2, which has to arrive as this enumerator.
  EXPECT_EQ(m.admobBannerSize, ads::BannerSize::IABBanner);
  EXPECT_EQ(m.aSAdmobRewardedID, "cfg-admob-rewarded");
  EXPECT_EQ(m.FbRewardedID, "cfg-audience-rewarded");
  EXPECT_TRUE(m.isRewardedUsed);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, ""), 0u);
}

TEST_F(AdsTest, AMissingConfigurationIsOneLineAndAdsThatNeverFill) {
  // The scene names a file that is not written, so the manager starts with nothing to read.
  WriteStartScene("ads/absent.json");
  Start("Start");
  RunSeconds(3.0f);
  ASSERT_EQ(logs().Count(engine::LogLevel::Warning, ""), 1u);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "ads/absent.json"), 1u);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "configFile"), 1u);

  // Every network was asked and none has anything to show.
  for (AdNetwork network : {AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::ADMOBINTERSTITIAL, AdNetwork::CHARTBOOST,
                            AdNetwork::ORRINADS, AdNetwork::FACEBOOKINTERSTITIAL}) {
    manager().showAdNetwork(network);
  }
  // Six seconds is far more than the default 1 s fill, so a load that was going to succeed would
  // be ready for the second round of calls.
  RunSeconds(6.0f);
  for (AdNetwork network : {AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::ADMOBINTERSTITIAL, AdNetwork::CHARTBOOST,
                            AdNetwork::CHARTBOOSTREWARDEDVIDEO, AdNetwork::ORRINADS, AdNetwork::FACEBOOKINTERSTITIAL}) {
    EXPECT_FALSE(manager().showAdNetwork(network)) << ads::NetworkName(network);
  }
  EXPECT_FALSE(sdks().adOnScreen());
  // Without a configuration there is no sequence 2; the call has to return without showing an ad
  // that could pay coins.
  manager().ShowSequence(2);
  EXPECT_EQ(coins(), 0);
}

struct DamagedCase {
  const char* name;
  const char* text;
  const char* field;  // what the one line names
};

class DamagedConfigTest : public AdsTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedConfigTest, ADamagedConfigurationIsOneLineNamingTheFileAndFieldAndNothingOfItIsUsed) {
  WriteContent(adstest::kConfigFile, GetParam().text);
  StartAds();
  const auto warnings = logs().Count(engine::LogLevel::Warning, "");
  ASSERT_EQ(warnings, 1u) << GetParam().name;
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, adstest::kConfigFile), 1u);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, GetParam().field), 1u) << GetParam().name;
  EXPECT_FALSE(logs().Contains("sekrit")) << "a value reached the log";
  // Fields that are valid by themselves must be dropped too: the "sequence" case sets
  // isRewardedUsed to true next to a bad entry, and the manager still has to hold false.
  EXPECT_TRUE(manager().adSequences.empty());
  EXPECT_TRUE(manager().aSChartboostSignature.empty());
  EXPECT_FALSE(manager().isRewardedUsed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedConfigTest,
    testing::Values(
        DamagedCase{"syntax", "{\"aSChartboostSignature\": \"sekrit\",\n \"isRewardedUsed\": tru }", "line 2"},
        DamagedCase{"kind", R"({"aSChartboostSignature": "sekrit", "isRewardedUsed": "yes"})", "'isRewardedUsed'"},
        DamagedCase{"unknown", R"({"aSChartboostSignature": "sekrit", "aSChartboostSecret": "sekrit"})",
                    "'aSChartboostSecret'"},
        DamagedCase{"sequence", R"({"isRewardedUsed": true, "adSequences": [{"adSequence": [4]}, {"failOver": "x"}]})",
                    "'adSequences[1].failOver'"},
        DamagedCase{"count", R"({"adSequences": [{"adSequence": [4, 6], "count": 2}]})", "'adSequences[0].count'"},
        DamagedCase{"signature kind", R"({"aSChartboostSignature": 42, "isRewardedUsed": true})",
                    "'aSChartboostSignature'"},
        DamagedCase{"number overflow", R"({"aSChartboostSignature": "sekrit", "admobBannerSize": 4e999})",
                    "beyond the range of a number"}),
    [](const auto& test) {
      std::string name = test.param.name;
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

// A configuration path in a scene file may only name a regular file inside the content folder:
// anything else is one line naming the object, the field and the reason, and nothing is read.
struct RefusedPathCase {
  const char* name;
  const char* configFile;
  const char* reason;
};

class RefusedConfigPathTest : public AdsTest, public testing::WithParamInterface<RefusedPathCase> {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // A configuration that would be used if it were read, outside the content folder and
    // reachable from inside it by a link.
    Configure({Sequence({AdNetwork::ORRINADS})}, {{"aSChartboostSignature", "sekrit"}});
    const std::filesystem::path content = runtime().contentDir();
    const std::filesystem::path outside = content.parent_path() / "outside.json";
    std::filesystem::copy_file(content / adstest::kConfigFile, outside, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_symlink(outside, content / "ads" / "link.json");
    std::filesystem::create_directories(content / "ads" / "folder.json");
    ASSERT_EQ(mkfifo((content / "ads" / "pipe.json").c_str(), 0600), 0);
    WriteContent("ads/huge.json", "{}" + std::string(2 << 20, ' '));
  }
};

TEST_P(RefusedConfigPathTest, IsOneLineNamingTheObjectAndFieldAndNoAdFills) {
  WriteStartScene(GetParam().configFile);
  Start("Start");
  RunFrames(1);
  ASSERT_EQ(logs().Count(engine::LogLevel::Warning, ""), 1u) << GetParam().name;
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "field 'configFile' of AdManager on 'AdManager'"), 1u);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, GetParam().reason), 1u) << logs().Lines().front();
  EXPECT_FALSE(logs().Contains("sekrit"));
  EXPECT_TRUE(manager().adSequences.empty());
  EXPECT_TRUE(manager().aSChartboostSignature.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedConfigPathTest,
    testing::Values(RefusedPathCase{"device", "/dev/zero", "is an absolute path"},
                    RefusedPathCase{"system_file", "../../../../etc/passwd", "leads outside the content folder"},
                    RefusedPathCase{"process_secrets", "/proc/self/environ", "is an absolute path"},
                    RefusedPathCase{"way_out_and_back", "ads/../../outside.json", "leads outside the content folder"},
                    RefusedPathCase{"link_out", "ads/link.json", "leads outside the content folder"},
                    RefusedPathCase{"folder", "ads/folder.json", "is a directory"},
                    RefusedPathCase{"pipe", "ads/pipe.json", "is a named pipe"},
                    RefusedPathCase{"huge", "ads/huge.json", "more than the"}),
    [](const auto& test) { return std::string(test.param.name); });

// A whole run that starts every network, shows every source, completes, skips and closes
// videos, and goes through the banner: its log holds no configured credential, and of the ids
// only the Chartboost app id, once, in the line that says Chartboost started.
TEST_F(AdsTest, ALogOfAWholeRunHoldsNoConfiguredCredential) {
  Configure({Sequence({AdNetwork::ADMOBINTERSTITIAL, AdNetwork::CHARTBOOST, AdNetwork::ORRINADS,
                       AdNetwork::FACEBOOKINTERSTITIAL, AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::ORRINADSREWARDEDVIDEO,
                       AdNetwork::CHARTBOOSTREWARDEDVIDEO, AdNetwork::FACEBOOKREWARDEDVIDEO},
                      AdNetwork::ADMOBREWARDEDVIDEO, true)},
            {{"admobBanner", true}});
  StartAds();
  // Makes interstitial loads fail during the rounds, so the log searched below also covers failed
  // loads.
  sdks().control(Unit::AdMobInterstitial).fill = false;
  for (int round = 0; round < 20; ++round) {
    manager().ShowSequence(0);
    // Rounds 0, 3, 6 and so on to 18 wait 2 s, which cuts a 5 s video short when it is closed; the
    // other thirteen wait 6 s, enough for it to play to its end.
    RunSeconds(round % 3 == 0 ? 2.0f : 6.0f);
    // The result is ignored because a round may have no ad on screen to close.
    sdks().CloseShownAd();
    // Gives a replacement load time to fill before the next round.
    RunSeconds(1.5f);
  }
  manager().ShowBanner();
  manager().HideBanner();
  // Proves that at least one video was paid out; otherwise the search below could pass on a run in
  // which little happened.
  ASSERT_GT(coins(), 0);

  const std::vector<std::string> lines = logs().Lines();
  const nlohmann::json ids = adstest::TestIds();
  for (const auto& [field, value] : ids.items()) {
    // Skips isRewardedUsed, the one test entry that is a flag and not a text.
    if (!value.is_string()) continue;
    size_t holding = 0;
    // Adds 1 for each line that contains the value, so it counts lines and not occurrences.
    for (const std::string& line : lines) holding += line.find(value.get<std::string>()) != std::string::npos;
    if (field == "aSChartboostID") {
      EXPECT_EQ(holding, 1u);
      EXPECT_TRUE(logs().Contains("Chartboost initialized with app id cfg-chartboost-app"));
    } else {
      EXPECT_EQ(holding, 0u) << field << " reached the log";
    }
  }
  // Nor any word of the signature's.
  EXPECT_FALSE(logs().Contains("signature"));
}

}  // namespace
