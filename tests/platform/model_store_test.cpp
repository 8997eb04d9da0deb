// The stored model, the attributes that follow it, controls and the problem name.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stand_in_fixture.h"

namespace {

using ModelStoreTest = StandInTest;

TEST_F(ModelStoreTest, RowsKeepTheOrderOfTheirColumnsAndSumRepeatedEntries) {
  addColumns(3);
  // Two rows with one start each: the last row runs to ncoefs.
  xprs_int64_t start[] = {0, 3};
  int cols[] = {2, 0, 2, 1};
  double coefs[] = {1.5, -1.0, 2.5, 4.0};
  double rhs[] = {3.0, 1.0};
  double rng[] = {0.0, 5.0};
  // Row 0 names column 2 twice, with 1.5 and 2.5, so it should read back as one entry of 4.0 where
  // column 2 first appears, ahead of column 0. Row 1 is the single entry 4.0 on column 1.
  ASSERT_EQ(XPRSaddrows64(prob, 2, 4, "GR", rhs, rng, start, cols, coefs), 0);
  auto model = xprs_test::model(prob);
  ASSERT_EQ(model.rows.size(), 2u);
  EXPECT_EQ(model.rows[0].type, 'G');
  EXPECT_EQ(model.rows[0].cols, (std::vector<int>{2, 0}));
  EXPECT_EQ(model.rows[0].coefs, (std::vector<double>{4.0, -1.0}));
  // With x = (1, 10, 100), row 0 gives 4.0 * 100 - 1.0 * 1 = 399. Keeping only 1.5 or only 2.5
  // would give 149 or 249.
  EXPECT_DOUBLE_EQ(xprs_test::rowActivity(prob, 0, {1.0, 10.0, 100.0}), 400.0 - 1.0);
  EXPECT_EQ(model.rows[1].type, 'R');
  EXPECT_EQ(model.rows[1].range, 5.0);
  EXPECT_EQ(model.rows[1].cols, (std::vector<int>{1}));
  char types[2] = {};
  // Reads rows 0 through 1 inclusive into a two-character buffer with no NUL, so the string is
  // built with an explicit length.
  ASSERT_EQ(XPRSgetrowtype(prob, types, 0, 1), 0);
  EXPECT_EQ(std::string(types, 2), "GR");
}

TEST_F(ModelStoreTest, ColumnsWithEntriesExtendExistingRows) {
  addColumns(1);
  addRow('E', 1.0, {0}, {1.0});
  xprs_int64_t start[] = {0};
  int rows[] = {0};
  double coefs[] = {3.0};
  double obj[] = {7.0};
  double lb[] = {2.0};
  // lb gives the new column a lower bound of 2. ub is null, so its upper bound should read back as
  // the default 1e20.
  ASSERT_EQ(XPRSaddcols64(prob, 1, 1, obj, start, rows, coefs, lb, nullptr), 0);
  auto model = xprs_test::model(prob);
  ASSERT_EQ(model.columns.size(), 2u);
  EXPECT_EQ(model.columns[1].lb, 2.0);
  EXPECT_EQ(model.columns[1].ub, 1e20);
  EXPECT_EQ(model.rows[0].cols, (std::vector<int>{0, 1}));
  // Objective coefficients follow column order: column 0 reads 0.0 and the new column reads the
  // 7.0 from obj.
  EXPECT_EQ(model.objectives[0].coefs, (std::vector<double>{0.0, 7.0}));
  // A new column that names a row twice gets the sum.
  xprs_int64_t twice[] = {0};
  int sameRow[] = {0, 0};
  double parts[] = {2.0, 0.5};
  // obj, lb and ub are all null, so column 2 takes the defaults. Its entries 2.0 and 0.5, both in
  // row 0, should become one entry of 2.5 at the end of the row.
  ASSERT_EQ(XPRSaddcols64(prob, 1, 2, nullptr, twice, sameRow, parts, nullptr, nullptr), 0);
  model = xprs_test::model(prob);
  EXPECT_EQ(model.rows[0].cols, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(model.rows[0].coefs, (std::vector<double>{1.0, 3.0, 2.5}));
}

// Rows that grow a column at a time outgrow their room again and again, and rows added between
// the columns sit among them: every row keeps its entries, in order, through the moves.
TEST_F(ModelStoreTest, RowsGrowingColumnByColumnKeepTheirEntries) {
  addColumns(1);
  // The expected column indices and coefficients for each row, in the order they are added. Every
  // row starts with column 0.
  std::vector<std::vector<int>> cols(3, std::vector<int>{0});
  std::vector<std::vector<double>> coefs(3, std::vector<double>{1.0});
  for (int r = 0; r < 3; ++r)
    addRow('L', 1.0, {0}, {1.0});
  for (int col = 1; col <= 300; ++col) {
    // Row 3 is added after 149 columns exist, but it names only column 0. Its expected list
    // therefore starts like the others and grows from column 152, the first to reach it.
    if (col == 150) {
      addRow('G', 0.0, {0}, {-1.0});
      cols.push_back({0});
      coefs.push_back({-1.0});
    }
    // Every column goes into row 0 and one other row, which it names twice.
    const int other = 1 + col % static_cast<int>(cols.size() - 1);
    xprs_int64_t start[] = {0};
    int rows[] = {0, other, other};
    double values[] = {0.5 * col, 1.0, 2.0};
    // The two entries for the same row, 1.0 and 2.0, are expected back as one coefficient of 3.0
    // at the end of that row's list.
    ASSERT_EQ(XPRSaddcols64(prob, 1, 3, nullptr, start, rows, values, nullptr, nullptr), 0);
    cols[0].push_back(col);
    coefs[0].push_back(0.5 * col);
    cols[static_cast<std::size_t>(other)].push_back(col);
    coefs[static_cast<std::size_t>(other)].push_back(3.0);
  }
  const auto model = xprs_test::model(prob);
  // After 300 columns, row 0 holds 301 entries and each of the other rows holds a share of the
  // rest.
  ASSERT_EQ(model.rows.size(), cols.size());
  for (std::size_t r = 0; r < cols.size(); ++r) {
    EXPECT_EQ(model.rows[r].cols, cols[r]) << "row " << r;
    EXPECT_EQ(model.rows[r].coefs, coefs[r]) << "row " << r;
  }
  // The row type survives the moves as well: the row added midway is still the 'G' row.
  EXPECT_EQ(model.rows[3].type, 'G');
}

// Bounds are kept as one value while every column has the same: columns added in batches that
// keep to it, leave it (given or by default) or differ from it only in the sign of zero each
// read back their own.
TEST_F(ModelStoreTest, BoundsOfColumnsAddedInBatchesReadBackAsGiven) {
  struct Batch {
    std::vector<double> lb, ub;  // empty: the defaults, 0 and infinity
  };
  // Case 0 is two default batches, then a column that breaks from them with upper bound 5. Case 1
  // has bounds 2 and 3 on three columns, then defaults. Case 2 has lower bound 0.0, then -0.0.
  // Case 3 has -1, then defaults, then -1 again.
  const std::vector<std::vector<Batch>> cases = {
      {{{}, {}}, {{}, {}}, {{0.0, 1.0}, {5.0, 1e20}}},
      {{{2.0, 2.0}, {3.0, 3.0}}, {{2.0}, {3.0}}, {{}, {}}},
      {{{0.0, 0.0}, {1.0, 1.0}}, {{-0.0}, {1.0}}},
      {{{-1.0}, {1e20}}, {{}, {}}, {{-1.0, -1.0}, {1e20, 1e20}}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    // Each case runs on a newly created problem after xprs_test::reset(), so its columns are the
    // only ones read back.
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    ASSERT_EQ(XPRScreateprob(&prob), 0);
    std::vector<double> lower, upper;
    for (const Batch& batch : cases[c]) {
      // An empty batch adds two columns with null bound arrays. A given batch adds one column per
      // lb value, so {-0.0} adds one.
      const int count = static_cast<int>(std::max(batch.lb.size(), std::size_t{2}));
      const bool given = !batch.lb.empty();
      ASSERT_EQ(XPRSaddcols64(prob, given ? static_cast<int>(batch.lb.size()) : count, 0, nullptr,
                              nullptr, nullptr, nullptr, given ? batch.lb.data() : nullptr,
                              given ? batch.ub.data() : nullptr),
                0);
      // The expected bounds mirror what was passed, with 0 and 1e20 standing in for a null array.
      for (int k = 0; k < (given ? static_cast<int>(batch.lb.size()) : count); ++k) {
        lower.push_back(given ? batch.lb[static_cast<std::size_t>(k)] : 0.0);
        upper.push_back(given ? batch.ub[static_cast<std::size_t>(k)] : 1e20);
      }
    }
    const auto model = xprs_test::model(prob);
    ASSERT_EQ(model.columns.size(), lower.size()) << "case " << c;
    for (std::size_t j = 0; j < lower.size(); ++j) {
      EXPECT_EQ(model.columns[j].lb, lower[j]) << "case " << c << ", column " << j;
      // EXPECT_EQ counts -0.0 and 0.0 as equal, so signbit is the check that catches case 2's -0.0
      // read back as 0.0.
      EXPECT_EQ(std::signbit(model.columns[j].lb), std::signbit(lower[j]))
          << "case " << c << ", column " << j;
      EXPECT_EQ(model.columns[j].ub, upper[j]) << "case " << c << ", column " << j;
    }
  }
}

// Rows with the same entries as the row before them (a range laid out as two rows) share them in
// the store: each row still reads its own entries after a solve packed the store and after
// columns changed one or the other of them; a sign of zero tells entries apart.
TEST_F(ModelStoreTest, RowsWithTheSameEntriesKeepThemThroughChanges) {
  addColumns(2);
  // Row 0 is column 1 alone. Rows 1 to 3 are each 1.0 and 2.0 on columns 0 and 1. Rows 4 and 5 end
  // in 0.0 and -0.0. Rows 6 and 7 are 4.0 on column 0.
  xprs_int64_t start[] = {0, 1, 3, 5, 7, 9, 11, 12};
  int cols[] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0};
  double coefs[] = {3.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 0.0, 1.0, -0.0, 4.0, 4.0};
  double rhs[] = {0.0, 1.0, 4.0, 3.0, 0.0, 0.0, 1.0, 2.0};
  ASSERT_EQ(XPRSaddrows64(prob, 8, 13, "LGLENNGL", rhs, nullptr, start, cols, coefs), 0);
  std::vector<std::vector<int>> expectedCols = {{1},    {0, 1}, {0, 1}, {0, 1},
                                                {0, 1}, {0, 1}, {0},    {0}};
  std::vector<std::vector<double>> expectedCoefs = {{3.0},      {1.0, 2.0},  {1.0, 2.0}, {1.0, 2.0},
                                                    {1.0, 0.0}, {1.0, -0.0}, {4.0},      {4.0}};
  const auto expectRows = [&](const char* when) {
    const auto model = xprs_test::model(prob);
    ASSERT_EQ(model.rows.size(), expectedCols.size()) << when;
    for (std::size_t r = 0; r < expectedCols.size(); ++r) {
      EXPECT_EQ(model.rows[r].cols, expectedCols[r]) << when << ", row " << r;
      EXPECT_EQ(model.rows[r].coefs, expectedCoefs[r]) << when << ", row " << r;
    }
    // Vector equality above treats -0.0 as 0.0, so these checks show that rows 4 and 5 each kept
    // their own last coefficient.
    EXPECT_FALSE(std::signbit(model.rows[4].coefs[1])) << when;
    EXPECT_TRUE(std::signbit(model.rows[5].coefs[1])) << when;
  };
  // Only the return code is checked; stop and sol are not read.
  const auto solve = [&] {
    int stop = 0;
    int sol = 0;
    ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0);
  };
  expectRows("as added");
  solve();
  expectRows("after a solve");
  // A column into the first row of the pair and the third row, then one into the second row of
  // the pair that names it twice; the last pair, unchanged, is packed with the rest.
  const auto addColumn = [&](std::vector<int> rows, std::vector<double> values) {
    xprs_int64_t begin[] = {0};
    ASSERT_EQ(XPRSaddcols64(prob, 1, static_cast<xprs_int64_t>(rows.size()), nullptr, begin,
                            rows.data(), values.data(), nullptr, nullptr),
              0);
  };
  addColumn({1, 3}, {5.0, 6.0});
  expectedCols[1].push_back(2);
  expectedCoefs[1].push_back(5.0);
  expectedCols[3].push_back(2);
  expectedCoefs[3].push_back(6.0);
  // Column 3 names row 2 twice, with 7.0 and 0.5, which should read back as a single entry of 7.5.
  addColumn({2, 2}, {7.0, 0.5});
  expectedCols[2].push_back(3);
  expectedCoefs[2].push_back(7.5);
  // Rows 1, 2 and 3 now end in columns 2, 3 and 2 with 5.0, 7.5 and 6.0, while rows 4 to 7 are as
  // added.
  expectRows("after columns");
  solve();
  expectRows("after a second solve");
}

// Names replaced by longer, shorter and empty ones, often enough that their old characters are
// given back, and names of items added after the first names.
TEST_F(ModelStoreTest, ReplacedNamesKeepTheLatest) {
  addColumns(3);
  // Each round renames columns 0 to 2 in one call. The three names sit in one string separated by
  // NULs, and c_str passes the embedded NULs along.
  for (int round = 0; round < 50; ++round) {
    const std::string longer = "column_" + std::to_string(round) + "_long";
    const std::string names = longer + '\0' + "c" + '\0' + (round % 2 == 0 ? "" : "odd");
    ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, names.c_str(), 0, 2), 0);
  }
  // Columns 3 and 4 are added after the renaming. Only column 4 is named, so column 3 should read
  // back empty.
  addColumns(2);
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "late", 4, 4), 0);
  auto model = xprs_test::model(prob);
  std::vector<std::string> names;
  for (const auto& column : model.columns)
    names.push_back(column.name);
  // Round 49 is odd, so column 2 ends as "odd", and column 0 carries round 49's long name.
  EXPECT_EQ(names, (std::vector<std::string>{"column_49_long", "c", "odd", "", "late"}));
  // The literal holds two empty names, for columns 0 and 1. Column 2 lies outside the range and
  // keeps "odd".
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, "\0\0", 0, 1), 0);
  model = xprs_test::model(prob);
  EXPECT_EQ(model.columns[0].name, "");
  EXPECT_EQ(model.columns[2].name, "odd");
}

