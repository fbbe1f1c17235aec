/*
 * Checks how the manager walks its ad sequences: which source a request picks, when the fail-over
 * is asked, and what happens for an index or a sequence that offers nothing. Sequence() takes the
 * sources, then an optional fail-over and a skip-first flag. The sequence's count moves on with a
 * request and wraps at the number of sources, whether or not an ad appeared. The choice is read
 * from the count and name the manager logs, and from the shows and loads counted per unit. Logs
 * are cleared after the start, so only the requests under test are seen.
 */
#include <gtest/gtest.h>

#include "platform/adsdk/chartboost.h"
#include "tests/ads/ads_fixture.h"

namespace {

using adstest::AdsTest;
using adstest::Sequence;
using ads::AdNetwork;
using adsdk::Unit;

// The log lines ShowSequence writes for one request: the new count, then the network's name.
std::vector<std::string> CountAndName(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    // A line counts as a number when it has no character other than digits, which an empty line
    // meets as well. The substring test covers the rewarded networks; the other names are compared
    // whole, so that a message such as "Chartboost show interstitial called." is not taken for a
    // name.
    if (line.find_first_not_of("0123456789") == std::string::npos || line.find("REWARDEDVIDEO") != std::string::npos ||
        line == "EMPTY" || line == "CHARTBOOST" || line == "ADMOBINTERSTITIAL" || line == "ORRINADS" ||
        line == "FACEBOOKINTERSTITIAL") {
      found.push_back(line);
    }
  }
  return found;
}

TEST_F(AdsTest, TheFirstRequestOfASkipFirstSequenceShowsNothingAndTheSecondShowsTheFirstSource) {
  Configure({Sequence({AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::CHARTBOOSTREWARDEDVIDEO}, AdNetwork::EMPTY, true)});
  StartAds();
  RunSeconds(1.5f);  // the AdMob video is loaded
  logs().Clear();

  // The skipped request uses up the flag without moving the count or logging a name, which is why
  // the next one still begins with the first source.
  manager().ShowSequence(0);
  EXPECT_EQ(manager().adSequences[0].Count(), 0);
  EXPECT_FALSE(sdks().adOnScreen());
  EXPECT_TRUE(CountAndName(logs().Lines()).empty());

  manager().ShowSequence(0);
  EXPECT_EQ(manager().adSequences[0].Count(), 1);
  EXPECT_EQ(shows(Unit::AdMobRewarded), 1);
  // The logged count is the one after the step: 1 is written together with the source at position
  // 0.
  EXPECT_EQ(CountAndName(logs().Lines()), (std::vector<std::string>{"1", "ADMOBREWARDEDVIDEO"}));
}

TEST_F(AdsTest, TwoSourcesAlternateWhetherOrNotEitherHadAnAdReady) {
  Configure({Sequence({AdNetwork::CHARTBOOSTREWARDEDVIDEO, AdNetwork::ADMOBREWARDEDVIDEO})});
  StartAds();
  // Chartboost never has a video in this test, yet its turns must still be taken; AdMob must not
  // be shown twice running to make up for them.
  sdks().control(Unit::ChartboostRewarded).fill = false;
  RunSeconds(1.5f);
  logs().Clear();

  for (int request = 0; request < 4; ++request) {
    manager().ShowSequence(0);
    RunFrames(1);
    // On Chartboost's turns nothing is on screen, so the return value is not checked.
    sdks().CloseShownAd();
    RunSeconds(1.5f);  // the AdMob video is loaded again after its close
  }
  // With two sources the count goes 0 to 1 for Chartboost and wraps from 1 to 0 for AdMob. Four
  // requests therefore give two AdMob shows.
  EXPECT_EQ(CountAndName(logs().Lines()),
            (std::vector<std::string>{"1", "CHARTBOOSTREWARDEDVIDEO", "0", "ADMOBREWARDEDVIDEO", "1",
                                      "CHARTBOOSTREWARDEDVIDEO", "0", "ADMOBREWARDEDVIDEO"}));
  EXPECT_EQ(shows(Unit::ChartboostRewarded), 0);
  EXPECT_EQ(shows(Unit::AdMobRewarded), 2);
}

struct FailOverCase {
  // Free text for failure messages only. It is not used as a test suffix, so it may contain
  // spaces.
  const char* name;
  AdNetwork chosen;
  AdNetwork failOver;
  // Applied to the AdMob rewarded unit whichever source is chosen, so a row that needs an unready
  // source has to choose AdMob.
  bool chosenFills;
  int admobShows;       // AdMob rewarded videos shown
  int chartboostShows;  // Chartboost rewarded videos shown
  int admobLoadsAdded;  // AdMob rewarded loads the request started
};

class FailOverTest : public AdsTest, public testing::WithParamInterface<FailOverCase> {};

