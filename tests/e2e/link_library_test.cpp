// The built libdvnlink.so as a host loads it: its load hooks, its four entry points and what it
// exports.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "e2e/link_library.h"
#include "ezo/attr/container_dict.h"
#include "ezo/attr/item.h"
#include "ezo/idx/lib/range.h"
#include "ezo/opt/tags.h"
#include "kel_rec.h"
#include "support/host_rows.h"
#include "tovi/entry_points.h"
#include "tovi/link.h"
#include "tovi/result_code.h"
#include "tovi/testing.h"

namespace {

using e2e_test::LinkLibrary;
using ::testing::HasSubstr;

class LinkLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.complete()) << dlerror(); }

  LinkLibrary library;
};

// x + y >= 1 with x, y in [0, 4]; minimise x + 2 y.
kelRec tinyModel() {
  kelRec model;
  model.columns = {{"x", 0, 4}, {"y", 0, 4}};
  setRows(model, {{"cover", kelRec::RowSense::kGreaterEqual, 1, 0, {0, 1}, {1, 1}}});
  model.objective = {1, 2};
  return model;
}

TEST(LinkLibraryLoading, LoadingInitialisesTheHostLibrary) {
  const LinkLibrary library;
  ASSERT_TRUE(library.complete()) << dlerror();
  EXPECT_TRUE(tovi::Link::isInitialized());
}

// A host may keep the library until the process ends (a host-side library that stays loaded binds
// to its exception types), so its unload hook also runs at exit: a child process loads it and
// exits, and reports through a pipe what finalize saw.
int finalizeReportFd = -1;

void reportFinalize() {
  const char report = tovi::Link::isInitialized() ? 'i' : 'f';
  if (write(finalizeReportFd, &report, 1) != 1) {
    _exit(3);
  }
}

TEST(LinkLibraryLoading, TheUnloadHookFinalisesTheHostLibraryAtExit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    finalizeReportFd = fds[1];
    const LinkLibrary library;
    tovi::testing::setFinalizeObserver(library.complete() ? reportFinalize : nullptr);
    std::exit(0);
  }
  close(fds[1]);
  char report = 0;
  EXPECT_EQ(read(fds[0], &report, 1), 1);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(report, 'f');
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(LinkLibraryTest, CreateGivesALinkWithTheLinksSolverAndItsDefinitionInOrder) {
  tovi::Link* link = nullptr;
  std::array<char, 8> msg = {'u', 'n', 't', 'o', 'u', 'c', 'h', '\0'};
  ASSERT_EQ(library.create(&link, msg.data(), static_cast<int>(msg.size())), 0);
  ASSERT_NE(link, nullptr);
  EXPECT_STREQ(msg.data(), "untouch");
  EXPECT_EQ(link->solver()->getId(), "dvn");
  EXPECT_FALSE(link->solver()->isStarted());

  using Call = tovi::LinkDef::Call;
  const auto enable = [](int plugin) { return Call{Call::kEnable, plugin, ""}; };
  const auto name = [](int attrib, const char* text) { return Call{Call::kSetName, attrib, text}; };
  EXPECT_THAT(
      link->definition().calls(),
      ::testing::ElementsAre(
          enable(1), name(1, "mipcleanup"), name(2, "fixoptfile"), enable(3), name(4, "multobj"),
          name(5, "objnabstol"), name(6, "objnreltol"), enable(4), enable(8), enable(9),
          name(17, "miptrace"), name(18, "miptracenode"), name(19, "miptracetime"),
          name(20, "miptraceincumbent"), enable(10), name(21, "mipstopexpr"),
          name(22, "mipstopexprnodestep"), name(23, "mipstopexprtimestep"),
          name(24, "mipstopexprsolutiontol"), name(25, "mipstopexprverbosity"), enable(2)));

  library.free(&link);
  EXPECT_EQ(link, nullptr);
  library.free(&link);
  EXPECT_EQ(link, nullptr);
}

TEST_F(LinkLibraryTest, EveryCreateGivesALinkOfItsOwn) {
  tovi::Link* first = nullptr;
  tovi::Link* second = nullptr;
  ASSERT_EQ(library.create(&first, nullptr, 0), 0);
  ASSERT_EQ(library.create(&second, nullptr, 0), 0);
  EXPECT_NE(first, second);
  EXPECT_NE(first->solver(), second->solver());
  library.free(&first);
  library.free(&second);
}