// Columns into rows that exist move the rows' entries to the end of the pool, which then grows by
// a factor: the reallocations stay few however many entries come, and every row reads its own,
// also once the pool has left the heap for a mapping of its own and a solve has packed it.
TEST_F(ModelStoreTest, ColumnsIntoManyRowsReallocateTheStoreAFewTimes) {
  // Each row starts with 1.0 on column 0. Ten columns then add 4000 entries each, 40000 in all, so
  // every row grows from one entry to eleven.
  constexpr int kRows = 4000;
  constexpr int kNewColumns = 10;
  addColumns(1);
  std::vector<char> types(kRows, 'L');
  std::vector<xprs_int64_t> starts(kRows);
  std::vector<int> cols(kRows, 0);
  std::vector<double> ones(kRows, 1.0);
  for (int r = 0; r < kRows; ++r)
    starts[static_cast<std::size_t>(r)] = r;
  ASSERT_EQ(XPRSaddrows64(prob, kRows, kRows, types.data(), ones.data(), nullptr, starts.data(),
                          cols.data(), ones.data()),
            0);
  // Column c puts c + 2 into every row.
  std::vector<xprs_int64_t> columnStarts;
  std::vector<int> rows;
  std::vector<double> values;
  // All ten columns go in one call; column c starts at offset c * 4000 in the flat arrays.
  for (int c = 0; c < kNewColumns; ++c) {
    columnStarts.push_back(static_cast<xprs_int64_t>(rows.size()));
    for (int r = 0; r < kRows; ++r) {
      rows.push_back(r);
      values.push_back(c + 2.0);
    }
  }
  // Set just before the single large add, so only that add runs under it. The add must still
  // return 0, and lastError is printed if it does not.
  xprs_test::failStoreReallocation(64);
  ASSERT_EQ(XPRSaddcols64(prob, kNewColumns, static_cast<xprs_int64_t>(rows.size()), nullptr,
                          columnStarts.data(), rows.data(), values.data(), nullptr, nullptr),
            0)
      << lastError();
  std::vector<int> expectedCols = {0};
  std::vector<double> expectedCoefs = {1.0};
  for (int c = 0; c < kNewColumns; ++c) {
    expectedCols.push_back(c + 1);
    expectedCoefs.push_back(c + 2.0);
  }
  const auto expectRows = [&](const char* when) {
    const auto model = xprs_test::model(prob);
    ASSERT_EQ(model.rows.size(), static_cast<std::size_t>(kRows)) << when;
    for (std::size_t r = 0; r < model.rows.size(); ++r) {
      // ASSERT stops the lambda at the first wrong row instead of reporting up to 4000 failures.
      // The expected row is column 0 with 1.0, then columns 1 to 10 with 2.0 to 11.0.
      ASSERT_EQ(model.rows[r].cols, expectedCols) << when << ", row " << r;
      ASSERT_EQ(model.rows[r].coefs, expectedCoefs) << when << ", row " << r;
    }
  };
  expectRows("as added");
  int stop = -1, sol = -1;
  // The solve sits between two identical checks, so whatever packing it does must leave every row
  // as it was.
  ASSERT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0) << lastError();
  expectRows("after a solve");
}

