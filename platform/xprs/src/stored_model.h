#pragma once

// The model a problem holds, kept as a library keeps a large one: one array per column and row
// attribute (a bound every column shares as one value), the rows' entries in one pool (a row
// repeating the one before shares its entries), the names of each kind in one buffer, and what few
// rows have (quadratic terms, formulas, indicators) beside the rows, by row.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pod_array.h"
#include "problem_data.h"

namespace xprs_impl {

// Room for count more items: a call that adds many at once gets them without the slack of a
// doubled array, which would stay beside the solver's copy of the model through every solve;
// calls that add a few at a time still grow it geometrically.
template <typename Items>
void makeRoom(Items& items, std::size_t count) {
  const std::size_t needed = items.size() + count;
  if (needed > items.capacity()) {
    items.reserve(std::max(needed, items.capacity() + items.capacity() / 2));
  }
}

// The most characters, ends included, that the names of one kind take: 4 GiB, which 32-bit
// offsets reach, unless a test set less (0 brings 4 GiB back).
std::size_t nameLimit();
void setNameLimit(std::size_t chars);

// Names of one kind of item, NUL-ended in one buffer of at most nameLimit() characters.
// Items cost nothing here until the first name is given; a replaced name leaves its characters
// unused until they outweigh the rest. The buffer grows with realloc: names come one call each,
// and a buffer copied at every growth would touch three times the pages it ends up with.
class NamePool {
 public:
  // Items added or removed at the end; new items have no name.
  void resize(std::size_t count);
  std::string_view operator[](std::size_t item) const;
  // Names count items from first on, NUL-ended one after another in names. All or none: names
  // that do not fit beside the names in use are refused (std::length_error) and change nothing.
  void assign(std::size_t first, std::size_t count, const char* names);
  // Drops the unused characters and any spare room.
  void compact();

 private:
  // The characters that naming count items from first would append to the buffer.
  std::size_t appendedBy(std::size_t first, std::size_t count, const char* names) const;
  // Room for added more characters, all of which fit within the limit.
  void makeRoomFor(std::size_t added);
  // Within the room made for it.
  void assignOne(std::size_t item, std::string_view name);
  // Appends name with its NUL; returns where it starts.
  std::uint32_t append(std::string_view name);

  PodArray<char> chars_;             // starts with the empty name that nameless items share
  PodArray<std::uint32_t> offsets_;  // per item, into chars_; empty while nothing has a name
  std::size_t count_ = 0;
  std::size_t unused_ = 0;
};

// The rows' entries in one pool. Each row owns a stretch of it with room to spare only where
// columns were added to it; a row that outgrows its stretch moves to the end of the pool, and the
// pool is packed again once the stretches left behind outweigh the entries in use. A row with the
// same entries as the row before it shares that row's stretch (a range laid out as two rows keeps
// its entries once) until either of them changes.
class RowEntries {
 public:
  std::size_t rows() const { return extents_.size(); }
  std::span<const int> cols(std::size_t row) const;
  std::span<const double> coefs(std::size_t row) const;
  // Room for rows more rows of entries entries in all (see makeRoom).
  void makeRoomFor(std::size_t rows, std::size_t entries);
  // A new row; a column given more than once gets the sum, at its first place. seen, a mark per
  // column that is clear between rows, is reused from row to row.
  void addRow(const int* cols, const double* coefs, std::size_t count, std::vector<bool>& seen);
  // coef for col at the end of row, or added to the row's last entry when that is col's.
  void append(std::size_t row, int col, double coef);
  // Packs the rows in order, without room to spare.
  void compact();

  // Where the rows end, so that rows added after it by addRow can be dropped again.
  struct Mark {
    std::size_t rows = 0;
    std::size_t entries = 0;
    std::size_t inUse = 0;
  };
  Mark mark() const { return {extents_.size(), cols_.size(), inUse_}; }
  // Drops the rows added since mark, none of which another changed; never allocates.
  void dropRowsAfter(const Mark& mark);
  // Drops the entries of columns from firstCol on at the end of row, as append put them there;
  // never allocates.
  void dropColumnsFrom(std::size_t row, int firstCol);

 private:
  struct Extent {
    std::size_t start = 0;
    std::uint32_t length = 0;    // a row has at most one entry per column
    std::uint32_t capacity = 0;  // 0 with entries: the stretch of the row before, which owns it
  };