TEST_P(FailOverTest, TheFailOverIsTriedOnceAndNeverTheSameSourceTwice) {
  const FailOverCase& c = GetParam();
  Configure({Sequence({c.chosen}, c.failOver)});
  StartAds();
  sdks().control(Unit::AdMobRewarded).fill = c.chosenFills;
  // Chartboost started and cached earlier (a Chartboost interstitial would have done it).
  sdks().chartboost().Initialize("cfg-chartboost-app", "cfg-chartboost-signature-secret");
  sdks().chartboost().CacheRewardedVideo(adsdk::chartboost::kDefaultLocation);
  RunSeconds(1.5f);
  // The start has already requested a video, so only the difference from here on belongs to the
  // request.
  const int admobLoads = loads(Unit::AdMobRewarded);

  manager().ShowSequence(0);
  EXPECT_EQ(shows(Unit::AdMobRewarded), c.admobShows) << c.name;
  EXPECT_EQ(shows(Unit::ChartboostRewarded), c.chartboostShows) << c.name;
  EXPECT_EQ(loads(Unit::AdMobRewarded) - admobLoads, c.admobLoadsAdded) << c.name;
}

// The last three numbers of a row are AdMob shows, Chartboost shows and added AdMob loads. In the
// first row AdMob has nothing, which starts one reload, and Chartboost shows in its place: 0, 1,
// 1.
INSTANTIATE_TEST_SUITE_P(
    Sources, FailOverTest,
    testing::Values(
        // Nothing ready: the fail-over shows instead.
        FailOverCase{"fail-over shows", AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::CHARTBOOSTREWARDEDVIDEO, false, 0, 1, 1},
        // Ready: the fail-over is not touched.
        FailOverCase{"chosen shows", AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::CHARTBOOSTREWARDEDVIDEO, true, 1, 0, 0},
        // The same source as its own fail-over is asked once: one reload, not two.
        FailOverCase{"same source", AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::ADMOBREWARDEDVIDEO, false, 0, 0, 1},
        // Not ready with an EMPTY fail-over shows nothing.
        FailOverCase{"empty fail-over", AdNetwork::ADMOBREWARDEDVIDEO, AdNetwork::EMPTY, false, 0, 0, 1},
        // EMPTY counts as shown: its fail-over is never tried.
        FailOverCase{"empty source", AdNetwork::EMPTY, AdNetwork::CHARTBOOSTREWARDEDVIDEO, true, 0, 0, 0}));

TEST_F(AdsTest, AFailOverThatIsNotReadyEitherIsNotRetried) {
  Configure({Sequence({AdNetwork::CHARTBOOSTREWARDEDVIDEO}, AdNetwork::ADMOBREWARDEDVIDEO)});
  StartAds();
  sdks().control(Unit::AdMobRewarded).fill = false;
  sdks().control(Unit::ChartboostRewarded).fill = false;
  RunSeconds(1.5f);
  const int admobLoads = loads(Unit::AdMobRewarded);
  logs().Clear();

  manager().ShowSequence(0);
  EXPECT_FALSE(sdks().adOnScreen());
  // One added load means that the fail-over was asked exactly once.
  EXPECT_EQ(loads(Unit::AdMobRewarded) - admobLoads, 1);
  // The rewarded request writes this text too. A single occurrence shows that the manager did not
  // go back to the first source after the fail-over had failed.
  EXPECT_EQ(logs().Count("Chartboost interstitial not cached."), 1u);
}

TEST_F(AdsTest, AnIndexOutOfRangeAndAnEmptySequenceAreIgnored) {
  Configure({Sequence({AdNetwork::ADMOBREWARDEDVIDEO}), Sequence({})});
  StartAds();
  RunSeconds(1.5f);
  // Makes sequence 0 current through a valid request, so the checks below can tell an ignored
  // index from one that was taken.
  manager().ShowSequence(0);
  ASSERT_EQ(manager().currentSequence(), 0);
  sdks().CloseShownAd();
  RunSeconds(1.5f);
  logs().Clear();

  // With two sequences the valid indices are 0 and 1, so this tries the first index past the end,
  // one well beyond it and a negative one.
  for (int index : {2, 7, -1}) manager().ShowSequence(index);
  EXPECT_EQ(manager().currentSequence(), 0);
  manager().ShowSequence(1);
  // An empty sequence is a valid index and becomes the current one, although it has nothing to
  // show or log.
  EXPECT_EQ(manager().currentSequence(), 1);
  EXPECT_TRUE(CountAndName(logs().Lines()).empty());
  EXPECT_FALSE(sdks().adOnScreen());
  // With a single source the count wraps straight back to 0, and the ignored requests leave it
  // there.
  EXPECT_EQ(manager().adSequences[0].Count(), 0);
}

TEST_F(AdsTest, ShowDefaultFailoverShowsTheCurrentSequencesFailOverUnlessItIsTheOneNamed) {
  Configure({Sequence({AdNetwork::EMPTY}, AdNetwork::ADMOBREWARDEDVIDEO)});
  StartAds();
  RunSeconds(1.5f);
  // EMPTY shows nothing, but the request makes this sequence current, and ShowDefaultFailover
  // takes its fail-over from the current sequence.
  manager().ShowSequence(0);
  // The argument names the source to leave out. It equals the fail-over here, so nothing is shown;
  // with CHARTBOOST below it differs, and the AdMob video appears.
  manager().ShowDefaultFailover(static_cast<int>(AdNetwork::ADMOBREWARDEDVIDEO));
  EXPECT_EQ(shows(Unit::AdMobRewarded), 0);
  manager().ShowDefaultFailover(static_cast<int>(AdNetwork::CHARTBOOST));
  EXPECT_EQ(shows(Unit::AdMobRewarded), 1);
}

}  // namespace