// Names beyond the names' limit (lowered here from 4 GiB) are refused whole: a call naming two
// rows whose second name does not fit renames neither, and refusals leave the names as they were,
// so that solves (which pack the names) still work. Characters left unused by replaced names make
// room once dropped.
TEST_F(ModelStoreTest, NamesBeyondTheLimitAreRefusedWholeAndChangeNothing) {
  addColumns(1);
  for (int r = 0; r < 3; ++r)
    addRow('L', 1.0, {0}, {1.0});
  // From here the row names may use 64 characters, which decides what fits in the counts below.
  xprs_test::limitNames(64);
  // Puts a NUL after each name, the layout the name calls read. c_str passes the embedded NULs
  // along.
  const auto joined = [](std::vector<std::string> names) {
    std::string all;
    for (const auto& name : names)
      all += name + '\0';
    return all;
  };
  const auto rowNames = [this] {
    std::vector<std::string> names;
    for (const auto& row : xprs_test::model(prob).rows)
      names.push_back(row.name);
    return names;
  };
  const auto solve = [this] {
    int stop = -1, sol = -1;
    EXPECT_EQ(XPRSoptimize(prob, "", &stop, &sol), 0) << lastError();
  };
  const std::string a(25, 'a'), b(5, 'b'), tooLong(40, 'x');
  // 1 + 26 + 6 characters in use.
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_ROW, joined({a, b}).c_str(), 0, 1), 0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Both attempts must fail with the same message. The message still names 4 GiB, although the
    // limit is lowered.
    EXPECT_NE(XPRSaddnames(prob, XPRS_NAMES_ROW, tooLong.c_str(), 0, 0), 0);
    EXPECT_EQ(lastError(), "The names of one kind take at most 4 GiB.");
  }
  // "r0" alone would fit, but the call is refused whole, so row 0 keeps a and row 1 keeps b.
  EXPECT_NE(XPRSaddnames(prob, XPRS_NAMES_ROW, joined({"r0", tooLong}).c_str(), 0, 1), 0);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{a, b, ""}));
  // The refusals must leave the names in a state the solve, which packs them, can still handle
  // with a return of 0.
  solve();
  // Shortened in place: 10 characters unused, kept (fewer than half), then dropped for the 36
  // characters of row 2's name, which fit only without them.
  const std::string c(15, 'c'), d(34, 'd');
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_ROW, c.c_str(), 0, 0), 0);
  // After shortening, 1 + 16 + 6 = 23 characters are in use. Adding the 10 unused ones and the new
  // 36 makes 69, over 64. Without the unused ones the total is 59, so the call succeeds only if
  // they are dropped.
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_ROW, (d + "e").c_str(), 2, 2), 0) << lastError();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{c, b, d + "e"}));
  solve();
  // The names read back unchanged after the solve packs them.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{c, b, d + "e"}));
}

