/*
 * Tests dvn::SolverAttribs, which turns option names and integer ids into attribute handles that
 * act on the optimiser problem, its solution pool, its enumerator or the link's own option items.
 * Each fixture test calls XPRSinit, then builds a Data with a started XpressProb, a pool and an
 * enumerator. TearDown releases the Data, then calls XPRSfree, then resets the test API. The id
 * decoding can be read from kItemCases: 80180100 pairs with int control 8018, and final digits
 * from 1 to 32 select a bit. The later tests cover the four option catalogues, callback views,
 * loss of the problem state and concurrent first use of the lookup maps.
 */
#include "dvn/solver/solver_attribs.h"

#include <gtest/gtest.h>
#include <xprs_testapi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dvn/options/option_infos.h"
#include "dvn/solver/data.h"
#include "dvn/solver/link_attribs.h"
#include "dvn/xpress/control_items.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/exception.h"

namespace {

using dvn::XpressProbInterface;
using dvn::XpressSolEnum;
using dvn::XpressSolPool;

// A problem state after start: problem, pool and enumerator exist.
class SolverAttribsTest : public ::testing::Test {
 protected:
  // XPRSinit must return 0 before any problem is started; ASSERT_EQ stops the test before the Data
  // is built if it does not.
  void SetUp() override {
    ASSERT_EQ(XPRSinit(nullptr), 0);
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    data->xprob->start();
    data->solPool = std::make_shared<XpressSolPool>();
    data->solEnum = std::make_shared<XpressSolEnum>();
  }
  // The Data goes first, so the problem, pool and enumerator are released while the library is
  // still initialised; xprs_test::reset comes last.
  void TearDown() override {
    data.reset();
    XPRSfree();
    xprs_test::reset();
  }

  // Held by shared_ptr so SolverAttribs can take it as a weak reference; one test resets it to end
  // the problem state partway through.
  std::shared_ptr<dvn::Data> data;
  // Passed as the context argument so that problem controls target data->xprobView instead of
  // data->xprob.
  const ezo::Id callbackContext{"ezo:context", 2};
};

// Each char goes to std::toupper as unsigned char, since a negative value such as 0xCA would be
// undefined for toupper.
std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// What an id should give: where the item acts, its control and bit, and the handle's tag.
enum class Kind {
  // No item and no tag; this is what malformed or out-of-range ids give.
  kEmpty,
  // The handle converts to false but still carries a type tag, as the table shows for ids such as
  // 1010200 and 100.
  kTagOnly,
  kProblemInt,
  kProblemDouble,
  kProblemString,
  // A BitControl on an integer problem control; the expected bit index is one less than the id's
  // final two digits.
  kBit,
  kPoolInt,
  kPoolDouble,
  kEnumInt,
  kEnumDouble,
};

// One row of the decode table. Rows of kind kEmpty leave number, bit and tag at their zero
// defaults.
struct ItemCase {
  int id;
  Kind kind;
  int number = 0;
  // A zero-based bit index, read only for kBit rows.
  int bit = 0;
  std::uint8_t tag = 0;
};

// The dynamic cast must produce exactly Item, so a control with the wrong value type or target
// class fails the ASSERT and returns early. The control's weak target must also lock to the given
// object.
template <typename Item, typename Target>
void expectControl(const ezo::attr::BaseItem& handle, const std::shared_ptr<Target>& target,
                   int number) {
  const auto item = std::dynamic_pointer_cast<Item>(handle.item());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->number(), number);
  EXPECT_EQ(item->target().lock(), target);
}

