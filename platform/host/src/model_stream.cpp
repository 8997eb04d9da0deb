// The stream of a model read, both halves: see model_stream.h for its sections. The reading half
// checks as it takes, so that a model this program cannot take is refused with what is wrong with
// it, and a stream no reader wrote ends in WireEnd instead of a model.
#include "model_stream.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "input_error.h"
#include "printable_text.h"
#include "read_fault.h"

namespace host {

namespace {

// Where the stream says what it holds.
enum class Outcome : unsigned char { kModel = 0, kRefused = 1 };
enum class QuadraticKind : unsigned char { kNone = 0, kRead = 1, kUnreadable = 2 };

// Text of the file in a message: escaped and cut short.
std::string shown(std::string_view text) {
  constexpr std::size_t kShownLength = 60;
  return printable(text, kShownLength);
}

std::string nameText(std::string_view name) {
  return "\"" + shown(name) + "\"";
}

// CoinLpIO reads a number too large for a double as infinite, CoinMpsIO as the largest double:
// either is refused where a finite number is needed.
bool overflowed(double value) {
  return !std::isfinite(value) || std::fabs(value) == std::numeric_limits<double>::max();
}

// The description of the value is built only for a refusal: these checks run on every entry.
template <typename Describe>
void requireFinite(double value, const Describe& what) {
  if (overflowed(value)) {
    throw FileFault(what() + " is " + (std::isnan(value) ? "NaN" : "infinite") + ".");
  }
}

template <typename Describe>
void requireNumber(double value, const Describe& what) {
  if (std::isnan(value)) {
    throw FileFault(what() + " is NaN.");
  }
}

// An index the reader gave that lies outside the model: the stream is not a reader's.
void requireColumn(std::size_t index, std::size_t columnCount) {
  if (index >= columnCount) {
    throw WireEnd();
  }
}

double fromCoin(double value, double infinity) {
  if (value >= infinity) {
    return kelRec::kInfinity;
  }
  return value <= -infinity ? -kelRec::kInfinity : value;
}

// The column type codes of both readers' integerColumns(); empty for a code of neither.
std::optional<kelRec::ColumnType> columnType(char code, const kelRec::Column& column) {
  switch (code) {
    case 0:
      return kelRec::ColumnType::kContinuous;
    case 1:
      return column.lower == 0.0 && column.upper == 1.0 ? kelRec::ColumnType::kBinary
                                                        : kelRec::ColumnType::kInteger;
    case 3:
      return kelRec::ColumnType::kSemiContinuous;
    case 4:
      return kelRec::ColumnType::kSemiInteger;
    default:
      return std::nullopt;
  }
}

// A count from the stream is a claim until its items arrive: room for at most kClaimedBytes is
// taken on its word, enough for the largest models at once; beyond it a vector grows with what
// arrives, so that a broken count cannot ask for more than was sent.
constexpr std::size_t kClaimedBytes = 64 << 20;

template <typename T>
void reserveClaimed(std::vector<T>& items, std::size_t count) {
  items.reserve(std::min(count, kClaimedBytes / sizeof(T)));
}

// Room for a batch of more items, of count in all: never more than count, so that the vector
// ends at its size (what it grows by beyond it would stay unused beside the solver all the solve).
template <typename T>
void roomForBatch(std::vector<T>& items, std::size_t more, std::size_t count) {
  if (items.size() + more > items.capacity()) {
    items.reserve(std::min(count, std::max(items.size() + more, 2 * items.capacity())));
  }
}

// One batch's arrays of the stream, read whole before its items are built.
template <typename T>
class BatchArray {
 public:
  void read(WireReader& in, std::size_t size) { in.getArray(values_.data(), size); }
  T operator[](std::size_t k) const { return values_[k]; }

 private:
  std::array<T, kStreamBatch> values_{};
};

struct ColumnBatch {
  BatchArray<double> lower;
  BatchArray<double> upper;
  BatchArray<double> objective;
  BatchArray<char> types;
  BatchArray<std::uint32_t> nameLengths;