TEST_F(ModelStoreTest, ChangeCallsSetValuesAndTheLastOfAPairWins) {
  addColumns(2);
  // Column -1 addresses the objective constant. In this one call, column 1 is set to 3.0 and then
  // 5.0, and the constant to 4.0 and then -6.0; the later value of each pair is expected to win.
  int cols[] = {1, -1, 1, -1};
  double coefs[] = {3.0, 4.0, 5.0, -6.0};
  ASSERT_EQ(XPRSchgobjn(prob, 0, 4, cols, coefs), 0);
  // Repeats only the first pair, so column 1 goes back to 3.0 while the constant stays -6.0.
  ASSERT_EQ(XPRSchgobjn(prob, 0, 1, cols, coefs), 0);
  int types[] = {0, 0};
  // Both entries name column 0, so 'S' replaces 'I'. In the same way, limit 2.0 replaces 1.0 in
  // the next call.
  ASSERT_EQ(XPRSchgcoltype(prob, 2, types, "IS"), 0);
  double limits[] = {1.0, 2.0};
  ASSERT_EQ(XPRSchgglblimit(prob, 2, types, limits), 0);
  auto model = xprs_test::model(prob);
  EXPECT_EQ(model.objectives[0].coefs, (std::vector<double>{0.0, 3.0}));
  EXPECT_EQ(model.objectives[0].negatedConstant, -6.0);
  EXPECT_EQ(model.columns[0].type, 'S');
  EXPECT_EQ(model.columns[0].limit, 2.0);
  // At x = (1, 2), column 1 gives 3.0 * 2 = 6. The constant, stored as -6.0 in negatedConstant,
  // adds 6 more.
  EXPECT_DOUBLE_EQ(xprs_test::objectiveValue(prob, 0, {1.0, 2.0}), 6.0 + 6.0);
}

