#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/runtime_fixture.h"

namespace {

class ApplicationTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    runtime().app().SetLinkOpener([this](const std::string& link) {
      opened.push_back(link);
      return true;
    });
  }
  // Every link that passed the checks, in the order it was opened.
  std::vector<std::string> opened;
};

struct LinkCase {
  const char* link;
  bool allowed;
};

class LinkTest : public ApplicationTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, OnlyWellFormedLinksOfAnAllowedSchemeReachTheOpener) {
  EXPECT_EQ(runtime().app().OpenLink(GetParam().link), GetParam().allowed);
  // Checked as well as the return value, so a link that is reported as refused but opened anyway
  // still fails.
  EXPECT_EQ(opened.size(), GetParam().allowed ? 1u : 0u);
  if (!GetParam().allowed) {
    EXPECT_TRUE(logs().Contains("link refused"));
  }
}

// The scheme is matched without regard to case, while shell characters, a line break, a missing
// host and an empty string are all refused.
INSTANTIATE_TEST_SUITE_P(Links, LinkTest,
                         testing::Values(LinkCase{"https://example.org/store?id=com.squadfire.game", true},
                                         LinkCase{"HTTPS://example.org/", true},
                                         LinkCase{"http://example.org/", false},
                                         LinkCase{"file:///etc/passwd", false},
                                         LinkCase{"javascript:alert(1)", false},
                                         LinkCase{"https://example.org/$(rm -rf ~)", false},
                                         LinkCase{"https://example.org/\nsecond", false},
                                         LinkCase{"https:no-host", false}, LinkCase{"", false}));

TEST_F(ApplicationTest, OverlongLinksAreRefused) {
  // Well formed apart from its 3020 characters, so only the length can be the reason.
  EXPECT_FALSE(runtime().app().OpenLink("https://example.org/" + std::string(3000, 'a')));
  EXPECT_TRUE(opened.empty());
}

TEST_F(ApplicationTest, SchemesAndIdentifierComeFromTheBuildSettings) {
  WriteContent("build.json", R"({"applicationId": "org.example.test", "linkSchemes": ["market", "https", "http"]})");
  Restart();
  EXPECT_EQ(runtime().app().identifier(), "org.example.test");
  EXPECT_EQ(runtime().app().CheckLink("http://example.org/"), "");
  // Only web links reach the desktop; the build's other scheme is dropped, with a line saying so.
  EXPECT_EQ(runtime().app().CheckLink("market://details?id=x"), "the scheme 'market' is not allowed");
  ASSERT_EQ(runtime().build().warnings.size(), 1u);
  EXPECT_NE(runtime().build().warnings[0].find("\"linkSchemes\": the scheme 'market' is dropped"), std::string::npos);
}

TEST_F(ApplicationTest, ADesktopWithoutTheLinkOpenerIsLogged) {
  Restart();  // the desktop's own opener, not the recorder
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", "/nonexistent-for-this-test", 1);
  const bool handedOver = runtime().app().OpenLink("https://example.org/");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(handedOver);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "link not opened: the desktop's link opener xdg-open cannot be started"),
            1u);
}

TEST_F(ApplicationTest, ABadBuildSettingsFileIsReportedByName) {
  WriteContent("build.json", R"({"applicationId": 5})");
  Restart();
  EXPECT_FALSE(runtime().ok());
  EXPECT_THAT(runtime().error(), testing::HasSubstr("build.json: \"applicationId\": expected a string"));
}

TEST_F(ApplicationTest, QuitIsAFlagTheFrameLoopReads) {
  EXPECT_FALSE(runtime().app().quitRequested());
  // The call returns and the runtime stays usable; ending the loop is left to whoever reads the
  // flag.
  runtime().app().Quit();
  EXPECT_TRUE(runtime().app().quitRequested());
}

}  // namespace
