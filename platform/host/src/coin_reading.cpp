#include "coin_reading.h"

#include <CoinError.hpp>
#include <CoinFileIO.hpp>
#include <CoinLpIO.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "input_error.h"
#include "printable_text.h"

namespace host {

namespace {

// The readers' messages in one line each, without their markers.
std::string oneLine(std::string text) {
  for (const std::string_view marker : {"### ERROR: ", "### "}) {
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
      text.erase(at, marker.size());
    }
  }
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

// Keeps the readers quiet: the first error and warning are kept for the report, nothing is
// printed, and no message aborts the program.
class CapturingHandler : public CoinMessageHandler {
 public:
  CapturingHandler() { setPrefix(false); }

  int print() override {
    const char severity = currentMessage().severity();
    if (severity != 'E' && severity != 'S' && severity != 'W') {
      return 0;
    }
    std::string& slot = severity == 'W' ? firstWarning_ : firstError_;
    if (slot.empty()) {
      warnedFirst_ = warnedFirst_ || (severity == 'W' && firstError_.empty());
      slot = messageText();
    }
    return 0;
  }
  void checkSeverity() override {}

  // CoinMpsIO warns of the line it cannot take and then may only say that it gives up ("Returning
  // as too many errors"): a warning that came before the error goes first.
  std::string reason() const {
    if (firstError_.empty()) {
      return firstWarning_;
    }
    return warnedFirst_ ? firstWarning_ + "; " + firstError_ : firstError_;
  }

 private:
  // The message's text fields (a line of the file, a name) may hold any bytes: they are shown
  // escaped and cut short. A message that is one text field as a whole (CoinLpIO's) is cut
  // only where it gets long.
  std::string messageText() const {
    constexpr std::size_t kFieldLength = 60;
    constexpr std::size_t kMessageLength = 200;
    const bool wholeText = std::string_view(currentMessage().message()) == "%s";
    std::string text = messageBuffer();
    for (int i = 0; i < numberStringFields(); ++i) {
      const std::string field = stringValue(i);
      const std::size_t at = field.empty() ? std::string::npos : text.find(field);
      if (at != std::string::npos) {
        text.replace(at, field.size(), printable(field, wholeText ? kMessageLength : kFieldLength));
      }
    }
    return printable(oneLine(text));
  }

  std::string firstError_;
  std::string firstWarning_;
  bool warnedFirst_ = false;
};

// The sets a reader hands over; they become the caller's to delete.
class OwnedSets {
 public:
  OwnedSets(int count, CoinSet** sets) : count_(count), sets_(sets) {}
  ~OwnedSets() {
    for (int s = 0; s < count_; ++s) {
      delete sets_[s];
    }
    delete[] sets_;
  }
  OwnedSets(const OwnedSets&) = delete;
  OwnedSets& operator=(const OwnedSets&) = delete;

  int count() const { return count_; }
  CoinSet* const* sets() const { return sets_; }