// problem is passed in separately so callback tests can expect data.xprobView, while pool and
// enumerator targets still come from data.
void expectItem(const ezo::attr::BaseItem& handle, const ItemCase& c,
                const std::shared_ptr<XpressProbInterface>& problem, const dvn::Data& data) {
  using dvn::Control;
  switch (c.kind) {
    // Returns before the shared tag check, because an empty handle must carry no tag at all.
    case Kind::kEmpty:
      EXPECT_FALSE(handle);
      EXPECT_EQ(handle.tag(), ezo::kNoType);
      return;
    // type() stays kNoType here, which separates these handles from live ones, whose type equals
    // their tag.
    case Kind::kTagOnly:
      EXPECT_FALSE(handle);
      EXPECT_EQ(handle.tag(), c.tag);
      EXPECT_EQ(handle.type(), ezo::kNoType);
      return;
    case Kind::kProblemInt:
      expectControl<Control<XpressProbInterface, int>>(handle, problem, c.number);
      break;
    case Kind::kProblemDouble:
      expectControl<Control<XpressProbInterface, double>>(handle, problem, c.number);
      break;
    case Kind::kProblemString:
      expectControl<Control<XpressProbInterface, std::string>>(handle, problem, c.number);
      break;
    // The handle is checked first as a BitControl on the problem, then for the bit index it
    // reports.
    case Kind::kBit: {
      expectControl<dvn::BitControl>(handle, problem, c.number);
      const auto bit = std::dynamic_pointer_cast<dvn::BitControl>(handle.item());
      ASSERT_NE(bit, nullptr);
      EXPECT_EQ(bit->bit(), c.bit);
      break;
    }
    case Kind::kPoolInt:
      expectControl<Control<XpressSolPool, int>>(handle, data.solPool, c.number);
      break;
    case Kind::kPoolDouble:
      expectControl<Control<XpressSolPool, double>>(handle, data.solPool, c.number);
      break;
    case Kind::kEnumInt:
      expectControl<Control<XpressSolEnum, int>>(handle, data.solEnum, c.number);
      break;
    case Kind::kEnumDouble:
      expectControl<Control<XpressSolEnum, double>>(handle, data.solEnum, c.number);
      break;
  }
  // Only the live kinds reach this line; bit controls also carry the tag their row gives, which is
  // the int tag.
  EXPECT_EQ(handle.tag(), c.tag);
}

// Read by pairing: 71580200 is double control 7158, 60180300 is string control 6018, and 81420406
// is bit 5 of control 8142. 62030100 reaches the pool and 66010100 the enumerator. 65980100 still
// reaches the pool, but 65990100 and 66990100 give nothing.
const ItemCase kItemCases[] = {
    {80180100, Kind::kProblemInt, 8018, 0, ezo::kIntType},
    {71580200, Kind::kProblemDouble, 7158, 0, ezo::kDoubleType},
    {60180300, Kind::kProblemString, 6018, 0, ezo::kStringType},
    {61990100, Kind::kProblemInt, 6199, 0, ezo::kIntType},
    {124170100, Kind::kProblemInt, 12417, 0, ezo::kIntType},
    {1010020100, Kind::kProblemInt, 101002, 0, ezo::kIntType},
    // Well-formed ids the catalogue lacks still give an item of their type.
    {79990200, Kind::kProblemDouble, 7999, 0, ezo::kDoubleType},
    {80930401, Kind::kBit, 8093, 0, ezo::kIntType},
    {81420406, Kind::kBit, 8142, 5, ezo::kIntType},
    {81420432, Kind::kBit, 8142, 31, ezo::kIntType},
    {62030100, Kind::kPoolInt, 6203, 0, ezo::kIntType},
    {62000200, Kind::kPoolDouble, 6200, 0, ezo::kDoubleType},
    {65980100, Kind::kPoolInt, 6598, 0, ezo::kIntType},
    {66010100, Kind::kEnumInt, 6601, 0, ezo::kIntType},
    {66980200, Kind::kEnumDouble, 6698, 0, ezo::kDoubleType},
    // Pool and enumerator controls ignore B.
    {62030107, Kind::kPoolInt, 6203, 0, ezo::kIntType},
    {1010200, Kind::kTagOnly, 0, 0, ezo::kDoubleType},
    {1010400, Kind::kTagOnly, 0, 0, ezo::kBoolType},
    {1140100, Kind::kTagOnly, 0, 0, ezo::kIntType},
    {1010103, Kind::kTagOnly, 0, 0, ezo::kIntType},
    {1140300, Kind::kTagOnly, 0, 0, ezo::kStringType},
    {100, Kind::kTagOnly, 0, 0, ezo::kIntType},
    {1010500, Kind::kEmpty},
    {1010000, Kind::kEmpty},
    {1010900, Kind::kEmpty},
    {66990100, Kind::kEmpty},
    {65990100, Kind::kEmpty},
    {62030300, Kind::kEmpty},
    {66010400, Kind::kEmpty},
    {10000100, Kind::kEmpty},
    {59990100, Kind::kEmpty},
    {69990200, Kind::kEmpty},
    {80180000, Kind::kEmpty},
    {80180500, Kind::kEmpty},
    {80180400, Kind::kEmpty},
    {-80180100, Kind::kEmpty},
    // B from 1 to 32 gives a bit control on bit B - 1, whatever T is.
    {80180105, Kind::kBit, 8018, 4, ezo::kIntType},
    {80180201, Kind::kBit, 8018, 0, ezo::kIntType},
    {60180310, Kind::kBit, 6018, 9, ezo::kIntType},
    {80180001, Kind::kBit, 8018, 0, ezo::kIntType},
    {80180532, Kind::kBit, 8018, 31, ezo::kIntType},
    {80180932, Kind::kBit, 8018, 31, ezo::kIntType},
    {61990332, Kind::kBit, 6199, 31, ezo::kIntType},
    // B of 33 or more would shift past the 32-bit control value: the empty handle, whatever T is.
    {80180433, Kind::kEmpty},
    {80180499, Kind::kEmpty},
    {80180133, Kind::kEmpty},
    {80180233, Kind::kEmpty},
    {80180050, Kind::kEmpty},
};

