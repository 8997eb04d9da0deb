/*
 * Checks the dvn option catalogue: four info arrays for int, double, string and bit options, with
 * their counts, names, ids, bounds and defaults. allRows flattens the arrays into Row records
 * tagged with the type digit their array stands for, so most tests walk all rows in one loop and
 * SCOPED_TRACE names a failing row by element, type and name. Ids are split with optionIdNumber,
 * optionIdType and optionIdBitSlot and rebuilt with makeOptionId to check the catalogue's layout:
 * link options first, stretches of one family, bit options matching their parent int's default
 * mask. Spot-check tables then pin exact values of chosen rows.
 */
#include "dvn/options/option_infos.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ezo/attr/exception.h"

namespace {

using ezo::attr::AbstractBaseInfo;
using ezo::attr::lib::Info;
using ezo::attr::lib::RangeInfo;

constexpr double kInf = std::numeric_limits<double>::infinity();

// An info without a name gives an empty string, which the length and uniqueness checks then
// report.
std::string nameOf(const AbstractBaseInfo& info) {
  const ezo::View<const std::string> name = info.name();
  return name ? *name : std::string();
}

// The cast through unsigned char keeps std::tolower defined for bytes >= 0x80.
std::string lowerCase(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// One row of any of the four arrays, with the type digit its array stands for.
struct Row {
  // Points into one of the dvn arrays; element is the index within that array, not within allRows.
  const AbstractBaseInfo* info;
  int arrayType;
  std::size_t element;
};

// arrayType is the digit the ids of this array must carry, checked against optionIdType in
// IdsFollowTheRuleAndTheirTypeDigitMatchesTheArray.
template <typename Array>
void appendRows(const Array& array, int arrayType, std::vector<Row>& rows) {
  for (std::size_t i = 0; i < array.size(); ++i) {
    rows.push_back({&array[i], arrayType, i});
  }
}

// Order is int, double, string, bit, each in array order: 352 + 180 + 6 + 223 = 761 rows.
std::vector<Row> allRows() {
  std::vector<Row> rows;
  appendRows(dvn::intOptionInfos, dvn::kIntOptionType, rows);
  appendRows(dvn::doubleOptionInfos, dvn::kDoubleOptionType, rows);
  appendRows(dvn::stringOptionInfos, dvn::kStringOptionType, rows);
  appendRows(dvn::boolOptionInfos, dvn::kBitOptionType, rows);
  return rows;
}

// Example: int row 5 reads "element 5 of type T (solnpoolcullrounds)", with T the int array's type
// digit.
std::string where(const Row& row) {
  return "element " + std::to_string(row.element) + " of type " + std::to_string(row.arrayType) +
         " (" + nameOf(*row.info) + ")";
}

// Read while the test executable's own static objects are built: every initialiser without a
// priority, the link's load hook included, must find the catalogue complete.
struct SeenAtStaticInit {
  // The names are copied here and compared in the first test; a name read before the catalogue is
  // filled would not match there.
  SeenAtStaticInit()
      : firstInt(nameOf(dvn::intOptionInfos.front())),
        lastBool(nameOf(dvn::boolOptionInfos.back())) {}
  std::string firstInt;
  std::string lastBool;
};
// A namespace-scope object with a constructor, so it is built during dynamic initialisation,
// before any test runs.
const SeenAtStaticInit seenAtStaticInit;

// The sizes are checked at compile time; the count constants are checked only as one sum, 761, not
// one by one against the arrays.
static_assert(dvn::intOptionInfos.size() == 352);
static_assert(dvn::doubleOptionInfos.size() == 180);
static_assert(dvn::stringOptionInfos.size() == 6);
static_assert(dvn::boolOptionInfos.size() == 223);
static_assert(dvn::kIntOptionCount + dvn::kDoubleOptionCount + dvn::kStringOptionCount +
                  dvn::kBoolOptionCount ==
              761);

TEST(OptionCatalogue, IsCompleteBeforeOtherStaticInitialisersAndInitIsIdempotent) {
  EXPECT_EQ(seenAtStaticInit.firstInt, "advbasis");
  EXPECT_EQ(seenAtStaticInit.lastBool, "xslp_gridHeurSelect_simAnneal");

  // The address of the first name is kept, so repeat calls to initOptionInfos must neither rebuild
  // nor move the stored strings.
  const std::string* nameBefore = dvn::intOptionInfos[0].name().get();
  dvn::initOptionInfos();
  dvn::initOptionInfos();
  EXPECT_EQ(dvn::intOptionInfos[0].name().get(), nameBefore);
  EXPECT_EQ(nameOf(dvn::intOptionInfos[0]), "advbasis");
  EXPECT_EQ(nameOf(dvn::boolOptionInfos[222]), "xslp_gridHeurSelect_simAnneal");
}

TEST(OptionCatalogue, EveryRowIsASettableSingleValueOptionWithIdAndNoDoc) {
  for (const Row& row : allRows()) {
    SCOPED_TRACE(where(row));
    const AbstractBaseInfo& info = *row.info;
    const std::string name = nameOf(info);
    // Names run from 4 to 42 characters.
    EXPECT_GE(name.size(), 4u);
    EXPECT_LE(name.size(), 42u);
    for (char c : name) {
      // Under the default C locale std::isalnum accepts ASCII letters and digits only, so any byte
      // >= 0x80 fails.
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << name;
    }
    // Each row must carry an id, return true from sSet(), return 1 from nMax() and have no doc.
    EXPECT_TRUE(info.ref().has_value());
    EXPECT_TRUE(info.sSet());
    EXPECT_EQ(info.nMax(), 1);
    EXPECT_FALSE(info.doc());
  }
}

TEST(OptionCatalogue, NamesAreUniqueWithoutRegardToCaseAndIdsAreUnique) {
  std::map<std::string, std::string> byLowerName;
  std::map<int, std::string> byId;
  for (const Row& row : allRows()) {
    const std::string name = nameOf(*row.info);
    // Keys are lower-cased: backTrack and backtrackTie still differ, but two names differing only
    // in case would clash here.
    const auto [nameIt, newName] = byLowerName.emplace(lowerCase(name), name);
    EXPECT_TRUE(newName) << name << " clashes with " << nameIt->second;
    // A row without an id counts as id 0, so two such rows clash as well.
    const auto [idIt, newId] = byId.emplace(row.info->ref().value_or(0), name);
    EXPECT_TRUE(newId) << name << " has the id of " << idIt->second;
  }
}

TEST(OptionCatalogue, IdsFollowTheRuleAndTheirTypeDigitMatchesTheArray) {
  for (const Row& row : allRows()) {
    SCOPED_TRACE(where(row));
    const int ref = row.info->ref().value_or(-1);
    // Example: 80930401 splits into number 8093, type 4 and bit slot 1, and makeOptionId must
    // rebuild exactly that id.
    const int number = dvn::optionIdNumber(ref);
    const int bitSlot = dvn::optionIdBitSlot(ref);
    EXPECT_EQ(dvn::optionIdType(ref), row.arrayType);
    EXPECT_EQ(dvn::makeOptionId(number, row.arrayType, bitSlot), ref);
    // Numbers start at 101, advbasis's number.
    EXPECT_GE(number, 101);
    if (row.arrayType == dvn::kBitOptionType) {
      // Bit slots run from 1 to 21, one above the bit index 0 to 20 that
      // EveryBitOptionFollowsItsParentMask shifts by.
      EXPECT_GE(bitSlot, 1);
      EXPECT_LE(bitSlot, 21);
    } else {
      EXPECT_EQ(bitSlot, 0);
    }
  }
}

// Option numbers below 1000 are the link's own options; they must stay where the link options
// take them by position, and nothing else may use such a number.
TEST(OptionCatalogue, LinkOptionsOccupyTheLeadingPositionsOnly) {
  for (const Row& row : allRows()) {
    SCOPED_TRACE(where(row));
    // Example: advbasis has number 101, below 1000, so it must lie within the first
    // kLinkIntOptionCount int rows; basisout, number 112, must lie within the string link count.
    const bool linkNumber = dvn::optionIdNumber(row.info->ref().value_or(0)) < 1000;
    bool linkPosition = false;
    if (row.arrayType == dvn::kIntOptionType) {
      // Double and bit rows never sit in a link position, so any number below 1000 there fails.
      linkPosition = row.element < dvn::kLinkIntOptionCount;
    } else if (row.arrayType == dvn::kStringOptionType) {
      linkPosition = row.element < dvn::kLinkStringOptionCount;
    }
    EXPECT_EQ(linkNumber, linkPosition);
  }
}

// Each array is made of stretches of one option family, and the stretches of the double array do
// not follow the order of the families in the integer array. A row placed in the wrong stretch
// shows up as an option number outside its family's range.
TEST(OptionCatalogue, EveryStretchOfAnArrayHoldsOneOptionFamily) {
  struct Stretch {
    int arrayType;
    std::size_t first;
    std::size_t last;
    int lowestNumber;
    int highestNumber;
  };
  // Each family range is inclusive; the optimiser range serves two stretches of the int array and
  // two of the double array, split by the nonlinear stretch.
  constexpr int kOptimiserLow = 7001, kOptimiserHigh = 8510;
  constexpr int kNonlinearLow = 12103, kNonlinearHigh = 12474;
  constexpr int kKnitroLow = 101002, kKnitroHigh = 103001;
  // first and last are inclusive element indices: int rows 0 to 10 are eleven options with numbers
  // 101 to 111, advbasis to xslp_multistartpreset.
  const Stretch stretches[] = {
      {dvn::kIntOptionType, 0, 10, 101, 111},
      {dvn::kIntOptionType, 11, 13, 6203, 6602},
      {dvn::kIntOptionType, 14, 179, kOptimiserLow, kOptimiserHigh},
      {dvn::kIntOptionType, 180, 256, kNonlinearLow, kNonlinearHigh},
      {dvn::kIntOptionType, 257, 309, kOptimiserLow, kOptimiserHigh},
      {dvn::kIntOptionType, 310, 351, kKnitroLow, kKnitroHigh},
      {dvn::kDoubleOptionType, 0, 59, kOptimiserLow, kOptimiserHigh},
      {dvn::kDoubleOptionType, 60, 153, kNonlinearLow, kNonlinearHigh},
      {dvn::kDoubleOptionType, 154, 166, kOptimiserLow, kOptimiserHigh},
      {dvn::kDoubleOptionType, 167, 179, kKnitroLow, kKnitroHigh},
      {dvn::kStringOptionType, 0, 1, 112, 113},
      {dvn::kStringOptionType, 2, 2, kNonlinearLow, kNonlinearHigh},
      {dvn::kStringOptionType, 3, 5, 6017, 6019},
      {dvn::kBitOptionType, 0, 108, kOptimiserLow, kOptimiserHigh},
      {dvn::kBitOptionType, 109, 222, kNonlinearLow, kNonlinearHigh},
  };
  std::map<int, std::size_t> covered;  // array type -> rows covered by the stretches so far
  for (const Stretch& stretch : stretches) {
    // Each stretch must start right after the previous one of its array: int rows 0 to 10 move
    // covered to 11, so the next int stretch must begin at 11.
    EXPECT_EQ(stretch.first, covered[stretch.arrayType]) << "stretches must not leave gaps";
    covered[stretch.arrayType] = stretch.last + 1;
  }
  for (const Row& row : allRows()) {
    SCOPED_TRACE(where(row));
    const Stretch* home = nullptr;
    // With the stretches listed, at most one matches a given row.
    for (const Stretch& stretch : stretches) {
      if (stretch.arrayType == row.arrayType && stretch.first <= row.element &&
          row.element <= stretch.last) {
        home = &stretch;
      }
    }
    // A row past the last stretch of its array has no home; ASSERT ends the test at the first such
    // row.
    ASSERT_NE(home, nullptr);
    const int number = dvn::optionIdNumber(row.info->ref().value_or(0));
    EXPECT_GE(number, home->lowestNumber);
    EXPECT_LE(number, home->highestNumber);
  }
  // Together with the gap check, these prove the stretches cover each array exactly, with nothing
  // left at the end.
  EXPECT_EQ(covered[dvn::kIntOptionType], dvn::intOptionInfos.size());
  EXPECT_EQ(covered[dvn::kDoubleOptionType], dvn::doubleOptionInfos.size());
  EXPECT_EQ(covered[dvn::kStringOptionType], dvn::stringOptionInfos.size());
  EXPECT_EQ(covered[dvn::kBitOptionType], dvn::boolOptionInfos.size());
}

TEST(OptionCatalogue, EveryBitOptionFollowsItsParentMask) {
  std::map<int, const RangeInfo<int>*> intById;
  for (const RangeInfo<int>& info : dvn::intOptionInfos) {
    // Int rows are keyed by full id, so a bit's parent is found by rebuilding an int id from the
    // bit's number.
    intById.emplace(*info.ref(), &info);
  }
  std::vector<int> parentsSeen;
  for (std::size_t i = 0; i < dvn::boolOptionInfos.size(); ++i) {
    const Info<bool>& bit = dvn::boolOptionInfos[i];
    SCOPED_TRACE("bit option " + std::to_string(i) + " " + nameOf(bit));
    const int ref = *bit.ref();
    // Example: refineOps_lpOptimal has id 80930401 and number 8093; with the int type this gives
    // 80930100, refineOps' id.
    const int parentId = dvn::makeOptionId(dvn::optionIdNumber(ref), dvn::kIntOptionType);
    const auto parent = intById.find(parentId);
    ASSERT_NE(parent, intById.end());
    const std::string parentName = nameOf(*parent->second);
    // rfind from position 0 tests for a prefix: the bit's name must start with the parent's name
    // and an underscore.
    EXPECT_EQ(nameOf(bit).rfind(parentName + "_", 0), 0u);

    // The unsigned cast makes the shift act on the two's-complement bits, negative defaults
    // included.
    const unsigned parentDefault = static_cast<unsigned>(parent->second->getDefault());
    const int bitNumber = dvn::optionIdBitSlot(ref) - 1;
    ASSERT_TRUE(bit.hasDefault());
    // Example: refineOps defaults to 19, binary 10011; refineOps_lpOptimal, slot 1 and bit 0, is
    // set, so true, and refineOps_mipNodeLp, slot 4 and bit 3, is clear, so false.
    EXPECT_EQ(bit.getDefault(), ((parentDefault >> bitNumber) & 1u) != 0);

    // The bit options of one parent stand together.
    if (parentsSeen.empty() || parentsSeen.back() != parentId) {
      for (int seen : parentsSeen) {
        EXPECT_NE(seen, parentId) << parentName << " has a second block";
      }
      parentsSeen.push_back(parentId);
    }
  }
  // 28 distinct parents own the 223 bit options.
  EXPECT_EQ(parentsSeen.size(), 28u);
}

template <typename T>
void expectDefaultWithinBounds(const RangeInfo<T>& info) {
  SCOPED_TRACE(nameOf(info));
  ASSERT_TRUE(info.hasDefault());
  const T def = info.getDefault();
  // Bounds compare with <=, so a default equal to a bound passes, such as crossoverIterLimit's
  // INT_MAX or an infinite double bound.
  EXPECT_LE(info.lo(), def);
  EXPECT_LE(def, info.up());
  // An in-bounds default must come back from clampValue unchanged.
  EXPECT_EQ(info.clampValue(def), def);
}

TEST(OptionCatalogue, IntegerAndDoubleRowsHoldADefaultWithinTheirBounds) {
  for (const RangeInfo<int>& info : dvn::intOptionInfos) {
    expectDefaultWithinBounds(info);
  }
  for (const RangeInfo<double>& info : dvn::doubleOptionInfos) {
    expectDefaultWithinBounds(info);
  }
}

TEST(OptionCatalogue, IdDecodingTakesApartTheWidestIds) {
  struct Case {
    int ref;
    int number;
    int type;
    int bitSlot;
  };
  // The cases fit the layout number × 10000 + type × 100 + bit slot: 1030010100 = 103001 × 10000 +
  // 1 × 100 + 0, still below INT_MAX 2147483647.
  const Case cases[] = {
      {1010100, 101, 1, 0},        // advbasis
      {124740300, 12474, 3, 0},    // xslp_iterFallbackOps
      {80930401, 8093, 4, 1},      // bit 0 of refineOps
      {81420421, 8142, 4, 21},     // bit 20 of cutSelect
      {1030010100, 103001, 1, 0},  // a ten-digit id
      {1010300200, 101030, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    EXPECT_EQ(dvn::optionIdNumber(c.ref), c.number);
    EXPECT_EQ(dvn::optionIdType(c.ref), c.type);
    EXPECT_EQ(dvn::optionIdBitSlot(c.ref), c.bitSlot);
    EXPECT_EQ(dvn::makeOptionId(c.number, c.type, c.bitSlot), c.ref);
  }
}

// Rows that are easy to get wrong: link options, negative and absent bounds, defaults on the
// largest int, ten-digit ids, names whose case differs from their neighbours'.
struct IntCase {
  std::size_t element;
  const char* name;
  int ref;
  int def;
  int lo;
  int up;
};

// element indexes intOptionInfos directly, so a row moved within the array fails here even when
// its name is kept.
const IntCase kIntCases[] = {
    {0, "advbasis", 1010100, 1, 0, 2},
    {1, "loadmipsol", 1020100, 0, 0, 1},
    {2, "rerun", 1030100, 0, 0, 1},
    {3, "savefile", 1040100, 0, 0, 1},
    {4, "solnpoolcapacity", 1050100, 1, 1, INT_MAX},
    {5, "solnpoolcullrounds", 1060100, 999999999, INT_MIN, INT_MAX},
    {6, "solnpoolpop", 1070100, 1, 1, 2},
    {7, "solnpoolverbosity", 1080100, 0, -1, 2},
    {8, "tuner", 1090100, 0, 0, 1},
    {9, "writeprtsol", 1100100, 0, 0, 1},
    {10, "xslp_multistartpreset", 1110100, 0, 0, 4},
    {11, "solnpoolCullDiversity", 66020100, -1, -1, INT_MAX},
    {12, "solnpoolCullObj", 66010100, -1, -1, INT_MAX},
    {13, "solnpoolDupPolicy", 62030100, 0, 0, 3},
    {14, "algAfterCrossover", 82080100, 1, 1, 4},
    {19, "barIterative", 84920100, -2, -2, INT_MAX},
    {28, "crossoverIterLimit", 81040100, INT_MAX, 0, INT_MAX},
    {42, "qcCuts", 81260100, -1, -1, INT_MAX},
    {48, "treeQCCuts", 83310100, -1, -1, INT_MAX},
    {71, "refineOps", 80930100, 19, INT_MIN, INT_MAX},
    {79, "heurSearchCopyControls", 84800100, 1, 0, 2},
    {80, "backgroundMaxThreads", 84610100, -1, -1, INT_MAX},
    {88, "cpuPlatform", 83120100, -2, -2, 3},
    {94, "l1Cache", 81750100, -1, -1, INT_MAX},
    {105, "heurDiveSpeedUp", 81970100, -1, -2, 4},
    {119, "bigMMethod", 80680100, 1, 0, 1},
    {138, "backTrack", 80270100, 3, -1, 12},
    {139, "backtrackTie", 82660100, -1, -1, 12},
    {153, "maxNode", 80180100, INT_MAX, 0, INT_MAX},
    {161, "mipLog", 80280100, -100, INT_MIN, INT_MAX},
    {173, "sbSelect", 81640100, -2, -2, INT_MAX},
    {179, "varSelection", 80250100, -1, -1, 8},
    {180, "xslp_augmentation", 123020100, 12, INT_MIN, INT_MAX},
    {185, "xslp_barCrossOverStart", 124080100, 0, 0, INT_MAX},
    {189, "xslp_barStartOps", 124110100, -1, INT_MIN, INT_MAX},
    {212, "xslp_multistart_poolsize", 123970100, 2, 0, INT_MAX},
    {227, "xslp_delayUpdateRows", 123290100, 2, 0, INT_MAX},
    {239, "xslp_convergenceOps", 123770100, 39935, INT_MIN, INT_MAX},
    {242, "xslp_iterLimit", 123150100, 1000, -1, INT_MAX},
    {256, "xslp_sameDamp", 123190100, 3, 0, INT_MAX},
    {257, "barHGGPU", 85060100, 0, 0, 1},
    {276, "preConfiguration", 84700100, -1, -1, 0},
    {291, "presolveOps", 80770100, 511, INT_MIN, INT_MAX},
    {292, "presolvePasses", 81830100, 1, 0, INT_MAX},
    {293, "preSort", 81070100, 0, 0, INT_MAX},
    {301, "objScaleFactor", 83870100, 0, 0, INT_MAX},
    {302, "scaling", 80100100, 163, INT_MIN, INT_MAX},
    {308, "tunerThreads", 83630100, 1, -1, INT_MAX},
    {309, "tunerVerbose", 83700100, 1, 0, 1},
    {310, "knitro_algorithm", 1010030100, 0, INT_MIN, INT_MAX},
    {316, "knitro_bar_maxrefactor", 1010430100, -1, INT_MIN, INT_MAX},
    {336, "knitro_mip_maxnodes", 1020210100, 100000, INT_MIN, INT_MAX},
    {347, "knitro_outlev", 1010150100, 2, INT_MIN, INT_MAX},
    {348, "knitro_par_numthreads", 1030010100, 1, INT_MIN, INT_MAX},
    {351, "knitro_soc", 1010190100, 1, INT_MIN, INT_MAX},
};

TEST(OptionCatalogue, IntegerSpotChecks) {
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.name);
    // at() throws std::out_of_range for an element past the array, which gtest reports as a
    // failure of the test.
    const RangeInfo<int>& info = dvn::intOptionInfos.at(c.element);
    EXPECT_EQ(nameOf(info), c.name);
    // ref() is an optional compared with a plain int, so a missing id compares unequal and fails.
    EXPECT_EQ(info.ref(), c.ref);
    EXPECT_EQ(info.getDefault(), c.def);
    EXPECT_EQ(info.lo(), c.lo);
    EXPECT_EQ(info.up(), c.up);
  }
}

struct DoubleCase {
  std::size_t element;
  const char* name;
  int ref;
  double def;
  double lo;
  double up;
};

const DoubleCase kDoubleCases[] = {
    {0, "barDualStop", 70340200, 0, 0, kInf},
    {8, "barStartWeight", 70760200, 0.85, -kInf, kInf},
    {9, "barStepStop", 70360200, 1e-16, 0, kInf},
    {10, "choleskyTol", 70320200, 1e-15, 0, kInf},
    {13, "maxCutTime", 81490200, 0, 0, kInf},
    {15, "globalBoundingBox", 71540200, 1e6, -kInf, kInf},
    {19, "timeLimit", 71580200, 1e20, 0, kInf},
    {28, "preRootEffort", 71730200, -1, -2, kInf},
    {29, "preRootWorklimit", 71720200, -1, -1, kInf},
    {30, "bigM", 70180200, 1024, 0, kInf},
    {46, "maxStallTime", 84430200, 0, 0, kInf},
    {49, "mipAddCutoff", 70120200, -1e-5, -kInf, kInf},
    {53, "mipRestartGapThreshold", 71400200, 0.02, 0, 1},
    {54, "mipTol", 70090200, 5e-6, 0, kInf},
    {55, "mipToltarget", 70100200, 0, -kInf, kInf},
    {59, "sosRefTol", 70050200, 1e-6, 0, kInf},
    {60, "xslp_delta_x", 121520200, 1e-6, 0, kInf},
    {71, "xslp_delta_zero", 121840200, -1, -kInf, kInf},
    {80, "xslp_deltaCostFactor", 121390200, 1.3, 1, kInf},
    {82, "xslp_enforceCostShrink", 122030200, 1e-5, 0, 1},
    {83, "xslp_enforceMaxCost", 122020200, 1e11, 0, kInf},
    {88, "xslp_errorTol_p", 121410200, 0.0001, 0, kInf},
    {101, "xslp_cascadeTol_PA", 121420200, 0.01, 0, kInf},
    {109, "xslp_objThreshold", 122130200, 1e15, -kInf, kInf},
    {111, "xslp_primalIntegralRef", 121750200, 1e20, -kInf, kInf},
    {112, "xslp_zero", 121230200, 1e-15, 0, kInf},
    {113, "xslp_clampShrink", 121880200, 0.3, 0, 1},
    {151, "xslp_dampMin", 121380200, 1, 0, 1},
    {153, "xslp_meritLambda", 121970200, 0, 0, kInf},
    {154, "barHGExtrapolate", 71660200, 0.15, 0, kInf},
    {157, "indLinBigM", 70990200, 100000, 0, kInf},
    {158, "indPreLinBigM", 71020200, 100, 0, kInf},
    {164, "barObjScale", 70260200, -1, -1, kInf},
    {166, "tunerMaxTime", 83640200, 0, 0, kInf},
    {167, "knitro_bar_feasmodetol", 1010210200, 0.0001, -kInf, kInf},
    {171, "knitro_feastolabs", 1010230200, 0, -kInf, kInf},
    {175, "knitro_objrange", 1010260200, 1e20, -kInf, kInf},
    {179, "knitro_xtol", 1010300200, 1e-15, -kInf, kInf},
};

TEST(OptionCatalogue, DoubleSpotChecks) {
  for (const DoubleCase& c : kDoubleCases) {
    SCOPED_TRACE(c.name);
    const RangeInfo<double>& info = dvn::doubleOptionInfos.at(c.element);
    EXPECT_EQ(nameOf(info), c.name);
    EXPECT_EQ(info.ref(), c.ref);
    // Exact comparison: each default is the double nearest to its decimal literal.
    EXPECT_EQ(info.getDefault(), c.def);
    // Infinite bounds compare exactly with kInf, so a bound stored as a large finite number fails.
    EXPECT_EQ(info.lo(), c.lo);
    EXPECT_EQ(info.up(), c.up);
  }
}

// A string row without a default must make getDefault throw kDefaultNotSupported, which is what
// sets it apart from a row whose default is the empty string.
TEST(OptionCatalogue, StringRowsTellNoDefaultFromAnEmptyOne) {
  struct Case {
    const char* name;
    int ref;
    std::optional<std::string> def;
  };
  const Case cases[] = {
      {"basisout", 1120300, std::nullopt},          {"mpsoutputfile", 1130300, std::nullopt},
      {"xslp_iterFallbackOps", 124740300, ""},      {"tunerMethodFile", 60170300, ""},
      {"tunerOutputPath", 60180300, "tuneroutput"}, {"tunerSessionName", 60190300, ""},
  };
  // The cases follow the array one to one, so this also fixes its size at six.
  ASSERT_EQ(std::size(cases), dvn::stringOptionInfos.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const Info<std::string>& info = dvn::stringOptionInfos[i];
    EXPECT_EQ(nameOf(info), c.name);
    EXPECT_EQ(info.ref(), c.ref);
    ASSERT_EQ(info.hasDefault(), c.def.has_value());
    if (c.def) {
      EXPECT_EQ(info.getDefault(), *c.def);
    } else {
      try {
        info.getDefault();
        // Reached only when getDefault returns; an exception of any other type escapes and gtest
        // fails the test.
        ADD_FAILURE() << "getDefault returned a value";
      } catch (const ezo::attr::Exception& e) {
        EXPECT_EQ(e.message(), "Attribute default not supported");
        EXPECT_EQ(e.code(), ezo::attr::kDefaultNotSupported);
      }
    }
  }
}

TEST(OptionCatalogue, BitSpotChecks) {
  struct Case {
    std::size_t element;
    const char* name;
    int ref;
    bool def;
  };
  // The cases include the ends of the slot range, 1 (refineOps_lpOptimal) and 21
  // (cutSelect_farkas), and the first and last bit rows, 0 and 222.
  const Case cases[] = {
      {0, "refineOps_lpOptimal", 80930401, true},
      {2, "refineOps_mipNodeLp", 80930404, false},
      {33, "cutSelect_farkas", 81420421, true},
      {60, "barPresolveOps_full", 82860403, false},
      {61, "presolveOps_singletonColRemoval", 80770401, true},
      {73, "presolveOps_linDependRowRemoval", 80770415, false},
      {79, "presolveOps_noMod2Reductions", 80770419, false},
      {93, "scaling_simplexObjScaling", 80100408, true},
      {105, "barHGOps_startLInf", 84830404, true},
      {120, "xslp_augmentation_slpSkipIVLPHeuristics", 123020413, false},
      {127, "xslp_barStartOps_allowInteriorSol", 124110403, true},
      {134, "xslp_analyze_saveLinearizations", 123320407, false},
      {135, "xslp_mipAlgorithm_finalFixSLP", 123360409, false},
      {163, "xslp_presolveOps_noLinear", 123930413, false},
      {178, "xslp_convergenceOps_extendedScaling", 123770411, false},
      {190, "xslp_convergenceOps_requireOTolR", 123770415, false},
      {191, "xslp_algorithm_cascadeBounds", 123010415, false},
      {193, "xslp_algorithm_clampExtendedAll", 123010417, false},
      {220, "xslp_gridHeurSelect_all", 124120401, false},
      {222, "xslp_gridHeurSelect_simAnneal", 124120403, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Info<bool>& info = dvn::boolOptionInfos.at(c.element);
    EXPECT_EQ(nameOf(info), c.name);
    EXPECT_EQ(info.ref(), c.ref);
    EXPECT_EQ(info.getDefault(), c.def);
  }
}

// The link options read their rows through the generic metadata interface and clamp host values
// with them; an absent bound must not clamp.
TEST(OptionCatalogue, LinkOptionRowsClampThroughTheMetadataInterface) {
  struct Case {
    std::size_t element;
    int value;
    int clamped;
  };
  // Example: advbasis bounds 0 to 2 take 3 to 2; solnpoolcapacity has lower bound 1 and upper
  // INT_MAX, so 0 rises to 1 and INT_MAX stays.
  const Case cases[] = {
      {0, 3, 2},              // advbasis
      {4, 0, 1},              // solnpoolcapacity
      {4, INT_MAX, INT_MAX},  // solnpoolcapacity, no upper bound
      {5, INT_MIN, INT_MIN},  // solnpoolcullrounds, no bounds
      {7, -5, -1},            // solnpoolverbosity
      {10, 9, 4},             // xslp_multistartpreset
  };
  for (const Case& c : cases) {
    // The row is bound to a reference of the interface type, so clampValue is called through
    // AbstractInfo<int>.
    const ezo::attr::AbstractInfo<int>& info = dvn::intOptionInfos[c.element];
    SCOPED_TRACE(nameOf(info));
    EXPECT_EQ(info.clampValue(c.value), c.clamped);
  }
}

}  // namespace