TEST_F(ModelStoreTest, NamesTypesAndLimits) {
  addColumns(3);
  addRow('L', 1.0, {0}, {1.0});
  // A char array literal keeps its embedded NULs, so x, y and z reach columns 0 to 2.
  const char names[] = "x\0y\0z";
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_COLUMN, names, 0, 2), 0);
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_ROW, "budget", 0, 0), 0);
  ASSERT_EQ(XPRSaddnames(prob, XPRS_NAMES_OBJECTIVE, "cost", 0, 0), 0);
  int cols[] = {0, 1, 2};
  ASSERT_EQ(XPRSchgcoltype(prob, 3, cols, "ISR"), 0);
  int semi[] = {1, 2};
  double limits[] = {5.0, 6.0};
  // Column 1 is 'S' and column 2 is 'R'. Both limits are expected back, including the one on the
  // 'R' column.
  ASSERT_EQ(XPRSchgglblimit(prob, 2, semi, limits), 0);
  auto model = xprs_test::model(prob);
  EXPECT_EQ(model.columns[1].name, "y");
  EXPECT_EQ(model.columns[2].name, "z");
  EXPECT_EQ(model.rows[0].name, "budget");
  EXPECT_EQ(model.objectives[0].name, "cost");
  EXPECT_EQ(model.columns[0].type, 'I');
  EXPECT_EQ(model.columns[1].limit, 5.0);
  EXPECT_EQ(model.columns[2].limit, 6.0);
}