// There is no callback context, so every problem control must target data->xprob; SCOPED_TRACE
// names the failing id.
TEST_F(SolverAttribsTest, ItemsAreDecodedFromTheId) {
  const dvn::SolverAttribs attribs(data, nullptr);
  for (const ItemCase& c : kItemCases) {
    SCOPED_TRACE(c.id);
    expectItem(attribs.item(c.id), c, data->xprob, *data);
  }
}

// Link options are not copied: the handle must hold the very item that the problem state's
// LinkAttribs holds.
TEST_F(SolverAttribsTest, LinkOptionItemsAreSharedWithTheProblemState) {
  const dvn::SolverAttribs attribs(data, nullptr);
  const dvn::LinkAttribs& link = *data->linkAttribs;
  for (std::size_t k = 0; k < dvn::LinkAttribs::kIntOptionCount; ++k) {
    // The link int options are numbered from 101 in kIntOptions order, so k = 0 builds the id for
    // option 101.
    const int id = dvn::makeOptionId(101 + static_cast<int>(k), dvn::kIntOptionType);
    const ezo::attr::BaseItem handle = attribs.item(id);
    EXPECT_EQ(handle.item(), link.*dvn::LinkAttribs::kIntOptions[k]) << id;
    EXPECT_EQ(handle.tag(), ezo::kIntType) << id;
  }
  // String link options 112 and 113 also resolve to their shared LinkAttribs items.
  EXPECT_EQ(attribs.item(1120300).item(), link.basisout);
  EXPECT_EQ(attribs.item(1130300).item(), link.mpsoutputfile);
  EXPECT_EQ(attribs.item(1120300).tag(), ezo::kStringType);

  // The value is written through a name lookup and read straight from LinkAttribs, which shows the
  // shared item is the one written.
  ezo::attr::Item<int> capacity(attribs.item("SolnPoolCapacity"));
  capacity.set(5, 0);
  EXPECT_EQ(ezo::attr::valueOrDefault(*link.solnpoolcapacity, 0), 5);
}

// Each write goes through a name, and the value is read back from the test API's record for the
// matching handle.
TEST_F(SolverAttribsTest, ItemsReachTheOptimiser) {
  const dvn::SolverAttribs attribs(data, nullptr);
  ezo::attr::Item<int> maxNode(attribs.item("maxnode"));
  maxNode.set(77, 0);
  EXPECT_EQ(xprs_test::intControl(data->xprob->handle(), 8018), 77);
  // A write to a problem control must also mark that control as set on XpressProb.
  EXPECT_TRUE(data->xprob->isControlSet(8018));

  ezo::attr::Item<int> poolDup(attribs.item("solnpoolDupPolicy"));
  poolDup.set(2, 0);
  EXPECT_EQ(xprs_test::poolIntControl(data->solPool->handle(), 6203), 2);

  ezo::attr::Item<int> cullObj(attribs.item("solnpoolcullobj"));
  cullObj.set(1, 0);
  EXPECT_EQ(xprs_test::enumIntControl(data->solEnum->handle(), 6601), 1);

  ezo::attr::Item<int> lpOptimal(attribs.item("refineOps_lpOptimal"));
  // Control 8093 is zeroed first, so setting its bit 0 through id 80930401 leaves exactly 1.
  data->xprob->setIntControl(8093, 0);
  lpOptimal.set(1, 0);
  EXPECT_EQ(xprs_test::intControl(data->xprob->handle(), 8093), 1);
}

