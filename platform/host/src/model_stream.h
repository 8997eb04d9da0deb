// The stream of a model read: the bytes the reading child sends and the program takes. One type per
// section writes it, in the child from what CoinUtils' readers hold, and takes it, in the program,
// checked, into the kelRec; a change to a section is a change to its type. In order:
//   ModelHeader       a refusal and its message, or the model's names, sense, offset and infinity;
//   ColumnSection     the columns and the linear objective;
//   RowSection        the rows and their entries;
//   SetSection        the special ordered sets;
//   QuadraticSection  the quadratic objective, if any;
//   ReadExtent        whether an MPS read took the whole file;
//   ObjsenseTrailer   whether CoinMpsIO ignored an OBJSENSE MAX section.
// Columns and rows go as their count, then in batches of kStreamBatch (the last one holds what is
// left), each batch array by array, so that neither side makes a call per number.
#pragma once

#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <CoinTypes.hpp>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kel_rec.h"
#include "model_wire.h"

namespace host {

enum class ModelFormat { kMps, kLp };

// The most columns or rows in one batch of the stream.
constexpr std::size_t kStreamBatch = 1024;

// The size of the batch that starts at item first, of count in all.
constexpr std::size_t streamBatchSize(std::size_t first, std::size_t count) {
  return count - first < kStreamBatch ? count - first : kStreamBatch;
}

// A byte 1 and the reader's one-line refusal, which ends the stream, or a byte 0 and the header.
struct ModelHeader {
  std::string problemName;
  std::string objectiveName;
  bool maximise = false;
  double offset = 0.0;    // the objective offset as the reader gives it
  double infinity = 0.0;  // the reader's

  void write(WireWriter& out) const;
  static void writeRefusal(const std::string& message, WireWriter& out);
  // Throws InputError with the reader's message for a refusal.
  static ModelHeader take(WireReader& in);
};

namespace stream_detail {

// Puts the lengths of a batch's names and gives the names, whose characters the caller puts.
template <typename NameOf>
std::array<std::string_view, kStreamBatch> writeNameLengths(std::size_t first, std::size_t size,
                                                            const NameOf& nameOf, WireWriter& out) {
  std::array<std::string_view, kStreamBatch> names;
  std::array<std::uint32_t, kStreamBatch> lengths{};
  for (std::size_t k = 0; k < size; ++k) {
    // A name the stream cannot carry whole is cut; no reader makes one that long.
    names[k] = std::string_view(nameOf(static_cast<int>(first + k)))
                   .substr(0, std::numeric_limits<std::uint32_t>::max());
    lengths[k] = static_cast<std::uint32_t>(names[k].size());
  }
  out.putArray(lengths.data(), size);
  return names;
}

}  // namespace stream_detail

// Per batch: lower bounds, upper bounds, objective coefficients, type codes (those of the readers'
// integerColumns()), name lengths, names.
class ColumnSection {
 public:
  // Both readers offer columns and the linear objective under the same names.
  template <typename Reader>
  static void write(const Reader& reader, WireWriter& out);
  static void take(WireReader& in, double infinity, kelRec& model);
};

// The count of all entries and that of all names' characters, then per batch: lower bounds, upper
// bounds, entry counts, name lengths, then per row its name, its entries' columns and their
// coefficients. They are taken into one array of starts, one of columns and one of coefficients.
class RowSection {
 public:
  template <typename Reader>
  static void write(const Reader& reader, WireWriter& out);
  static void take(WireReader& in, double infinity, kelRec& model);
};

// Their count, then per set its type, its members and its weights when given.
class SetSection {
 public:
  template <typename Set>
  static void write(int count, Set* const* sets, WireWriter& out);
  static void take(WireReader& in, kelRec& model);
};

// The quadratic objective as CoinMpsIO's readQuadraticMps gives it: one triangle of Q by columns.
struct QuadraticRead {
  std::unique_ptr<CoinBigIndex[]> starts;
  std::unique_ptr<int[]> columns;
  std::unique_ptr<double[]> elements;
  std::string failure;  // why it could not be read
};

// 0 for none; 1 and the column starts, the entries' other columns and their coefficients; 2 and
// why it could not be read.
class QuadraticSection {
 public:
  // read is null for a file without one.
  static void write(const QuadraticRead* read, int columnCount, WireWriter& out);
  static void take(WireReader& in, const std::string& path, kelRec& model);
};

// Whether the read took the whole file; else the card it stopped at or the first one after its
// ENDATA card, that card's number and the ENDATA card's (0 when it stopped before).
struct ReadExtent {
  bool wholeFile = true;
  std::string card;
  std::int32_t number = 0;
  std::int32_t endataNumber = 0;