TEST_F(ModelStoreTest, ObjectivesGrowOneAtATimeAndKeepTheirControls) {
  addColumns(2);
  int cols[] = {-1, 1};
  double coefs[] = {-4.0, 3.0};
  ASSERT_EQ(XPRSchgobjn(prob, 0, 2, cols, coefs), 0);
  // Index 1 is one past the only objective, so this call adds objective 1 with 3.0 on column 1.
  ASSERT_EQ(XPRSchgobjn(prob, 1, 1, cols + 1, coefs + 1), 0);
  ASSERT_EQ(XPRSsetobjintcontrol(prob, 1, XPRS_OBJECTIVE_PRIORITY, 2), 0);
  ASSERT_EQ(XPRSsetobjdblcontrol(prob, 1, XPRS_OBJECTIVE_WEIGHT, -1.0), 0);
  ASSERT_EQ(XPRSchgobjsense(prob, XPRS_OBJ_MAXIMIZE), 0);
  // Priority is read back as an integer, so setting it through the double call is refused.
  // Objective 1 keeps its value of 2.
  EXPECT_NE(XPRSsetobjdblcontrol(prob, 1, XPRS_OBJECTIVE_PRIORITY, 1.0), 0);
  auto model = xprs_test::model(prob);
  ASSERT_EQ(model.objectives.size(), 2u);
  EXPECT_EQ(model.objectives[0].negatedConstant, -4.0);
  EXPECT_EQ(model.objectives[1].intControls.at(XPRS_OBJECTIVE_PRIORITY), 2);
  EXPECT_EQ(model.objectives[1].dblControls.at(XPRS_OBJECTIVE_WEIGHT), -1.0);
  EXPECT_EQ(model.sense, XPRS_OBJ_MAXIMIZE);
  EXPECT_EQ(model.objectives.size(), 2u);
  double sense = 0;
  ASSERT_EQ(XPRSgetdblattrib(prob, XPRS_ATTR_OBJSENSE, &sense), 0);
  // The maximise sense reads back as -1.0 through the double attribute.
  EXPECT_EQ(sense, -1.0);
}

TEST_F(ModelStoreTest, QuadraticRowTermsAddUpWhileObjectiveTermsReplace) {
  addColumns(2);
  addRow('L', 1.0, {}, {});
  int a[] = {0, 0};
  int b[] = {1, 1};
  double v[] = {0.5, 0.25};
  // Both terms are (0, 1), with 0.5 and 0.25, and the row keeps them as two entries.
  ASSERT_EQ(XPRSaddqmatrix64(prob, 0, 2, a, b, v), 0);
  ASSERT_EQ(XPRSchgmqobj64(prob, 2, a, b, v), 0);
  // (1, 0) names the same objective entry as (0, 1).
  ASSERT_EQ(XPRSchgmqobj64(prob, 1, b, a, v), 0);
  auto model = xprs_test::model(prob);
  EXPECT_EQ(model.rows[0].quad.size(), 2u);
  // The last call set (1, 0) to 0.5. The single entry is keyed with column 0 first and holds 0.5,
  // not 0.25 or a sum.
  ASSERT_EQ(model.quadObjective.size(), 1u);
  EXPECT_EQ(model.quadObjective[0].col1, 0);
  EXPECT_EQ(model.quadObjective[0].coef, 0.5);
}

TEST_F(ModelStoreTest, SetsAndIndicators) {
  addColumns(4);
  addRow('L', 1.0, {0}, {1.0});
  addRow('G', 0.0, {1}, {1.0});
  xprs_int64_t start[] = {0, 2, 4};
  int members[] = {0, 1, 2, 3};
  double weights[] = {1, 2, 1, 2};
  // Set 0 is type '1' on columns 0 and 1, and set 1 is type '2' on columns 2 and 3, each with
  // weights 1 and 2.
  ASSERT_EQ(XPRSaddsets64(prob, 2, 4, "12", start, members, weights), 0);
  int rows[] = {0, 1};
  int cols[] = {3, 2};
  int flags[] = {1, -1};
  ASSERT_EQ(XPRSchgcoltype(prob, 2, cols, "BB"), 0);
  // Row 0 gets column 3 with flag 1. Row 1 gets column 2 with flag -1, which reads back as
  // complement -1.
  ASSERT_EQ(XPRSsetindicators(prob, 2, rows, cols, flags), 0);
  auto model = xprs_test::model(prob);
  ASSERT_EQ(model.sets.size(), 2u);
  EXPECT_EQ(model.sets[1].type, '2');
  EXPECT_EQ(model.sets[1].cols, (std::vector<int>{2, 3}));
  EXPECT_EQ(model.rows[0].indicatorCol, 3);
  EXPECT_EQ(model.rows[1].complement, -1);
  // Flag 0 removes an indicator.
  int none[] = {0};
  // Only row 0 is given; after this its indicatorCol of -1 stands for no indicator.
  ASSERT_EQ(XPRSsetindicators(prob, 1, rows, cols, none), 0);
  EXPECT_EQ(xprs_test::model(prob).rows[0].indicatorCol, -1);
}