// A bit control comes from B alone, so an id with T = 1 and B = 5 sets bit 4 of the
// integer control N and leaves the other bits alone.
// On maxTime, whose values the library takes over the whole int range.
TEST_F(SolverAttribsTest, BitFromBWhateverTActsOnThatBit) {
  const dvn::SolverAttribs attribs(data, nullptr);
  // Starts from 0x101, with bits 0 and 8 set, so each later write shows which single bit changed.
  data->xprob->setIntControl(8020, 0x101);
  // In 80200105, B = 5 selects bit 4. That bit is clear in 0x101, so the first read gives 0.
  ezo::attr::Item<int> bit4(attribs.item(80200105));
  EXPECT_EQ(bit4.get(0), 0);
  bit4.set(1, 0);
  // 0x101 | 0x10 = 0x111; bits 0 and 8 are untouched.
  EXPECT_EQ(xprs_test::intControl(data->xprob->handle(), 8020), 0x111);
  EXPECT_EQ(bit4.get(0), 1);
  // In 80200201 the type digits are 02, yet B = 1 still gives bit 0, which reads 1 from the
  // earlier value.
  ezo::attr::Item<int> bit0(attribs.item(80200201));
  EXPECT_EQ(bit0.get(0), 1);
  bit0.set(0, 0);
  // Clearing bit 0 turns 0x111 into 0x110.
  EXPECT_EQ(xprs_test::intControl(data->xprob->handle(), 8020), 0x110);
  // In 80200032 the type digits are 00 and B = 32, which selects bit 31, the sign bit of the int.
  ezo::attr::Item<int> bit31(attribs.item(80200032));
  bit31.set(1, 0);
  // Compared as unsigned so the sign bit does not make the value negative: 0x110 | 0x80000000 =
  // 0x80000110.
  EXPECT_EQ(static_cast<std::uint32_t>(xprs_test::intControl(data->xprob->handle(), 8020)),
            0x80000110U);
  EXPECT_EQ(bit31.get(0), 1);
}

TEST_F(SolverAttribsTest, ASetMadeInACallbackActsOnTheCallbackView) {
  const dvn::SolverAttribs attribs(data, &callbackContext);
  // With a context, the expected target for problem controls is the view, not data->xprob.
  const std::shared_ptr<XpressProbInterface> view = data->xprobView;
  expectItem(attribs.item(80180100), {80180100, Kind::kProblemInt, 8018, 0, ezo::kIntType}, view,
             *data);
  expectItem(attribs.item(80930401), {80930401, Kind::kBit, 8093, 0, ezo::kIntType}, view, *data);
  expectItem(attribs.item(60180300), {60180300, Kind::kProblemString, 6018, 0, ezo::kStringType},
             view, *data);
  // Pool, enumerator and link options stay where they are.
  expectItem(attribs.item(62030100), {62030100, Kind::kPoolInt, 6203, 0, ezo::kIntType}, view,
             *data);
  expectItem(attribs.item(66010100), {66010100, Kind::kEnumInt, 6601, 0, ezo::kIntType}, view,
             *data);
  // A link option gives the same LinkAttribs item whether or not there is a context.
  EXPECT_EQ(attribs.item(1050100).item(), data->linkAttribs->solnpoolcapacity);
}

TEST_F(SolverAttribsTest, CallbackControlsActOnTheCallbacksProblemOnly) {
  const dvn::SolverAttribs attribs(data, &callbackContext);
  ezo::attr::Item<int> maxNode(attribs.item(80180100));
  // The view points at the real problem only while the set and the get run, as it would during a
  // callback.
  data->xprobView->setProb(data->xprob->handle());
  maxNode.set(31, 0);
  EXPECT_EQ(maxNode.get(0), 31);
  // After the view is detached, maxNode has no problem left to reach.
  data->xprobView->setProb(nullptr);

  // The value reached the shared handle, but XpressProb's record of set controls is unchanged
  // because the write went through the view.
  EXPECT_EQ(xprs_test::intControl(data->xprob->handle(), 8018), 31);
  EXPECT_FALSE(data->xprob->isControlSet(8018));
  // A get with no problem behind the view must throw ezo::Exception; ADD_FAILURE runs only if it
  // does not.
  try {
    (void)maxNode.get(0);
    ADD_FAILURE() << "a read after the callback reached no problem";
  } catch (const ezo::Exception& e) {
    EXPECT_EQ(e.message(), "Requires model to be started first.");
  }
}

