// The compact stored model: name buffers, the pool of row entries and the test interface's view.

#include "stored_model.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace xprs_impl {
namespace {

// Whether a column appears more than once among cols. seen holds a mark per column, all clear
// before and after: a mark per entry costs less than sorting a copy of a long row.
bool hasRepeats(const int* cols, std::size_t count, std::vector<bool>& seen) {
  // Implements the compact storage of a problem's model. NamePool keeps the names of one kind
  // NUL-ended in one buffer, addressed by 32-bit offsets, with offset 0 as the empty name they
  // share. It repacks once replaced names leave over half the buffer unused. RowEntries keeps
  // every row's columns and coefficients in two parallel pools and describes each row by an
  // Extent. Repeated columns are summed as rows arrive, a row equal to the one before shares its
  // stretch, and a growing row moves to the pool's end until compact repacks. ItemValues holds one
  // common value until a different one arrives, and snapshot expands everything into plain copies.
  std::size_t marked = 0;
  bool repeated = false;
  for (; marked < count; ++marked) {
    const auto col = static_cast<std::size_t>(cols[marked]);
    if (col >= seen.size()) {
      // Grows to at least col + 1 and at least doubles, so a column far beyond the rest costs a
      // single resize.
      seen.resize(std::max(col + 1, 2 * seen.size()));
    }
    if (seen[col]) {
      repeated = true;
      break;
    }
    seen[col] = true;
  }
  // Only cols[0..marked) were marked, because the loop stops at the first repeat. Clearing exactly
  // those leaves seen all clear for the next row.
  for (std::size_t k = 0; k < marked; ++k) {
    seen[static_cast<std::size_t>(cols[k])] = false;
  }
  return repeated;
}

// Sums the entries of repeated columns into their first place; returns how many entries remain.
std::size_t sumRepeats(int* cols, double* coefs, std::size_t count) {
  // position maps a column to its slot among the kept entries. For example, cols 3,5,3 with coefs
  // 1,2,4 become cols 3,5 with coefs 5,2, and the function returns 2. Since kept never passes k,
  // writing at kept never overwrites an entry not yet read.
  std::unordered_map<int, std::size_t> position;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < count; ++k) {
    auto [it, inserted] = position.emplace(cols[k], kept);
    if (inserted) {
      cols[kept] = cols[k];
      coefs[kept++] = coefs[k];
    } else {
      coefs[it->second] += coefs[k];
    }
  }
  return kept;
}