struct MessageCopy {
  int msgLen;
  std::string expected;  // what msg holds afterwards
};

TEST_F(LinkLibraryTest, AFailedCreateCopiesAsMuchOfTheMessageAsFitsAndLeavesOutAlone) {
  const std::vector<MessageCopy> cases = {
      {64, "link library refused"}, {5, "link"}, {1, ""}, {0, "########"}, {-3, "########"},
  };
  for (const MessageCopy& copy : cases) {
    tovi::testing::failNextLinkConstruction("link library refused");
    std::array<char, 64> msg;
    msg.fill('\0');
    std::fill_n(msg.begin(), 8, '#');
    tovi::Link* const untouched = reinterpret_cast<tovi::Link*>(&msg);
    tovi::Link* link = untouched;
    EXPECT_EQ(library.create(&link, msg.data(), copy.msgLen), 1) << copy.msgLen;
    EXPECT_EQ(link, untouched) << copy.msgLen;
    EXPECT_EQ(std::string(msg.data()), copy.expected) << copy.msgLen;
  }
}

TEST_F(LinkLibraryTest, NullPointersFromTheCallerAreTolerated) {
  tovi::testing::failNextLinkConstruction("refused");
  tovi::Link* link = nullptr;
  EXPECT_EQ(library.create(&link, nullptr, 16), 1);
  EXPECT_EQ(link, nullptr);

  std::array<char, 64> msg = {};
  EXPECT_EQ(library.create(nullptr, msg.data(), static_cast<int>(msg.size())), 1);
  EXPECT_STREQ(msg.data(), "dvnCreate: no place to store the link.");

  library.free(nullptr);
  EXPECT_EQ(library.readyAPI(nullptr, nullptr), tovi::kNotReady);
  EXPECT_EQ(library.callSolver(nullptr), tovi::kNotReady);
}

TEST_F(LinkLibraryTest, ReadyAndCallSolverHandBackWhatTheLinkReturns) {
  tovi::Link* link = nullptr;
  ASSERT_EQ(library.create(&link, nullptr, 0), 0);
  kelRec bad = tinyModel();
  bad.rowEntries.columns[1] = 7;
  EXPECT_EQ(library.readyAPI(link, &bad), tovi::kModelError);
  EXPECT_THAT(bad.results.message, HasSubstr("refers to column 7"));

  // The names and the values' form are checked as the model is taken, before anything starts;
  // a value out of range only the optimiser tells, so it is started for that.
  kelRec model = tinyModel();
  model.options = {{"nosuchoption", "1"}};
  EXPECT_EQ(library.readyAPI(link, &model), tovi::kOptionError);
  EXPECT_EQ(model.results.message, "Unknown option \"nosuchoption\".");
  EXPECT_FALSE(link->solver()->isStarted());
  model.options = {{"outputlog", "5"}};
  EXPECT_EQ(library.readyAPI(link, &model), tovi::kOptionError);
  EXPECT_EQ(model.results.message,
            "outputlog=5: out of range; outputlog takes an integer from 0 to 4.");
  EXPECT_TRUE(link->solver()->isStarted());
  library.free(&link);
}

// A thousand links, each started, loaded, solved and freed: the sanitizer build reports any leak
// at exit.
TEST_F(LinkLibraryTest, AThousandCreateSolveFreeCyclesRunInOneProcess) {
  ::testing::internal::CaptureStdout();
  for (int cycle = 0; cycle < 1000; ++cycle) {
    tovi::Link* link = nullptr;
    ASSERT_EQ(library.create(&link, nullptr, 0), 0);
    kelRec model = tinyModel();
    model.options = {{"maxnode", "10"}};
    ASSERT_EQ(library.readyAPI(link, &model), tovi::kOk);
    ASSERT_EQ(library.callSolver(link), tovi::kOk) << model.results.message;
    ASSERT_TRUE(model.results.solveStatus);
    library.free(&link);
  }
  ::testing::internal::GetCapturedStdout();
}

// What the dynamic symbol table of the library defines, demangled.
std::vector<std::string> exportedSymbols() {
  const std::string command = "nm -DC --defined-only '" + std::string(DVN_LINK_LIBRARY) + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> symbols;
  std::array<char, 4096> line;
  while (pipe && fgets(line.data(), static_cast<int>(line.size()), pipe.get()) != nullptr) {
    std::string text(line.data());
    text.erase(text.find_last_not_of('\n') + 1);
    const std::size_t name = text.find(' ', text.find(' ') + 1);
    if (name != std::string::npos) {
      symbols.push_back(text.substr(name + 1));
    }
  }
  return symbols;
}