TEST_F(SolverAttribsTest, NamesWithoutRegardToCase) {
  const dvn::SolverAttribs attribs(data, nullptr);
  // Every spelling must resolve to the same id.
  for (const char* name : {"MaxNode", "maxnode", "MAXNODE", "maxNode"}) {
    EXPECT_EQ(attribs.id(name), 80180100) << name;
    EXPECT_TRUE(attribs.has(std::string_view(name))) << name;
  }
  // name() returns the catalogue spelling, whatever spelling was looked up.
  EXPECT_EQ(attribs.name(80180100), "maxNode");
  EXPECT_EQ(attribs.name(1110100), "xslp_multistartpreset");
  EXPECT_EQ(attribs.id("XSLP_MULTISTARTPRESET"), 1110100);
  // Bit options are found by name too, and give their full id including B.
  EXPECT_EQ(attribs.id("REFINEOPS_LPOPTIMAL"), 80930401);
}

// Spot checks over all four arrays: the stored name, looked up in another case, gives its id
// and an item of the array's type, and the id gives back the name as stored.
TEST_F(SolverAttribsTest, LookupsAcrossTheFourArrays) {
  // lookup is the spelling searched, stored is the catalogue spelling name() must return, and tag
  // is the value type; bit options carry the int tag.
  struct Case {
    const char* lookup;
    int id;
    const char* stored;
    std::uint8_t tag;
  };
  const Case cases[] = {
      {"MAXNODE", 80180100, "maxNode", ezo::kIntType},
      {"solnpoolcullobj", 66010100, "solnpoolCullObj", ezo::kIntType},
      {"SOLNPOOLDUPPOLICY", 62030100, "solnpoolDupPolicy", ezo::kIntType},
      {"XSLP_MULTISTART_POOLSIZE", 123970100, "xslp_multistart_poolsize", ezo::kIntType},
      {"Knitro_Par_NumThreads", 1030010100, "knitro_par_numthreads", ezo::kIntType},
      {"timelimit", 71580200, "timeLimit", ezo::kDoubleType},
      {"MIPRELSTOP", 70200200, "mipRelStop", ezo::kDoubleType},
      {"xslp_delta_X", 121520200, "xslp_delta_x", ezo::kDoubleType},
      {"KNITRO_XTOL", 1010300200, "knitro_xtol", ezo::kDoubleType},
      {"knitro_mip_IntGapRel", 1020050200, "knitro_mip_intgaprel", ezo::kDoubleType},
      {"BASISOUT", 1120300, "basisout", ezo::kStringType},
      {"TUNEROUTPUTPATH", 60180300, "tunerOutputPath", ezo::kStringType},
      {"xslp_iterfallbackops", 124740300, "xslp_iterFallbackOps", ezo::kStringType},
      {"cutselect_CLIQUE", 81420406, "cutSelect_clique", ezo::kIntType},
      {"xslp_cascade_ALL", 123040401, "xslp_cascade_all", ezo::kIntType},
      {"XSLP_MIPFIXSTEPBOUNDS_COEF", 123380404, "xslp_mipFixStepBounds_coef", ezo::kIntType},
      {"xslp_algorithm_clampextendedall", 123010417, "xslp_algorithm_clampExtendedAll",
       ezo::kIntType},
      {"XSLP_GRIDHEURSELECT_SIMANNEAL", 124120403, "xslp_gridHeurSelect_simAnneal", ezo::kIntType},
  };
  const dvn::SolverAttribs attribs(data, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lookup);
    EXPECT_EQ(attribs.id(c.lookup), c.id);
    EXPECT_EQ(attribs.name(c.id), c.stored);
    const ezo::attr::BaseItem handle = attribs.item(std::string_view(c.lookup));
    EXPECT_TRUE(handle);
    EXPECT_EQ(handle.tag(), c.tag);
    // A live handle's type equals its tag, unlike a tag-only handle.
    EXPECT_EQ(handle.type(), c.tag);
  }
}