  void read(WireReader& in, std::size_t size) {
    lower.read(in, size);
    upper.read(in, size);
    objective.read(in, size);
    types.read(in, size);
    nameLengths.read(in, size);
  }
};

void setBounds(kelRec::Row& row, double lower, double upper) {
  using Sense = kelRec::RowSense;
  const bool hasLower = lower > -kelRec::kInfinity;
  const bool hasUpper = upper < kelRec::kInfinity;
  if (hasLower && hasUpper) {
    row.sense = lower == upper ? Sense::kEqual : Sense::kRanged;
    row.rhs = lower;
    row.range = upper - lower;
  } else if (hasLower) {
    row.sense = Sense::kGreaterEqual;
    row.rhs = lower;
  } else if (hasUpper) {
    row.sense = Sense::kLessEqual;
    row.rhs = upper;
  } else {
    row.sense = Sense::kFree;
  }
}

struct RowBatch {
  BatchArray<double> lower;
  BatchArray<double> upper;
  BatchArray<std::int32_t> lengths;
  BatchArray<std::uint32_t> nameLengths;

  void read(WireReader& in, std::size_t size) {
    lower.read(in, size);
    upper.read(in, size);
    lengths.read(in, size);
    nameLengths.read(in, size);
  }
};

// A row's name, at the end of the rows' names.
void takeRowName(WireReader& in, std::uint32_t length, kelRec::NameTable& names) {
  const std::string name = in.getChars(length);
  if (!names.fits(name)) {
    throw FileFault("its rows' names take more than " +
                    std::to_string(kelRec::NameTable::kMaxChars) + " characters.");
  }
  names.append(name);
}

// The count of all rows' entries, which bounds what the rows can claim, or of their names'
// characters.
std::size_t takeTotal(WireReader& in) {
  const auto count = in.get<std::int64_t>();
  if (count < 0) {
    throw WireEnd();
  }
  return static_cast<std::size_t>(count);
}

// A row's entries as they arrive, at the end of the model's row entries, each checked. Of
// entryCount in all, the entries take room once, however many rows there are.
void takeEntries(WireReader& in, std::int32_t claimedLength, std::size_t entryCount,
                 kelRec& model) {
  kelRec::RowEntries& entries = model.rowEntries;
  const std::size_t first = entries.columns.size();
  // A row has at most one entry per column, and none beyond the count of all: that bounds what a
  // broken stream can ask for.
  if (claimedLength < 0 || static_cast<std::size_t>(claimedLength) > model.columns.size() ||
      static_cast<std::size_t>(claimedLength) > entryCount - first) {
    throw WireEnd();
  }
  const auto length = static_cast<std::size_t>(claimedLength);
  roomForBatch(entries.columns, length, entryCount);
  roomForBatch(entries.values, length, entryCount);
  entries.columns.resize(first + length);
  entries.values.resize(first + length);
  in.getArray(entries.columns.data() + first, length);
  in.getArray(entries.values.data() + first, length);
  entries.starts.push_back(first + length);
  const std::size_t columnCount = model.columns.size();
  for (std::size_t k = first; k < first + length; ++k) {
    requireColumn(static_cast<std::size_t>(entries.columns[k]), columnCount);
    requireFinite(entries.values[k], [&] {
      return "the coefficient of column " + nameText(model.columns[entries.columns[k]].name) +
             " in row " + nameText(model.rowNames[model.rowNames.size() - 1]);
    });
  }
}

std::string stemOf(const std::string& path) {
  std::string stem = std::filesystem::path(path).filename().string();
  return stem.substr(0, stem.find('.'));
}

}  // namespace

RowArrays rowArraysOf(const CoinPackedMatrix& byRow) {
  return {byRow.getVectorStarts(), byRow.getVectorLengths(), byRow.getIndices(),
          byRow.getElements(), byRow.getNumElements()};
}

// One pass counts each row's entries, one puts each entry at its row's next place.
RowCopy::RowCopy(const CoinPackedMatrix& byColumn)
    : starts_(static_cast<std::size_t>(byColumn.getNumRows()) + 1),
      lengths_(static_cast<std::size_t>(byColumn.getNumRows())),
      indices_(static_cast<std::size_t>(byColumn.getNumElements())),
      elements_(static_cast<std::size_t>(byColumn.getNumElements())) {
  const CoinBigIndex* columnStarts = byColumn.getVectorStarts();
  const int* columnLengths = byColumn.getVectorLengths();
  const int* rows = byColumn.getIndices();
  const double* values = byColumn.getElements();
  const int columnCount = byColumn.getNumCols();
  for (int j = 0; j < columnCount; ++j) {
    for (CoinBigIndex k = columnStarts[j]; k < columnStarts[j] + columnLengths[j]; ++k) {
      ++lengths_[static_cast<std::size_t>(rows[k])];
    }
  }
  for (std::size_t i = 0; i < lengths_.size(); ++i) {
    starts_[i + 1] = starts_[i] + lengths_[i];
    lengths_[i] = 0;
  }
  for (int j = 0; j < columnCount; ++j) {
    for (CoinBigIndex k = columnStarts[j]; k < columnStarts[j] + columnLengths[j]; ++k) {
      const auto i = static_cast<std::size_t>(rows[k]);
      const auto at = static_cast<std::size_t>(starts_[i] + lengths_[i]++);
      indices_[at] = j;
      elements_[at] = values[k];
    }
  }
}

RowArrays RowCopy::arrays() const {
  return {starts_.data(), lengths_.data(), indices_.data(), elements_.data(),
          static_cast<CoinBigIndex>(indices_.size())};
}

void ModelHeader::write(WireWriter& out) const {
  out.put(Outcome::kModel);
  out.putText(problemName);
  out.putText(objectiveName);
  out.put<char>(maximise);
  out.put(offset);
  out.put(infinity);
}

void ModelHeader::writeRefusal(const std::string& message, WireWriter& out) {
  out.put(Outcome::kRefused);
  out.putText(message);
}

ModelHeader ModelHeader::take(WireReader& in) {
  const auto outcome = in.get<Outcome>();
  if (outcome == Outcome::kRefused) {
    throw InputError(in.getText());
  }
  if (outcome != Outcome::kModel) {
    throw WireEnd();
  }
  ModelHeader header;
  header.problemName = in.getText();
  header.objectiveName = in.getText();
  header.maximise = in.get<char>() != 0;
  header.offset = in.get<double>();
  header.infinity = in.get<double>();
  return header;
}

// Columns and the linear objective, each at its place as it arrives. A type code this program
// does not know is refused only after every column's numbers are checked.
void ColumnSection::take(WireReader& in, double infinity, kelRec& model) {
  const std::size_t count = in.getCount();
  reserveClaimed(model.columns, count);
  reserveClaimed(model.objective, count);
  auto batch = std::make_unique<ColumnBatch>();
  std::optional<std::size_t> unknownType;
  for (std::size_t first = 0; first < count; first += kStreamBatch) {
    const std::size_t size = streamBatchSize(first, count);
    batch->read(in, size);
    roomForBatch(model.columns, size, count);
    roomForBatch(model.objective, size, count);
    for (std::size_t k = 0; k < size; ++k) {
      kelRec::Column& column = model.columns.emplace_back();
      column.name = in.getChars(batch->nameLengths[k]);
      const auto where = [&column] { return "column " + nameText(column.name); };
      requireNumber(batch->lower[k], [&] { return "the lower bound of " + where(); });
      requireNumber(batch->upper[k], [&] { return "the upper bound of " + where(); });
      requireFinite(batch->objective[k], [&] { return "the objective coefficient of " + where(); });
      column.lower = fromCoin(batch->lower[k], infinity);
      column.upper = fromCoin(batch->upper[k], infinity);
      model.objective.push_back(batch->objective[k]);
      const std::optional<kelRec::ColumnType> type = columnType(batch->types[k], column);
      if (type) {
        column.type = *type;
      } else if (!unknownType) {
        unknownType = first + k;
      }
    }
  }
  if (unknownType) {
    throw FileFault("column " + nameText(model.columns[*unknownType].name) +
                    " has a type this program does not know.");
  }
}

void RowSection::take(WireReader& in, double infinity, kelRec& model) {
  const std::size_t count = in.getCount();
  const std::size_t entryCount = takeTotal(in);
  // Names have the room their count claims; unlike entries, their characters are not checked
  // against it: each arrives whole with its length.
  const std::size_t nameChars = takeTotal(in);
  model.rowNames.chars.reserve(std::min(nameChars, kClaimedBytes));
  reserveClaimed(model.rows, count);
  reserveClaimed(model.rowNames.ends, count);
  reserveClaimed(model.rowEntries.starts, count + 1);
  reserveClaimed(model.rowEntries.columns, entryCount);
  reserveClaimed(model.rowEntries.values, entryCount);
  auto batch = std::make_unique<RowBatch>();
  for (std::size_t first = 0; first < count; first += kStreamBatch) {
    const std::size_t size = streamBatchSize(first, count);
    batch->read(in, size);
    roomForBatch(model.rows, size, count);
    roomForBatch(model.rowNames.ends, size, count);
    roomForBatch(model.rowEntries.starts, size, count + 1);
    for (std::size_t k = 0; k < size; ++k) {
      kelRec::Row& row = model.rows.emplace_back();
      takeRowName(in, batch->nameLengths[k], model.rowNames);
      const std::string_view name = model.rowNames[model.rowNames.size() - 1];
      const auto where = [name] { return "row " + nameText(name); };
      // Unchecked, a NaN bound would leave the row free.
      requireNumber(batch->lower[k], [&] { return "the lower bound of " + where(); });
      requireNumber(batch->upper[k], [&] { return "the upper bound of " + where(); });
      setBounds(row, fromCoin(batch->lower[k], infinity), fromCoin(batch->upper[k], infinity));
      takeEntries(in, batch->lengths[k], entryCount, model);
    }
  }
  if (model.rowEntries.columns.size() != entryCount) {
    throw WireEnd();
  }
}

// A set without weights gets the weights 1, 2, ... in member order.
void SetSection::take(WireReader& in, kelRec& model) {
  const std::size_t count = in.getCount();
  for (std::size_t s = 0; s < count; ++s) {
    kelRec::Sos sos;
    sos.type = in.get<std::int32_t>();
    const std::size_t members = in.getCount();
    if (members > model.columns.size()) {
      throw WireEnd();
    }
    sos.columns.resize(members);
    in.getArray(sos.columns.data(), members);
    for (const int column : sos.columns) {
      requireColumn(static_cast<std::size_t>(column), model.columns.size());
    }
    sos.weights.resize(members);
    if (in.get<char>() != 0) {
      in.getArray(sos.weights.data(), members);
    } else {
      for (std::size_t k = 0; k < members; ++k) {
        sos.weights[k] = static_cast<double>(k) + 1.0;
      }
    }
    for (std::size_t k = 0; k < members; ++k) {
      requireFinite(sos.weights[k], [&] {
        return "the weight of member " + std::to_string(k + 1) + " of set " + std::to_string(s + 1);
      });
    }
    model.sets.push_back(std::move(sos));
  }
}

void QuadraticSection::write(const QuadraticRead* read, int columnCount, WireWriter& out) {
  if (read == nullptr) {
    out.put(QuadraticKind::kNone);
  } else if (!read->failure.empty()) {
    out.put(QuadraticKind::kUnreadable);
    out.putText(read->failure);
  } else {
    const auto entries = static_cast<std::size_t>(read->starts[columnCount]);
    out.put(QuadraticKind::kRead);
    for (int j = 0; j <= columnCount; ++j) {
      out.put<std::int64_t>(read->starts[j]);
    }
    out.putArray(read->columns.get(), entries);
    out.putArray(read->elements.get(), entries);
  }
}

// The file's Q is one triangle of a symmetric matrix in c'x + 1/2 x'Qx: an off-diagonal entry
// is the coefficient of x_j x_k, a diagonal one twice the coefficient of x_j^2.
void QuadraticSection::take(WireReader& in, const std::string& path, kelRec& model) {
  const auto kind = in.get<QuadraticKind>();
  if (kind == QuadraticKind::kNone) {
    return;
  }
  if (kind == QuadraticKind::kUnreadable) {
    throw InputError(cannotRead(path) + ": " + in.getText());
  }
  const std::size_t columns = model.columns.size();
  std::vector<std::int64_t> starts(columns + 1);
  in.getArray(starts.data(), starts.size());
  for (std::size_t j = 0; j < columns; ++j) {
    for (auto k = starts[j]; k < starts[j + 1]; ++k) {
      const auto other = in.get<std::int32_t>();
      requireColumn(static_cast<std::size_t>(other), columns);
      model.quadraticObjective.push_back({static_cast<int>(j), other, 0.0});
    }
  }
  for (kelRec::QuadraticTerm& term : model.quadraticObjective) {
    const auto element = in.get<double>();
    requireFinite(element, [&] {
      return "the quadratic objective coefficient of columns " +
             nameText(model.columns[term.first].name) + " and " +
             nameText(model.columns[term.second].name);
    });
    term.value = term.first == term.second ? element / 2 : element;
  }
}

void ReadExtent::write(WireWriter& out) const {
  out.put<char>(wholeFile);
  if (!wholeFile) {
    out.putText(card);
    out.put(number);
    out.put(endataNumber);
  }
}

// A section header starts in the card's first column; a data card begins with a blank.
void ReadExtent::take(WireReader& in) {
  if (in.get<char>() != 0) {
    return;
  }
  const std::string card = in.getText();
  const auto number = std::to_string(in.get<std::int32_t>());
  const auto endataNumber = in.get<std::int32_t>();
  std::string dropped = "line " + number;
  if (!card.empty() && !std::isspace(static_cast<unsigned char>(card[0]))) {
    const std::string_view section = std::string_view(card).substr(0, card.find_first_of(" \t"));
    dropped = "its " + shown(section) + " section at line " + number;
  }
  if (endataNumber > 0) {
    dropped += ", after its ENDATA line " + std::to_string(endataNumber) + ",";
  }
  throw FileFault("the MPS reader would drop " + dropped + " and everything after it.");
}

void ObjsenseTrailer::write(ObjsenseMax objsenseMax, WireWriter& out) {
  out.put(objsenseMax);
}

void ObjsenseTrailer::take(WireReader& in, const std::string& path) {
  switch (in.get<ObjsenseMax>()) {
    case ObjsenseMax::kNotIgnored:
      return;
    case ObjsenseMax::kIgnored:
      throw InputError(cannotRead(path) +
                       ": the MPS reader ignores its OBJSENSE MAX section; give the model as a "
                       "minimisation or in LP format.");
    default:
      throw InputError(cannotRead(path) +
                       ": the messages of the MPS reader, which tell whether it ignores an "
                       "OBJSENSE MAX section, could not be kept.");
  }
}

kelRec takeModelStream(WireReader& in, ModelFormat format, const std::string& path) {
  const ModelHeader header = ModelHeader::take(in);
  kelRec model;
  model.name = header.problemName.empty() ? stemOf(path) : header.problemName;
  model.objectiveName = header.objectiveName;
  model.maximise = header.maximise;
  ColumnSection::take(in, header.infinity, model);
  RowSection::take(in, header.infinity, model);
  // CoinLpIO turns a maximisation into a minimisation by negating the coefficients; the constant
  // stays as the file writes it. An MPS objective row's right-hand side is the negated constant.
  if (model.maximise) {
    for (double& coefficient : model.objective) {
      coefficient = -coefficient;
    }
  }
  model.objectiveConstant = format == ModelFormat::kMps ? -header.offset : header.offset;
  SetSection::take(in, model);
  QuadraticSection::take(in, path, model);
  ReadExtent::take(in);
  // A misplaced ENDATA card makes CoinMpsIO stop before anything, and call that a success.
  if (format == ModelFormat::kMps && model.columns.empty()) {
    throw FileFault("the MPS reader found no columns in it.");
  }
  requireFinite(model.objectiveConstant, [] { return std::string("the objective constant"); });
  ObjsenseTrailer::take(in, path);
  return model;
}

}  // namespace host