  void write(WireWriter& out) const;
  // Throws FileFault for a read that dropped part of the file.
  static void take(WireReader& in);
};

// What the child tells, after the model, of an OBJSENSE MAX section: unknown where the reader's
// messages, which tell it, could not be kept or read back.
enum class ObjsenseMax : char { kNotIgnored = 0, kIgnored = 1, kUnknown = 2 };

// The child's last byte, once the model is written.
class ObjsenseTrailer {
 public:
  static void write(ObjsenseMax objsenseMax, WireWriter& out);
  // Throws InputError for an OBJSENSE MAX section that was ignored or may have been: a
  // maximisation is never minimised.
  static void take(WireReader& in, const std::string& path);
};

// The model's sections up to the extent, which extentOf() gives once the rest is written.
template <typename Reader, typename Set, typename ExtentOf>
void writeModel(const ModelHeader& header, const Reader& reader, int setCount, Set* const* sets,
                const QuadraticRead* quadratic, const ExtentOf& extentOf, WireWriter& out) {
  header.write(out);
  ColumnSection::write(reader, out);
  RowSection::write(reader, out);
  SetSection::write(setCount, sets, out);
  QuadraticSection::write(quadratic, reader.getNumCols(), out);
  extentOf().write(out);
}

// The whole stream, trailer included, as the model it holds. Throws InputError for the reader's
// refusal, FileFault for what no model of this program can take, and WireEnd for a stream that
// ends early or that no reader wrote.
kelRec takeModelStream(WireReader& in, ModelFormat format, const std::string& path);

template <typename Reader>
void ColumnSection::write(const Reader& reader, WireWriter& out) {
  const auto count = static_cast<std::size_t>(reader.getNumCols());
  const char* types = reader.integerColumns();
  const std::array<char, kStreamBatch> continuous{};
  out.put<std::int32_t>(reader.getNumCols());
  for (std::size_t first = 0; first < count; first += kStreamBatch) {
    const std::size_t size = streamBatchSize(first, count);
    out.putArray(reader.getColLower() + first, size);
    out.putArray(reader.getColUpper() + first, size);
    out.putArray(reader.getObjCoefficients() + first, size);
    out.putArray(types != nullptr ? types + first : continuous.data(), size);
    const auto names = stream_detail::writeNameLengths(
        first, size, [&reader](int j) { return reader.columnName(j); }, out);
    for (std::size_t k = 0; k < size; ++k) {
      out.putChars(names[k]);
    }
  }
}

// A matrix's rows as arrays: row i's entries are k = starts[i] .. starts[i] + lengths[i] - 1.
struct RowArrays {
  const CoinBigIndex* starts = nullptr;
  const int* lengths = nullptr;
  const int* indices = nullptr;
  const double* elements = nullptr;
  CoinBigIndex entryCount = 0;
};

RowArrays rowArraysOf(const CoinPackedMatrix& byRow);

// The rows of a column-ordered matrix, in column order within each row, in four plain arrays:
// what CoinPackedMatrix's row copy holds, without its spare room and passes.
class RowCopy {
 public:
  explicit RowCopy(const CoinPackedMatrix& byColumn);
  RowArrays arrays() const;

 private:
  std::vector<CoinBigIndex> starts_;
  std::vector<int> lengths_;
  std::vector<int> indices_;
  std::vector<double> elements_;
};

// The reader's row copy of the matrix is made only now, while the program takes the columns:
// CoinLpIO holds its matrix by rows, CoinMpsIO by columns.
template <typename Reader>
void RowSection::write(const Reader& reader, WireWriter& out) {
  std::optional<RowCopy> copy;
  RowArrays rows;
  if constexpr (std::is_same_v<Reader, CoinMpsIO>) {
    rows = copy.emplace(*reader.getMatrixByCol()).arrays();
  } else {
    rows = rowArraysOf(*reader.getMatrixByRow());
  }
  const auto count = static_cast<std::size_t>(reader.getNumRows());
  out.put<std::int32_t>(reader.getNumRows());
  out.put<std::int64_t>(rows.entryCount);
  std::int64_t nameChars = 0;
  for (int i = 0; i < reader.getNumRows(); ++i) {
    nameChars += static_cast<std::int64_t>(std::string_view(reader.rowName(i)).size());
  }
  out.put(nameChars);
  for (std::size_t first = 0; first < count; first += kStreamBatch) {
    const std::size_t size = streamBatchSize(first, count);
    out.putArray(reader.getRowLower() + first, size);
    out.putArray(reader.getRowUpper() + first, size);
    out.putArray(rows.lengths + first, size);
    const auto names = stream_detail::writeNameLengths(
        first, size, [&reader](int i) { return reader.rowName(i); }, out);
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t i = first + k;
      const CoinBigIndex start = rows.starts[i];
      const auto length = static_cast<std::size_t>(rows.lengths[i]);
      out.putChars(names[k]);
      out.putArray(rows.indices + start, length);
      out.putArray(rows.elements + start, length);
    }
  }
}

template <typename Set>
void SetSection::write(int count, Set* const* sets, WireWriter& out) {
  out.put<std::int32_t>(count);
  for (int s = 0; s < count; ++s) {
    const Set& set = *sets[s];
    const auto members = static_cast<std::size_t>(set.numberEntries());
    out.put<std::int32_t>(set.setType());
    out.put<std::int32_t>(set.numberEntries());
    out.putArray(set.which(), members);
    out.put<char>(set.weights() != nullptr);
    if (set.weights() != nullptr) {
      out.putArray(set.weights(), members);
    }
  }
}

}  // namespace host