TEST_F(SolverAttribsTest, UnknownNamesAndIds) {
  const dvn::SolverAttribs attribs(data, nullptr);
  // Near misses: the empty name, an extra letter, a leading space, an embedded NUL kept by the
  // length of 8, a non-ASCII letter, and bytes that are not valid UTF-8. None may match in any
  // case.
  for (const std::string& name : {std::string(), std::string("maxnodes"), std::string(" maxnode"),
                                  std::string("max\0node", 8),
                                  std::string("MAXN\xC3\x96"
                                              "DE"),
                                  std::string("\xFF\x80\xC0"), std::string(1, '\xCA')}) {
    EXPECT_FALSE(attribs.has(std::string_view(name)));
    EXPECT_EQ(attribs.id(name), std::nullopt);
    EXPECT_FALSE(attribs.item(name));
    EXPECT_EQ(attribs.item(name).tag(), ezo::kNoType);
  }
  // 79990200 yields an item in kItemCases but is still unknown here, because has() and name()
  // consult only the catalogue while item() decodes any well-formed id.
  for (const int id : {0, -1, 80180101, 80179100, 79990200}) {
    EXPECT_FALSE(attribs.has(id)) << id;
    EXPECT_EQ(attribs.name(id), std::nullopt) << id;
  }
}

// Both maps cover the whole catalogue: every row is found by its name in any case and named by
// its id, and ids() lists every id once.
TEST_F(SolverAttribsTest, EveryCatalogueOptionByIdAndByName) {
  const dvn::SolverAttribs attribs(data, nullptr);
  // The catalogues hold 761 ids in all, and ids() must list the same count.
  EXPECT_EQ(attribs.size(), 761);
  std::set<int> catalogueIds;
  // A generic lambda, so the same checks run over the four catalogue arrays even though their row
  // types differ; each row's ref is collected for the final comparison.
  const auto walk = [&](const auto& rows) {
    for (const auto& row : rows) {
      const std::string name = *row.name();
      const int ref = *row.ref();
      catalogueIds.insert(ref);
      EXPECT_EQ(attribs.id(name), ref) << name;
      EXPECT_EQ(attribs.id(upperCase(name)), ref) << name;
      EXPECT_EQ(attribs.name(ref), name) << ref;
      EXPECT_TRUE(attribs.has(ref)) << ref;
    }
  };
  walk(dvn::intOptionInfos);
  walk(dvn::doubleOptionInfos);
  walk(dvn::stringOptionInfos);
  walk(dvn::boolOptionInfos);

  const ezo::idx::List ids = attribs.ids();
  std::set<int> listed;
  // The set comparison catches a missing or extra id, and the size check catches a repeat, which
  // would shrink the set but not the list.
  for (int k = 0; k < ids.size(); ++k) {
    listed.insert(ids.at(k));
  }
  EXPECT_EQ(ids.size(), 761);
  EXPECT_EQ(listed, catalogueIds);
}

// Every catalogue option gets a live item of its own type (bit options as int bit controls).
TEST_F(SolverAttribsTest, EveryCatalogueOptionHasAnItem) {
  const dvn::SolverAttribs attribs(data, nullptr);
  const auto walk = [&](const auto& rows, std::uint8_t tag) {
    for (const auto& row : rows) {
      const ezo::attr::BaseItem handle = attribs.item(*row.ref());
      EXPECT_TRUE(handle) << *row.name();
      EXPECT_EQ(handle.tag(), tag) << *row.name();
    }
  };
  walk(dvn::intOptionInfos, ezo::kIntType);
  walk(dvn::doubleOptionInfos, ezo::kDoubleType);
  walk(dvn::stringOptionInfos, ezo::kStringType);
  // Bool options carry the int tag because they are bit controls on an int control.
  walk(dvn::boolOptionInfos, ezo::kIntType);
}