TEST_F(ModelStoreTest, ModelAttributesFollowTheModel) {
  addColumns(3);
  addRow('L', 1.0, {0}, {1.0});
  // All three counts start at 0 for a model with columns and a row but no entities, sets or
  // indicators.
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_MIPENTITIES), 0);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_SETS), 0);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_INDICATORS), 0);
  // No optimisation yet.
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_OPTIMIZATIONTYPE), -1);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_SOLSTATUS), 0);
  int col = 1;
  ASSERT_EQ(XPRSchgcoltype(prob, 1, &col, "B"), 0);
  // One binary column counts as one MIP entity.
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_MIPENTITIES), 1);
  // The attribute is written directly, and the read returns the written 0 rather than the count
  // from the model.
  xprs_test::setIntAttrib(prob, XPRS_ATTR_MIPENTITIES, 0);
  EXPECT_EQ(intAttrib(prob, XPRS_ATTR_MIPENTITIES), 0);
}

TEST_F(ModelStoreTest, ControlDefaultsMatchTheCatalogue) {
  struct IntCase {
    int control;
    int value;
  };
  const IntCase ints[] = {{XPRS_MPSNAMELENGTH, 8},    {XPRS_PRESOLVE, 1},
                          {XPRS_PRESOLVEOPS, 511},    {XPRS_MIPPRESOLVE, -1},
                          {XPRS_SYMMETRY, 1},         {XPRS_PRECOMPONENTS, -1},
                          {XPRS_HEUREMPHASIS, -1},    {XPRS_XSLP_MULTISTART_MAXSOLVES, -1},
                          {XPRS_XSLP_NLPSOLVER, -1},  {XPRS_LPITERLIMIT, 2147483647},
                          {XPRS_MAXNODE, 2147483647}, {XPRS_THREADS, -1},
                          {XPRS_DEFAULTALG, 1},       {XPRS_CHECKTIMEINTERVAL, 0}};
  for (const auto& [control, expected] : ints) {
    int value = 0;
    ASSERT_EQ(XPRSgetintcontrol(prob, control, &value), 0);
    // Exact comparison; on a mismatch the control id is printed.
    EXPECT_EQ(value, expected) << control;
  }
  struct DblCase {
    int control;
    double value;
  };
  const DblCase dbls[] = {{XPRS_MIPADDCUTOFF, -1e-5}, {XPRS_MIPRELCUTOFF, 1e-4},
                          {XPRS_MIPABSSTOP, 0.0},     {XPRS_MIPRELSTOP, 1e-4},
                          {XPRS_TIMELIMIT, 1e20},     {XPRS_MIPABSCUTOFF, 0.0}};
  for (const auto& [control, expected] : dbls) {
    double value = 0;
    ASSERT_EQ(XPRSgetdblcontrol(prob, control, &value), 0);
    EXPECT_EQ(value, expected) << control;
  }
}

TEST_F(ModelStoreTest, ControlsOfEachTypeSetAndReturnToDefault) {
  const int knitroDouble = 101021;  // knitro_bar_feasmodetol
  const int tunerOutputPath = 6018;
  ASSERT_EQ(XPRSsetintcontrol(prob, XPRS_PRESOLVE, 0), 0);
  ASSERT_EQ(XPRSsetdblcontrol(prob, knitroDouble, 2.5), 0);
  ASSERT_EQ(XPRSsetstrcontrol(prob, tunerOutputPath, "elsewhere"), 0);
  EXPECT_EQ(xprs_test::intControl(prob, XPRS_PRESOLVE), 0);
  EXPECT_EQ(xprs_test::dblControl(prob, knitroDouble), 2.5);
  EXPECT_EQ(xprs_test::strControl(prob, tunerOutputPath), "elsewhere");
  for (int control : {XPRS_PRESOLVE, knitroDouble, tunerOutputPath})
    ASSERT_EQ(XPRSsetdefaultcontrol(prob, control), 0) << control;
  EXPECT_EQ(xprs_test::intControl(prob, XPRS_PRESOLVE), 1);
  EXPECT_EQ(xprs_test::dblControl(prob, knitroDouble), 0.0001);
  EXPECT_EQ(xprs_test::strControl(prob, tunerOutputPath), "tuneroutput");
  // intControl on a double control throws std::invalid_argument instead of returning a value.
  EXPECT_THROW(xprs_test::intControl(prob, XPRS_TIMELIMIT), std::invalid_argument);
}

TEST_F(ModelStoreTest, StringControlInTwoSteps) {
  const int control = 6017;  // tunerMethodFile
  ASSERT_EQ(XPRSsetstrcontrol(prob, control, "tuner/out"), 0);
  int length = -1;
  // A null buffer asks only for the length, which leaves out the NUL: 9 for "tuner/out".
  ASSERT_EQ(XPRSgetstringcontrol(prob, control, nullptr, 0, &length), 0);
  EXPECT_EQ(length, 9);
  // The 'x' fill means EXPECT_STREQ passes only if the call wrote the NUL.
  std::vector<char> buffer(length + 1, 'x');
  ASSERT_EQ(XPRSgetstrcontrol(prob, control, buffer.data()), 0);
  EXPECT_STREQ(buffer.data(), "tuner/out");
  // A buffer that is too small is cut and still ends in a NUL.
  char small[4];
  // Four bytes hold three characters and the NUL.
  ASSERT_EQ(XPRSgetstringcontrol(prob, control, small, 4, &length), 0);
  EXPECT_STREQ(small, "tun");
  // An unset string control has its default.
  ASSERT_EQ(XPRSgetstringcontrol(prob, 6019, nullptr, 0, &length), 0);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(XPRSgetstringcontrol(prob, 6018, nullptr, 0, &length), 0);
  // 11 is the length of "tuneroutput", the default of control 6018 in the previous test.
  EXPECT_EQ(length, 11);
}