// The host reaches the link through the entry points alone and catches the framework's exceptions
// by type; nothing else leaves, neither the exception classes' other members nor the standard
// library's instantiations.
TEST(LinkLibraryExports, ExactlyTheEntryPointsAndTheExceptionTypeInformationLeaveTheLibrary) {
  std::vector<std::string> expected = {"dvnCreate", "dvnFree", "dvnReadyAPI", "dvnCallSolver"};
  for (const char* type : {"ezo::Exception", "ezo::CheckException", "ezo::attr::Exception",
                           "ezo::yaml::ParserException", "ezo::yaml::EmitterException",
                           "ezo::opt::SupportException"}) {
    expected.push_back(std::string("typeinfo for ") + type);
    expected.push_back(std::string("typeinfo name for ") + type);
  }
  EXPECT_THAT(exportedSymbols(), ::testing::UnorderedElementsAreArray(expected));
}

// Ids of the generic solver attribute that reads an optimiser attribute, and of the primal values
// in the variable domain.
constexpr int kIntAttribute = 4;
constexpr int kPrimalValues = 7;

// A call through the solver of a link made by the entry points, which throws in the link's code.
struct LinkThrow {
  const char* caughtAs;
  std::string message;
  std::function<void(LinkLibrary&, tovi::Link*&)> call;
};

// The tiny model solved through the link, then its primal values read into too short a span.
void readPrimalValuesIntoTooShortASpan(LinkLibrary& library, tovi::Link*& link) {
  kelRec model = tinyModel();
  ASSERT_EQ(library.readyAPI(link, &model), tovi::kOk);
  ::testing::internal::CaptureStdout();
  const int solved = library.callSolver(link);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(solved, tovi::kOk) << model.results.message;
  ezo::opt::AbstractSolver& solver = *link->solver();
  const std::uint64_t space =
      solver.createVariableAdder(ezo::opt::tags::kIntervalDomain, nullptr)->space();
  const ezo::attr::Container<double> primal = ezo::attr::typedContainer<double>(
      solver.getVariableDomain(space, nullptr).domain, kPrimalValues);
  std::vector<double> values(1);
  primal.get(ezo::idx::List(std::make_shared<ezo::idx::lib::Range>(0, 2)),
             std::span<double>(values), 0);
}

// The host-side library catches each exception thrown in the link by its class, and the thrown
// object carries the one type information of that class in the process.
TEST_F(LinkLibraryTest, TheHostLibraryCatchesTheLinksExceptionsByTheirClass) {
  const std::vector<LinkThrow> cases = {
      {"ezo::Exception", ": Requires model to be started first.",
       [](LinkLibrary&, tovi::Link*& link) { link->solver()->solve(); }},
      {"ezo::attr::Exception", "Attribute Error (1): Attribute does not support to set.",
       [](LinkLibrary&, tovi::Link*& link) {
         link->solver()->start({}, {});
         const auto set = link->solver()->createAttribs("ezo:solver", nullptr);
         ezo::attr::Item<unsigned long>(set->item(kIntAttribute)).set(1, 0);
       }},
      {"ezo::CheckException", "Check Error (4): 'values.size()' (which is 1) must be equal to 2.",
       readPrimalValuesIntoTooShortASpan},
      {"ezo::opt::SupportException", "Support Error: Adder inactive",
       [](LinkLibrary& library, tovi::Link*& link) {
         link->solver()->start({}, {});
         const auto adder =
             link->solver()->createVariableAdder(ezo::opt::tags::kIntervalDomain, nullptr);
         library.free(&link);
         adder->add({});
       }},
  };
  for (const LinkThrow& thrown : cases) {
    SCOPED_TRACE(thrown.caughtAs);
    tovi::Link* link = nullptr;
    ASSERT_EQ(library.create(&link, nullptr, 0), 0);
    const tovi::testing::CaughtException caught =
        tovi::testing::catchFrameworkException([&] { thrown.call(library, link); });
    EXPECT_EQ(caught.caughtAs, thrown.caughtAs);
    EXPECT_EQ(caught.message, thrown.message);
    EXPECT_EQ(caught.thrownType, caught.caughtAsType);
    library.free(&link);
  }
}

}  // namespace