// Every catalogue option is written through its name in capitals and read back through its id,
// each with a value of its own. Optimiser controls must land in the stand-in on control N of the
// id (problem controls recorded as set), link options in the problem state's items.
TEST_F(SolverAttribsTest, EveryCatalogueOptionIsWrittenByNameAndReadById) {
  const dvn::SolverAttribs attribs(data, nullptr);
  const XPRSprob prob = data->xprob->handle();
  // Control numbers below 1000 are link options; for example, 1050100 gives 105.
  const auto isLinkOption = [](int ref) { return dvn::optionIdNumber(ref) < 1000; };
  // Chooses where a number is recorded: 6600 to 6698 in the enumerator, 6200 to 6598 in the pool,
  // and otherwise the problem, which must also mark it as set.
  const auto storedInt = [&](int number) {
    if (number >= 6600 && number <= 6698) {
      return xprs_test::enumIntControl(data->solEnum->handle(), number);
    }
    if (number >= 6200 && number <= 6598) {
      return xprs_test::poolIntControl(data->solPool->handle(), number);
    }
    EXPECT_TRUE(data->xprob->isControlSet(number)) << number;
    return xprs_test::intControl(prob, number);
  };

  // Values differ from row to row as far as the controls' ranges, which the library keeps to,
  // leave room.
  int value = 100;
  for (const auto& row : dvn::intOptionInfos) {
    const std::string name = *row.name();
    const int ref = *row.ref();
    SCOPED_TRACE(name);
    ++value;
    // clampValue fits the value into the control's range, while link options are written
    // unchanged. The later check expects the link int options to receive 101, 102 and so on, which
    // holds only if they are the first rows, in kIntOptions order.
    const int written = isLinkOption(ref) ? value : *row.clampValue(value);
    // Written through the capitalised name and read back by id, so both lookup paths must reach
    // the same item.
    ezo::attr::Item<int>(attribs.item(upperCase(name))).set(written, 0);
    EXPECT_EQ(ezo::attr::Item<int>(attribs.item(ref)).get(0), written);
    if (!isLinkOption(ref)) {
      EXPECT_EQ(storedInt(dvn::optionIdNumber(ref)), written);
    }
  }
  const dvn::LinkAttribs& link = *data->linkAttribs;
  for (std::size_t k = 0; k < dvn::LinkAttribs::kIntOptionCount; ++k) {
    const auto& option = link.*dvn::LinkAttribs::kIntOptions[k];
    EXPECT_EQ(ezo::attr::valueOrDefault(*option, 0), 101 + static_cast<int>(k));
  }

  // Starts at 0.5 and steps by 1.0, giving 1.5, 2.5 and so on, which are exact in double, so
  // EXPECT_EQ can compare them.
  double dblValue = 0.5;
  for (const auto& row : dvn::doubleOptionInfos) {
    const std::string name = *row.name();
    const int ref = *row.ref();
    SCOPED_TRACE(name);
    dblValue += 1.0;
    const double written = *row.clampValue(dblValue);
    ezo::attr::Item<double>(attribs.item(upperCase(name))).set(written, 0);
    EXPECT_EQ(ezo::attr::Item<double>(attribs.item(ref)).get(0), written);
    EXPECT_EQ(xprs_test::dblControl(prob, dvn::optionIdNumber(ref)), written);
    EXPECT_TRUE(data->xprob->isControlSet(dvn::optionIdNumber(ref)));
  }

  for (const auto& row : dvn::stringOptionInfos) {
    const std::string name = *row.name();
    const int ref = *row.ref();
    SCOPED_TRACE(name);
    // Embedding the name gives each option its own text, for example out/basisout.
    const std::string text = "out/" + name;
    ezo::attr::Item<std::string>(attribs.item(upperCase(name))).set(text, 0);
    EXPECT_EQ(ezo::attr::Item<std::string>(attribs.item(ref)).get(0), text);
    if (!isLinkOption(ref)) {
      EXPECT_EQ(xprs_test::strControl(prob, dvn::optionIdNumber(ref)), text);
      EXPECT_TRUE(data->xprob->isControlSet(dvn::optionIdNumber(ref)));
    }
  }
  EXPECT_EQ(data->linkAttribs->basisout->get(0), "out/basisout");
  EXPECT_EQ(data->linkAttribs->mpsoutputfile->get(0), "out/mpsoutputfile");

  // A bit option changes its own bit of the parent control and no other.
  for (const auto& row : dvn::boolOptionInfos) {
    const std::string name = *row.name();
    const int ref = *row.ref();
    const int number = dvn::optionIdNumber(ref);
    // The bit slot is B, so the mask is bit B - 1; for 81420406 that is 1 << 5 = 0x20.
    const auto mask = std::uint32_t{1} << (dvn::optionIdBitSlot(ref) - 1);
    SCOPED_TRACE(name);
    // Setting and then clearing checks both directions against the value read just before each
    // write.
    for (const int bit : {1, 0}) {
      const auto before = static_cast<std::uint32_t>(xprs_test::intControl(prob, number));
      ezo::attr::Item<int>(attribs.item(upperCase(name))).set(bit, 0);
      EXPECT_EQ(ezo::attr::Item<int>(attribs.item(ref)).get(0), bit);
      const auto after = static_cast<std::uint32_t>(xprs_test::intControl(prob, number));
      EXPECT_EQ(after, bit != 0 ? (before | mask) : (before & ~mask));
    }
  }
}