  static bool sharesStretch(const Extent& extent) {
    return extent.capacity == 0 && extent.length > 0;
  }
  // Whether the count entries at start, just appended, are those of the last row, which owns its
  // stretch.
  bool repeatsLastRow(std::size_t start, std::size_t count) const;
  // A row about to change stops sharing its stretch: the row that shared it keeps it.
  void takeOwnStretch(std::size_t row);
  void moveToEnd(Extent& extent, std::size_t capacity);

  PodArray<int> cols_;
  PodArray<double> coefs_;
  PodArray<Extent> extents_;
  std::size_t inUse_ = 0;   // entries in the pool that rows read, shared ones once
  std::size_t unused_ = 0;  // entries of stretches left behind
};

struct Indicator {
  int col = -1;
  int complement = 0;  // 1 active at 1, -1 active at 0
};

// One stored row as its readers see it.
struct RowView {
  char type;
  double rhs;
  double range;
  std::span<const int> cols;
  std::span<const double> coefs;
  int indicatorCol;  // -1 without an indicator
  int complement;    // 0 without an indicator
};

// One value per item, kept as a single value while every item has the same one: a model's columns
// mostly have the default bounds, and its rows mostly no range.
class ItemValues {
 public:
  std::size_t size() const { return size_; }
  double operator[](std::size_t item) const { return values_.empty() ? common_ : values_[item]; }
  // count more values: given's, or fallback for each when given is null.
  void append(const double* given, std::size_t count, double fallback);
  // The first count values kept, the others dropped; never allocates.
  void truncate(std::size_t count);
  // Drops any spare room.
  void compact() { values_.shrink_to_fit(); }

 private:
  // Whether every one of the count values is the common one, bit for bit (-0.0 is not 0.0).
  bool allCommon(const double* given, std::size_t count) const;

  PodArray<double> values_;  // empty while every item has common_
  double common_ = 0.0;
  std::size_t size_ = 0;
};

struct StoredColumns {
  ItemValues lb, ub;
  std::vector<char> type;
  std::map<int, double> limits;  // of semi-continuous columns given one; the others' is 0
  NamePool names;

  std::size_t size() const { return type.size(); }
  double limit(int col) const;
};

// The per-row arrays are PodArrays, which grow without copying what they hold (pod_array.h): a
// tall model has as many of them as entries.
struct StoredRows {
  PodArray<char> type;
  PodArray<double> rhs;
  ItemValues range;  // a range only for range rows, else 0
  RowEntries entries;
  NamePool names;
  std::map<int, std::vector<xprs_impl::QuadTerm>> quad;   // x'Qx of the rows that have one
  std::map<int, std::vector<xprs_impl::Token>> formulas;  // postfix, ending with the end token
  std::map<int, Indicator> indicators;

  std::size_t size() const { return type.size(); }
  RowView view(std::size_t row) const;
};

struct StoredObjective {
  // Of the leading columns; the columns after them have coefficient 0.
  std::vector<double> coefs;
  double negatedConstant = 0.0;  // what column -1 holds
  std::map<int, int> intControls;
  std::map<int, double> dblControls;
  std::string name;

  double coef(std::size_t col) const { return col < coefs.size() ? coefs[col] : 0.0; }
  // Sets the coefficient of col, the objective spanning ncols columns once it has to grow.
  void set(std::size_t col, double value, std::size_t ncols) {
    if (col >= coefs.size()) {
      spanColumns(ncols);
    }
    coefs[col] = value;
  }
  // The objective spans ncols columns, the new ones with coefficient 0.
  void spanColumns(std::size_t ncols);
};

struct StoredModel {
  StoredColumns columns;
  StoredRows rows;
  std::vector<StoredObjective> objectives;  // objective 0 always exists
  int sense = XPRS_OBJ_MINIMIZE;
  // Terms of a symmetric matrix Q, one per unordered column pair, the first column not above the
  // second; objective 0 holds 0.5 x'Qx.
  std::vector<xprs_impl::QuadTerm> quadObjective;
  std::vector<xprs_impl::Set> sets;

  // Gives back the room that columns, rows and names grew into, which would otherwise stay unused
  // beside the solver's copy of the model all a run long.
  void compact();
  // The model as the test interface shows it.
  xprs_impl::Model snapshot() const;
};

}  // namespace xprs_impl