TEST_F(ModelStoreTest, ProblemName) {
  char name[XPRS_PROBNAME_SIZE];
  // The 'x' fill means reading "" shows that the call wrote the NUL.
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(XPRSgetprobname(prob, name), 0);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(XPRSsetprobname(prob, "transport"), 0);
  ASSERT_EQ(XPRSgetprobname(prob, name), 0);
  EXPECT_STREQ(name, "transport");
  // XPRS_PROBNAME_SIZE characters plus a NUL need one byte more than the buffer holds, so the name
  // is refused and "transport" stays.
  std::string tooLong(XPRS_PROBNAME_SIZE, 'n');
  EXPECT_NE(XPRSsetprobname(prob, tooLong.c_str()), 0);
  EXPECT_EQ(xprs_test::problemName(prob), "transport");
}

TEST_F(ModelStoreTest, SolveInputsAreKept) {
  addColumns(2);
  addRow('L', 1.0, {0, 1}, {1.0, 1.0});
  int rowstat[] = {XPRS_BASIS_BASIC};
  int colstat[] = {XPRS_BASIS_LOWER, XPRS_BASIS_UPPER};
  ASSERT_EQ(XPRSloadbasis(prob, rowstat, colstat), 0);
  int cols[] = {0, 1};
  int priorities[] = {0, 1000};
  // Null directions are kept as an empty list next to the priorities.
  ASSERT_EQ(XPRSloaddirs(prob, 2, cols, priorities, nullptr, nullptr, nullptr), 0);
  double values[] = {1.0, 2.0};
  // With a null column list, the two values form a dense solution, kept with an empty cols.
  ASSERT_EQ(XPRSaddmipsol(prob, 2, values, nullptr, nullptr), 0);
  ASSERT_EQ(XPRSnlpsetinitval(prob, 2, cols, values), 0);
  ASSERT_EQ(XPRSmsaddpreset(prob, nullptr, 6, 10, nullptr), 0);
  ASSERT_EQ(XPRSfixmipentities(prob, 1), 0);
  ASSERT_EQ(XPRSsave(prob), 0);
  auto setup = xprs_test::setup(prob);
  // basisCols holds the column statuses as given, lower then upper.
  EXPECT_EQ(*setup.basisCols, (std::vector<int>{0, 2}));
  ASSERT_EQ(setup.directives.size(), 1u);
  EXPECT_EQ(setup.directives[0].priorities, (std::vector<int>{0, 1000}));
  EXPECT_TRUE(setup.directives[0].dirs.empty());
  EXPECT_TRUE(setup.mipStarts[0].cols.empty());
  EXPECT_EQ(setup.initialValues.at(1), 2.0);
  EXPECT_EQ(setup.presets[0].preset, 6);
  EXPECT_EQ(setup.fixCalls, (std::vector<int>{1}));
  EXPECT_EQ(setup.files[0].function, "XPRSsave");
  int bad[] = {4, 0};
  // A column status of 4 is refused.
  EXPECT_NE(XPRSloadbasis(prob, rowstat, bad), 0);
  // Three values for two columns with no column list are refused.
  EXPECT_NE(XPRSaddmipsol(prob, 3, values, nullptr, nullptr), 0);
}

TEST_F(ModelStoreTest, FilesAreWrittenWhereTheCallNamesOne) {
  addColumns(1);
  addRow('L', 2.0, {0}, {1.0});
  std::string file = ::testing::TempDir() + "xprs_model_store_test.lp";
  // The file is removed first, so the fopen below can succeed only on a file this call wrote.
  std::remove(file.c_str());
  ASSERT_EQ(XPRSwriteprob(prob, file.c_str(), ""), 0);
  ASSERT_EQ(XPRSwriteprtsol(prob, "", ""), 0);
  FILE* written = std::fopen(file.c_str(), "r");
  ASSERT_NE(written, nullptr);
  std::fclose(written);
  std::remove(file.c_str());
  auto files = xprs_test::setup(prob).files;
  ASSERT_EQ(files.size(), 2u);
  // The first recorded call keeps the path it was given; the second is recorded by name even
  // though its file name is empty.
  EXPECT_EQ(files[0].filename, file);
  EXPECT_EQ(files[1].function, "XPRSwriteprtsol");
  // A basis file in a directory that does not exist is refused.
  EXPECT_NE(XPRSwritebasis(prob, "/nonexistent-dir/basis.bss", ""), 0);
}

}  // namespace