TEST_F(SolverAttribsTest, ItemsAnswerEmptyOnceTheProblemStateIsGone) {
  const dvn::SolverAttribs attribs(data, nullptr);
  // Made while Data is alive, to check how a handle held across the reset behaves afterwards.
  ezo::attr::Item<int> maxNode(attribs.item(80180100));
  // Releases the fixture's reference; the checks that follow expect the problem state to be gone.
  data.reset();
  // The list covers every kind of target: a problem control, a link int option, a link string
  // option, the pool, the enumerator, a bit option and a tag-only id.
  for (const int id : {80180100, 1050100, 1120300, 62030100, 66010100, 80930401, 1010200}) {
    EXPECT_FALSE(attribs.item(id)) << id;
    EXPECT_EQ(attribs.item(id).tag(), ezo::kNoType) << id;
  }
  EXPECT_FALSE(attribs.item("maxnode"));
  // Name and id lookups need no problem state and keep working.
  EXPECT_EQ(attribs.id("maxnode"), 80180100);
  EXPECT_EQ(attribs.name(80180100), "maxNode");
  EXPECT_EQ(attribs.size(), 761);
  // The held handle reports no values, and get returns 0 instead of throwing.
  EXPECT_EQ(maxNode.valueCount(), 0);
  EXPECT_EQ(maxNode.get(0), 0);
}

TEST(SolverAttribsNamesTest, NamesNeedNoProblemState) {
  // An empty weak_ptr behaves the same way: catalogue lookups work and items are empty.
  const dvn::SolverAttribs attribs(std::weak_ptr<dvn::Data>(), nullptr);
  EXPECT_EQ(attribs.id("TimeLimit"), 71580200);
  EXPECT_TRUE(attribs.has(71580200));
  EXPECT_EQ(attribs.ids().size(), 761);
  EXPECT_FALSE(attribs.item(71580200));
  EXPECT_FALSE(attribs.item("timelimit"));
}

// Concurrent readers all see the complete maps.
TEST(SolverAttribsNamesThreadsTest, ConcurrentLookups) {
  const dvn::SolverAttribs attribs(std::weak_ptr<dvn::Data>(), nullptr);
  // int rather than bool, so that each thread writes its own element with no shared storage.
  std::vector<int> found(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < found.size(); ++t) {
    threads.emplace_back([&attribs, &found, t] {
      const bool ok = attribs.id("MAXNODE") == 80180100 && attribs.name(71580200) == "timeLimit" &&
                      attribs.has(std::string_view("presolve")) && attribs.ids().size() == 761;
      found[t] = ok ? 1 : 0;
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(found, std::vector<int>(8, 1));
}

// Runs in a process of its own (the threadsafe style re-executes the test binary), so that the
// threads are the first users of both maps and race to build them.
TEST(SolverAttribsNamesThreadsDeathTest, ConcurrentFirstUseBuildsCompleteMaps) {
  // The style is set inside this test, so only this death test uses it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const dvn::SolverAttribs attribs(std::weak_ptr<dvn::Data>(), nullptr);
        std::atomic<int> complete{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
          threads.emplace_back([&attribs, &complete, t] {
            // Half the threads reach the name map first, half the id map.
            const bool ok =
                t % 2 == 0
                    ? attribs.name(71580200) == "timeLimit" && attribs.id("MAXNODE") == 80180100
                    : attribs.id("MAXNODE") == 80180100 && attribs.name(71580200) == "timeLimit";
            // A thread is counted only if it also sees the full id list and the bit option
            // 124120403, on top of both map lookups.
            if (ok && attribs.ids().size() == 761 && attribs.has(124120403)) {
              ++complete;
            }
          });
        }
        for (auto& thread : threads) {
          // Every thread is joined before exit so the count is final; the exit code carries the
          // result, and the parent expects 0.
          thread.join();
        }
        std::exit(complete == 8 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