 private:
  int count_;
  CoinSet** sets_;
};

// The quadratic objective as readQuadraticMps gives it: one triangle of Q by columns.
struct QuadraticSection {
  std::unique_ptr<CoinBigIndex[]> starts;
  std::unique_ptr<int[]> columns;
  std::unique_ptr<double[]> elements;
  std::string failure;  // why it could not be read
};

// Puts the lengths of a batch's names and gives the names, whose characters the caller puts.
template <typename NameOf>
std::array<std::string_view, kWireBatch> writeNameLengths(std::size_t first, std::size_t size,
                                                          const NameOf& nameOf, WireWriter& out) {
  std::array<std::string_view, kWireBatch> names;
  std::array<std::uint32_t, kWireBatch> lengths{};
  for (std::size_t k = 0; k < size; ++k) {
    // A name the stream cannot carry whole is cut; no reader makes one that long.
    names[k] = std::string_view(nameOf(static_cast<int>(first + k)))
                   .substr(0, std::numeric_limits<std::uint32_t>::max());
    lengths[k] = static_cast<std::uint32_t>(names[k].size());
  }
  out.putArray(lengths.data(), size);
  return names;
}

// Both readers offer columns and the linear objective under the same names.
template <typename Reader>
void writeColumns(const Reader& reader, WireWriter& out) {
  const auto count = static_cast<std::size_t>(reader.getNumCols());
  const char* types = reader.integerColumns();
  const std::array<char, kWireBatch> continuous{};
  out.put<std::int32_t>(reader.getNumCols());
  for (std::size_t first = 0; first < count; first += kWireBatch) {
    const std::size_t size = wireBatchSize(first, count);
    out.putArray(reader.getColLower() + first, size);
    out.putArray(reader.getColUpper() + first, size);
    out.putArray(reader.getObjCoefficients() + first, size);
    out.putArray(types != nullptr ? types + first : continuous.data(), size);
    const auto names = writeNameLengths(
        first, size, [&reader](int j) { return reader.columnName(j); }, out);
    for (std::size_t k = 0; k < size; ++k) {
      out.putChars(names[k]);
    }
  }
}

// The reader builds its row copy of the matrix only now, while the parent takes the columns.
template <typename Reader>
void writeRows(const Reader& reader, WireWriter& out) {
  const CoinPackedMatrix& byRow = *reader.getMatrixByRow();
  const auto count = static_cast<std::size_t>(reader.getNumRows());
  out.put<std::int32_t>(reader.getNumRows());
  for (std::size_t first = 0; first < count; first += kWireBatch) {
    const std::size_t size = wireBatchSize(first, count);
    out.putArray(reader.getRowLower() + first, size);
    out.putArray(reader.getRowUpper() + first, size);
    out.putArray(byRow.getVectorLengths() + first, size);
    const auto names = writeNameLengths(
        first, size, [&reader](int i) { return reader.rowName(i); }, out);
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t i = first + k;
      const CoinBigIndex start = byRow.getVectorStarts()[i];
      const auto length = static_cast<std::size_t>(byRow.getVectorLengths()[i]);
      out.putChars(names[k]);
      out.putArray(byRow.getIndices() + start, length);
      out.putArray(byRow.getElements() + start, length);
    }
  }
}

void writeSets(int count, CoinSet* const* sets, WireWriter& out) {
  out.put<std::int32_t>(count);
  for (int s = 0; s < count; ++s) {
    const CoinSet& set = *sets[s];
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

void writeQuadratic(const QuadraticSection* section, int columnCount, WireWriter& out) {
  if (section == nullptr) {
    out.put(WireQuadratic::kNone);
  } else if (!section->failure.empty()) {
    out.put(WireQuadratic::kUnreadable);
    out.putText(section->failure);
  } else {
    const auto entries = static_cast<std::size_t>(section->starts[columnCount]);
    out.put(WireQuadratic::kRead);
    for (int j = 0; j <= columnCount; ++j) {
      out.put<std::int64_t>(section->starts[j]);
    }
    out.putArray(section->columns.get(), entries);
    out.putArray(section->elements.get(), entries);
  }
}

void writeRefusal(const std::string& message, WireWriter& out) {
  out.put(WireOutcome::kRefused);
  out.putText(message);
}

QuadraticSection readQuadraticSection(CoinMpsIO& mps, const CapturingHandler& handler) {
  CoinBigIndex* starts = nullptr;
  int* columns = nullptr;
  double* elements = nullptr;
  const int errors = mps.readQuadraticMps(nullptr, starts, columns, elements, 0);
  QuadraticSection section{std::unique_ptr<CoinBigIndex[]>(starts),
                           std::unique_ptr<int[]>(columns),
                           std::unique_ptr<double[]>(elements),
                           {}};
  if (errors != 0 || starts == nullptr) {
    section.failure = "bad quadratic objective section" +
                      (handler.reason().empty() ? std::string(".") : ": " + handler.reason());
  }
  return section;
}

// The next line of the input without its line end, of which at most kKeptLength characters are
// kept; false at the end of the input.
bool nextLine(CoinFileInput& input, std::string& line) {
  constexpr std::size_t kKeptLength = 256;
  line.clear();
  std::array<char, 256> chunk{};
  bool any = false;
  while (input.gets(chunk.data(), static_cast<int>(chunk.size())) != nullptr) {
    any = true;
    const std::string_view part(chunk.data());
    line.append(part.substr(0, kKeptLength - std::min(line.size(), kKeptLength)));
    if (part.ends_with('\n')) {
      break;
    }
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  return any;
}

struct Card {
  std::string text;
  std::int32_t number = 0;
};

// The first line after the reader's ENDATA card that is neither blank nor a comment.
std::optional<Card> firstCardAfterEnd(const CoinMpsCardReader& reader) {
  CoinFileInput* input = reader.fileInput();
  if (input == nullptr) {
    return std::nullopt;
  }
  Card card{{}, reader.cardNumber()};
  while (nextLine(*input, card.text)) {
    ++card.number;
    const bool blank = card.text.find_first_not_of(" \t") == std::string::npos;
    if (!blank && !card.text.starts_with('*')) {
      return card;
    }
  }
  return std::nullopt;
}

void writeDroppedCard(const Card& card, std::int32_t endataNumber, WireWriter& out) {
  out.put<char>(false);
  out.putText(card.text);
  out.put(card.number);
  out.put(endataNumber);
}

// CoinMpsIO stops at the first section it does not read (CSECTION, say), and at the first ENDATA
// card whatever follows it (a QUADOBJ section, as some files have), and reports success with the
// model read so far; the parent refuses such a file.
void writeWhereMpsStopped(const CoinMpsIO& mps, WireWriter& out) {
  const CoinMpsCardReader* reader = mps.reader();
  if (reader == nullptr || reader->whichSection() == COIN_EOF_SECTION) {
    out.put<char>(true);
  } else if (reader->whichSection() != COIN_ENDATA_SECTION) {
    writeDroppedCard({reader->card(), reader->cardNumber()}, 0, out);
  } else if (const std::optional<Card> after = firstCardAfterEnd(*reader)) {
    writeDroppedCard(*after, reader->cardNumber(), out);
  } else {
    out.put<char>(true);
  }
}

void writeMps(const std::string& path, WireWriter& out, const std::function<void()>& finished) {
  CoinMpsIO mps;
  CapturingHandler handler;
  mps.passInMessageHandler(&handler);
  int setCount = 0;
  CoinSet** sets = nullptr;
  const int errors = mps.readMps(path.c_str(), "", setCount, sets);
  const OwnedSets ownedSets(setCount, sets);
  if (errors != 0) {
    writeRefusal(
        cannotRead(path) + ": " +
            (handler.reason().empty() ? std::to_string(errors) + " errors" : handler.reason()) +
            ".",
        out);
    return;
  }
  std::unique_ptr<QuadraticSection> quadratic;
  if (mps.reader() != nullptr && mps.reader()->whichSection() == COIN_QUAD_SECTION) {
    quadratic = std::make_unique<QuadraticSection>(readQuadraticSection(mps, handler));
  }
  out.put(WireOutcome::kModel);
  out.putText(mps.getProblemName());
  out.putText(mps.getObjectiveName());
  out.put<char>(false);
  out.put(mps.objectiveOffset());
  out.put(mps.getInfinity());
  writeColumns(mps, out);
  writeRows(mps, out);
  writeSets(ownedSets.count(), ownedSets.sets(), out);
  writeQuadratic(quadratic.get(), mps.getNumCols(), out);
  writeWhereMpsStopped(mps, out);
  finished();
}

void writeLp(const std::string& path, WireWriter& out, const std::function<void()>& finished) {
  CoinLpIO lp;
  CapturingHandler handler;
  lp.passInMessageHandler(&handler);
  try {
    lp.readLp(path.c_str());
  } catch (const CoinError& e) {
    writeRefusal(cannotRead(path) + ": " + printable(oneLine(e.message())), out);
    return;
  }
  // CoinLpIO goes on after what it only warns about (a name it cannot take, a missing End), but
  // the model it then holds is not the file's.
  if (!handler.reason().empty()) {
    writeRefusal(cannotRead(path) + ": " + handler.reason(), out);
    return;
  }
  out.put(WireOutcome::kModel);
  out.putText("");
  out.putText(lp.getObjName() != nullptr ? lp.getObjName() : "");
  out.put<char>(lp.wasMaximization());
  out.put(lp.objectiveOffset());
  out.put(lp.getInfinity());
  writeColumns(lp, out);
  writeRows(lp, out);
  writeSets(lp.numberSets(), lp.setInformation(), out);
  writeQuadratic(nullptr, lp.getNumCols(), out);
  out.put<char>(true);
  finished();
}

}  // namespace

std::string cannotRead(const std::string& path) {
  return "Cannot read model file \"" + path + "\"";
}

void writeModelRead(const std::string& path, ModelFormat format, WireWriter& out,
                    const std::function<void()>& finished) {
  if (format == ModelFormat::kLp) {
    writeLp(path, out, finished);
  } else {
    writeMps(path, out, finished);
  }
}

}  // namespace host