template <typename Items>
void shrink(Items& items) {
  if (items.capacity() != items.size()) {
    items.shrink_to_fit();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------------------------

namespace {

constexpr std::size_t kMostNameChars = std::numeric_limits<std::uint32_t>::max();
// Relaxed order is enough: only the value itself is read, and no other data depends on it.
std::atomic<std::size_t> nameCharLimit{kMostNameChars};

}  // namespace

std::size_t nameLimit() {
  return nameCharLimit.load(std::memory_order_relaxed);
}

void setNameLimit(std::size_t chars) {
  // 0 or any larger value restores the 32-bit offset limit; smaller values lower it.
  nameCharLimit = chars == 0 ? kMostNameChars : std::min(chars, kMostNameChars);
}

void NamePool::resize(std::size_t count) {
  // Until any item has a name, no offsets are kept, and only count_ changes.
  if (!offsets_.empty()) {
    // Each dropped item is first given the empty name, so its characters count as unused before
    // its offset is removed.
    for (std::size_t item = count; item < count_; ++item) {
      assignOne(item, {});
    }
    makeRoom(offsets_, count > count_ ? count - count_ : 0);
    offsets_.resize(count);
  }
  count_ = count;
}

std::string_view NamePool::operator[](std::size_t item) const {
  // Offset 0 points at the empty name in chars_[0], so a nameless item reads as empty without a
  // special case.
  return offsets_.empty() ? std::string_view() : std::string_view(&chars_[offsets_[item]]);
}

void NamePool::assign(std::size_t first, std::size_t count, const char* names) {
  // The whole growth is measured, and room is made or length_error thrown, before any name
  // changes. This is what makes assign all or none.
  const std::size_t added = appendedBy(first, count, names);
  if (added > 0) {
    makeRoomFor(added);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name(names);
    // names is a packed list in which each name runs to its NUL and the next starts just after it.
    // For example, "a\0bc\0" with count 2 gives a and bc.
    names += name.size() + 1;
    assignOne(first + i, name);
  }
  // Repacks once more than half the buffer is unused. A failed allocation is ignored because every
  // name is already correct.
  if (unused_ > chars_.size() / 2) {
    try {
      compact();
    } catch (const std::bad_alloc&) {
      // The names are in place; their old characters stay until the next packing.
    }
  }
}

std::size_t NamePool::appendedBy(std::size_t first, std::size_t count, const char* names) const {
  std::size_t added = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name(names);
    names += name.size() + 1;
    const std::uint32_t offset = offsets_.empty() ? 0 : offsets_[first + i];
    // Only names that need new room count: a non-empty name for an unnamed item, or one longer
    // than the item's current name. Renaming ab to xyz adds 4 characters; renaming it to x adds 0,
    // because x is written in place.
    if (!name.empty() && (offset == 0 || name.size() > std::strlen(&chars_[offset]))) {
      added += name.size() + 1;
    }
  }
  return added;
}

// The names in use and the new ones must fit; the old characters of names about to be replaced
// count as in use, so that no check depends on the order in which the names are replaced.
void NamePool::makeRoomFor(std::size_t added) {
  // An empty buffer counts 1 for the shared empty name it is about to receive.
  const std::size_t inUse = chars_.empty() ? 1 : chars_.size() - unused_;
  // The check is written as a subtraction so that inUse + added cannot overflow.
  if (inUse > nameLimit() || added > nameLimit() - inUse) {
    throw std::length_error("The names of one kind take at most 4 GiB.");
  }
  if (chars_.empty()) {
    chars_.push_back('\0');
  }
  if (offsets_.empty()) {
    offsets_.resize(count_);
  }
  // The names in use fit, but unused characters may still push the buffer past the limit. They are
  // dropped first, so every offset stays within 32 bits.
  if (chars_.size() + added > nameLimit()) {
    compact();
  }
  makeRoom(chars_, added);
}

void NamePool::assignOne(std::size_t item, std::string_view name) {
  if (offsets_.empty()) {
    return;  // only empty names come here then
  }
  std::uint32_t& offset = offsets_[item];
  if (offset == 0) {
    // The common case: an item named for the first time.
    if (!name.empty()) {
      offset = append(name);
    }
    return;
  }
  const std::size_t old = std::strlen(&chars_[offset]);
  if (name.size() <= old) {
    // In place: the shorter name's end leaves the rest of the old one unused.
    std::memcpy(&chars_[offset], name.data(), name.size());
    chars_[offset + name.size()] = '\0';
    unused_ += old - name.size();
    // An emptied name goes back to offset 0, and its NUL becomes unused too: renaming abc to ""
    // adds 3 + 1 = 4 unused characters.
    if (name.empty()) {
      unused_ += 1;
      offset = 0;
    }
    return;
  }
  // A longer name is appended, leaving the whole old name and its NUL unused. Renaming abc to abcd
  // leaves 4 characters unused and appends 5.
  unused_ += old + 1;
  offset = append(name);
}

std::uint32_t NamePool::append(std::string_view name) {
  // The cast cannot truncate, because makeRoomFor keeps the buffer within nameLimit().
  const auto at = static_cast<std::uint32_t>(chars_.size());
  chars_.append(name.data(), name.size());
  chars_.push_back('\0');
  return at;
}

void NamePool::compact() {
  // With nothing unused there is nothing to move; only spare capacity is given back.
  if (unused_ == 0) {
    shrink(chars_);
    shrink(offsets_);
    return;
  }
  PodArray<char> chars;
  chars.reserve(chars_.size() - unused_);
  chars.push_back('\0');
  // Names are copied in item order, each into a new place. Nameless items keep offset 0 and the
  // shared empty name at the start.
  for (std::uint32_t& offset : offsets_) {
    if (offset == 0) {
      continue;
    }
    const std::string_view name(&chars_[offset]);
    offset = static_cast<std::uint32_t>(chars.size());
    chars.append(name.data(), name.size() + 1);
  }
  chars_ = std::move(chars);
  unused_ = 0;
  shrink(offsets_);
}

// ---------------------------------------------------------------------------------------------
// Row entries
// ---------------------------------------------------------------------------------------------

std::span<const int> RowEntries::cols(std::size_t row) const {
  // A sharing row's Extent has the same start and length as the row it repeats, so both rows read
  // the same entries.
  const Extent& extent = extents_[row];
  return {cols_.data() + extent.start, extent.length};
}

std::span<const double> RowEntries::coefs(std::size_t row) const {
  const Extent& extent = extents_[row];
  return {coefs_.data() + extent.start, extent.length};
}

void RowEntries::makeRoomFor(std::size_t rows, std::size_t entries) {
  // Extents, columns and coefficients are reserved together, so adding rows within these counts
  // does not reallocate.
  makeRoom(extents_, rows);
  makeRoom(cols_, entries);
  makeRoom(coefs_, entries);
}

void RowEntries::addRow(const int* cols, const double* coefs, std::size_t count,
                        std::vector<bool>& seen) {
  const std::size_t start = cols_.size();
  // The row is copied into the pool first, so summing repeats works on the copy and leaves the
  // caller's arrays unchanged.
  cols_.append(cols, count);
  coefs_.append(coefs, count);
  std::size_t kept = count;
  if (hasRepeats(cols, count, seen)) {
    kept = sumRepeats(cols_.data() + start, coefs_.data() + start, count);
    cols_.resize(start + kept);
    coefs_.resize(start + kept);
  }
  const auto length = static_cast<std::uint32_t>(kept);
  // A row equal to the last one gives back its copy and points at the last row's stretch with
  // capacity 0, adding nothing to inUse_. For example, a range kept as two rows stores its entries
  // only once.
  if (repeatsLastRow(start, kept)) {
    cols_.resize(start);
    coefs_.resize(start);
    extents_.push_back({extents_.back().start, length, 0});
    return;
  }
  // A new row owns a stretch exactly as long as its entries, with no room to spare.
  extents_.push_back({start, length, length});
  inUse_ += kept;
}

// Bit for bit, so that a sharing row reads the very values it was given (-0.0 as -0.0).
bool RowEntries::repeatsLastRow(std::size_t start, std::size_t count) const {
  if (extents_.empty() || count == 0) {
    return false;
  }
  const Extent& last = extents_.back();
  // A row that itself shares is never matched, so a third equal row gets its own stretch: sharing
  // links at most two rows.
  return !sharesStretch(last) && last.length == count &&
         std::memcmp(cols_.data() + last.start, cols_.data() + start, count * sizeof(int)) == 0 &&
         std::memcmp(coefs_.data() + last.start, coefs_.data() + start, count * sizeof(double)) ==
             0;
}

void RowEntries::takeOwnStretch(std::size_t row) {
  Extent& extent = extents_[row];
  if (row + 1 < extents_.size() && sharesStretch(extents_[row + 1])) {
    // When the next row shares this row's stretch, the stretch and its capacity pass to it, so
    // that row keeps reading unchanged entries.
    extents_[row + 1].capacity = std::exchange(extent.capacity, 0);
  }
  // Either this row shared from the start or it just handed its stretch on. In both cases it
  // copies its entries to a new stretch at the end, and those entries now count as in use.
  if (sharesStretch(extent)) {
    moveToEnd(extent, extent.length);
    inUse_ += extent.length;
  }
}

void RowEntries::append(std::size_t row, int col, double coef) {
  takeOwnStretch(row);
  Extent& extent = extents_[row];
  // Appending a row's last column again adds to its coefficient. Only the last entry is compared;
  // earlier entries are not searched.
  if (extent.length > 0 && cols_[extent.start + extent.length - 1] == col) {
    coefs_[extent.start + extent.length - 1] += coef;
    return;
  }
  if (extent.length == extent.capacity) {
    // A full stretch at least doubles, starting at 4, so its capacity goes 0, 4, 8, 16.
    moveToEnd(extent, std::max<std::size_t>(4, 2 * std::size_t{extent.length}));
  }
  cols_[extent.start + extent.length] = col;
  coefs_[extent.start + extent.length] = coef;
  ++extent.length;
  ++inUse_;
  // Repacks once the entries of left-behind stretches outnumber the entries in use.
  if (unused_ > inUse_) {
    compact();
  }
}

void RowEntries::moveToEnd(Extent& extent, std::size_t capacity) {
  // A stretch already at the pool's end grows where it is, so nothing is copied or left behind.
  const std::size_t start =
      extent.start + extent.capacity == cols_.size() ? extent.start : cols_.size();
  // Both arrays grow or neither: the pool's entries and coefficients stay side by side.
  cols_.reserveGrowing(start + capacity);
  coefs_.reserveGrowing(start + capacity);
  cols_.resize(start + capacity);
  coefs_.resize(start + capacity);
  if (start != extent.start) {
    // The new stretch starts at or after the old pool end, so the copy never overlaps the old
    // stretch.
    std::copy_n(cols_.data() + extent.start, extent.length, cols_.data() + start);
    std::copy_n(coefs_.data() + extent.start, extent.length, coefs_.data() + start);
    // The old stretch's whole capacity is left behind, not just its length.
    unused_ += extent.capacity;
    extent.start = start;
  }
  extent.capacity = static_cast<std::uint32_t>(capacity);
}

void RowEntries::dropRowsAfter(const Mark& mark) {
  extents_.resize(mark.rows);
  cols_.resize(mark.entries);
  coefs_.resize(mark.entries);
  inUse_ = mark.inUse;
}

// A row append changed owns its stretch, so that what it drops is its own.
void RowEntries::dropColumnsFrom(std::size_t row, int firstCol) {
  Extent& extent = extents_[row];
  // Walks back from the end while the columns are at or above firstCol. It depends on append
  // having put those columns last, and the first lower column stops it.
  while (extent.length > 0 && cols_[extent.start + extent.length - 1] >= firstCol) {
    --extent.length;
    --inUse_;
  }
}

void RowEntries::compact() {
  shrink(extents_);
  // When every pool entry is read, nothing was left behind, so only spare capacity is given back.
  if (cols_.size() == inUse_) {
    shrink(cols_);
    shrink(coefs_);
    return;
  }
  PodArray<int> cols;
  PodArray<double> coefs;
  cols.reserve(inUse_);
  coefs.reserve(inUse_);
  for (std::size_t row = 0; row < extents_.size(); ++row) {
    Extent& extent = extents_[row];
    if (sharesStretch(extent)) {
      // A sharing row takes the new start of the row before it, which this loop has just set. Row
      // 0 never shares, because sharing needs a row before it.
      extent.start = extents_[row - 1].start;
      continue;
    }
    const std::size_t from = extent.start;
    extent.start = cols.size();
    cols.append(cols_.data() + from, extent.length);
    coefs.append(coefs_.data() + from, extent.length);
    // After packing, each owning row's capacity equals its length, so the next append to it moves
    // it to the end.
    extent.capacity = extent.length;
  }
  cols_ = std::move(cols);
  coefs_ = std::move(coefs);
  unused_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Item values
// ---------------------------------------------------------------------------------------------

bool ItemValues::allCommon(const double* given, std::size_t count) const {
  for (std::size_t k = 0; k < count; ++k) {
    // memcmp compares bit patterns, so -0.0 differs from 0.0, while a NaN equals an identical NaN.
    if (std::memcmp(&given[k], &common_, sizeof(double)) != 0) {
      return false;
    }
  }
  return true;
}

void ItemValues::append(const double* given, std::size_t count, double fallback) {
  if (count == 0) {
    return;
  }
  if (values_.empty()) {
    if (size_ == 0) {
      // The first values appended choose common_. For example, appending lb 0,0,0 keeps values_
      // empty with size 3; appending 0,5 next expands the storage to 0,0,0,0,5.
      common_ = given != nullptr ? given[0] : fallback;
    }
    // With no values given every new value is fallback, so comparing that one value is enough.
    if (given != nullptr ? allCommon(given, count) : allCommon(&fallback, 1)) {
      size_ += count;
      return;
    }
    values_.reserve(size_ + count);
    // Switching to per-item storage first fills the earlier items with common_, so indices stay
    // aligned.
    values_.append(size_, common_);
  } else {
    makeRoom(values_, count);
  }
  if (given != nullptr) {
    values_.append(given, count);
  } else {
    values_.append(count, fallback);
  }
  size_ += count;
}

void ItemValues::truncate(std::size_t count) {
  if (count >= size_) {
    return;
  }
  if (!values_.empty()) {
    // While every item still shares one value, only size_ changes.
    values_.resize(count);
  }
  size_ = count;
}

// ---------------------------------------------------------------------------------------------
// Columns, rows, objectives, model
// ---------------------------------------------------------------------------------------------

namespace {

template <typename Value>
Value valueOf(const std::map<int, Value>& values, int key, Value fallback) {
  const auto it = values.find(key);
  return it != values.end() ? it->second : fallback;
}

}  // namespace

double StoredColumns::limit(int col) const {
  // Columns with no entry in limits read 0.
  return valueOf(limits, col, 0.0);
}

RowView StoredRows::view(std::size_t row) const {
  RowView view{type[row], rhs[row], range[row], entries.cols(row), entries.coefs(row), -1, 0};
  // Indicators are looked up only when any exist; otherwise the view keeps -1 and 0.
  if (!indicators.empty()) {
    if (const auto it = indicators.find(static_cast<int>(row)); it != indicators.end()) {
      view.indicatorCol = it->second.col;
      view.complement = it->second.complement;
    }
  }
  return view;
}

void StoredObjective::spanColumns(std::size_t ncols) {
  // Room is made for exactly the added columns, whose coefficients are 0.
  makeRoom(coefs, ncols - coefs.size());
  coefs.resize(ncols, 0.0);
}

void StoredModel::compact() {
  columns.lb.compact();
  columns.ub.compact();
  shrink(columns.type);
  columns.names.compact();
  shrink(rows.type);
  shrink(rows.rhs);
  rows.range.compact();
  rows.entries.compact();
  rows.names.compact();
  for (auto& objective : objectives) {
    shrink(objective.coefs);
  }
}

xprs_impl::Model StoredModel::snapshot() const {
  xprs_impl::Model model;
  // Every column's bounds, type, limit and name are copied, so the snapshot stays valid after the
  // stored model changes.
  for (std::size_t j = 0; j < columns.size(); ++j) {
    model.columns.push_back({columns.lb[j], columns.ub[j], columns.type[j],
                             columns.limit(static_cast<int>(j)), std::string(columns.names[j])});
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RowView row = rows.view(i);
    xprs_impl::Row& copy = model.rows.emplace_back();
    copy.type = row.type;
    copy.rhs = row.rhs;
    copy.range = row.range;
    // Entries are copied out of the pool, so two sharing rows become separate copies.
    copy.cols.assign(row.cols.begin(), row.cols.end());
    copy.coefs.assign(row.coefs.begin(), row.coefs.end());
    // Rows without quadratic terms or a formula get empty ones.
    copy.quad = valueOf(rows.quad, static_cast<int>(i), {});
    copy.formula = valueOf(rows.formulas, static_cast<int>(i), {});
    copy.name = rows.names[i];
    copy.indicatorCol = row.indicatorCol;
    copy.complement = row.complement;
  }
  for (const StoredObjective& objective : objectives) {
    xprs_impl::Objective& copy = model.objectives.emplace_back();
    copy.coefs = objective.coefs;
    // Objectives stored over fewer columns are padded with 0 up to the column count.
    copy.coefs.resize(columns.size(), 0.0);
    copy.negatedConstant = objective.negatedConstant;
    copy.intControls = objective.intControls;
    copy.dblControls = objective.dblControls;
    copy.name = objective.name;
  }
  model.sense = sense;
  model.quadObjective = quadObjective;
  model.sets = sets;
  return model;
}

}  // namespace xprs_impl
