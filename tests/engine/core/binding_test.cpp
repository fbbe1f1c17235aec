/*
 * Scenes written as JSON bind a control's list of operations to components on other objects, and
 * both outcomes are checked. A click invokes the bindings in list order with their arguments,
 * which shows in the shared journal and in the target's own counter. A binding that cannot be
 * resolved makes the scene start return a message instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/journal_components.h"
#include "tests/support/runtime_fixture.h"

namespace {

using coretest::Recorder;

// A control with several operations bound to it, the way a scene file binds a button.
class Clicker : public engine::Component {
 public:
  std::vector<engine::OperationBinding> onClick;
  static void Describe(engine::Describer<Clicker>& d) { d.Field("onClick", &Clicker::onClick); }
  void Click() {
    for (const auto& binding : onClick) runtime().Invoke(binding);
  }
};

class BindingTest : public testsupport::RuntimeTest {
 protected:
  // The types are registered before any scene is started, because scene files name them by string.
  // The journal is static and outlives a test, so it is emptied here.
  void SetUp() override {
    coretest::RegisterCoreTestTypes();
    engine::TypeRegistry::Instance().Register<Clicker>("Clicker");
    RuntimeTest::SetUp();
    coretest::Journal().clear();
  }
};

TEST_F(BindingTest, OneControlCallsSeveralOperationsInOrderWithTheirArguments) {
  WriteScene("B", R"({"objects": [
    {"name": "Controller", "components": [{"type": "Recorder", "label": "c"}]},
    {"name": "Button", "components": [{"type": "Clicker", "onClick": [
      {"target": "Controller", "operation": "Ping"},
      {"target": "Controller", "component": "Recorder", "operation": "PingBy", "argument": 4}]}]}
  ]})");
  Start("B");
  runtime().Find("Button")->GetComponent<Clicker>()->Click();
  EXPECT_THAT(coretest::Journal(), testing::ElementsAre("c:created", "c:enabled", "c:ping", "c:ping4"));
  // Ping adds 1 and PingBy adds its argument 4, so the total is 5. No frame has run, which is why
  // the journal above holds no "c:started".
  EXPECT_EQ(runtime().Find("Controller")->GetComponent<Recorder>()->pings, 5);
}

struct BadBinding {
  const char* binding;
  const char* message;
};

class BadBindingTest : public BindingTest, public testing::WithParamInterface<BadBinding> {};

TEST_P(BadBindingTest, IsRejectedWhenTheSceneLoads) {
  // The case's binding is spliced into an otherwise complete scene, so the binding alone decides
  // the result.
  std::string scene = std::string(R"({"objects": [{"name": "Controller", "components": [{"type": "Recorder"}]},
    {"name": "Button", "components": [{"type": "Clicker", "onClick": [)") +
                      GetParam().binding + "]}]}]}";
  WriteScene("Bad", scene);
  // StartScene is called directly because its returned text is what the test examines.
  std::string problem = runtime().StartScene("Bad");
  EXPECT_THAT(problem, testing::HasSubstr("object 'Button', component 'Clicker', field 'onClick'"));
  EXPECT_THAT(problem, testing::HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, BadBindingTest,
    testing::Values(BadBinding{R"({"target": "Controller", "operation": "Pong"})", "has no operation 'Pong'"},
                    BadBinding{R"({"target": "Controller", "component": "Recorder", "operation": "Pong"})",
                               "Recorder has no operation 'Pong'"},
                    BadBinding{R"({"target": "Nobody", "operation": "Ping"})", "no object at 'Nobody'"},
                    BadBinding{R"({"operation": "Ping"})", "needs a \"target\""},
                    BadBinding{R"({"target": "Controller", "operation": "PingBy", "argument": "x"})",
                               "argument: expected a whole number"}));

}  // namespace
