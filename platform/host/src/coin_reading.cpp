// CoinUtils' readers in the reading child: a model file read with CoinMpsIO or CoinLpIO, their
// messages kept for a refusal, and what they hold written to the model stream.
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

#include "model_stream.h"
#include "printable_text.h"
#include "read_fault.h"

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

QuadraticRead readQuadratic(CoinMpsIO& mps, const CapturingHandler& handler) {
  CoinBigIndex* starts = nullptr;
  int* columns = nullptr;
  double* elements = nullptr;
  const int errors = mps.readQuadraticMps(nullptr, starts, columns, elements, 0);
  QuadraticRead read{std::unique_ptr<CoinBigIndex[]>(starts),
                     std::unique_ptr<int[]>(columns),
                     std::unique_ptr<double[]>(elements),
                     {}};
  if (errors != 0 || starts == nullptr) {
    read.failure = "bad quadratic objective section" +
                   (handler.reason().empty() ? std::string(".") : ": " + handler.reason());
  }
  return read;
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

// The first line after the reader's ENDATA card that is neither blank nor a comment, with the
// ENDATA card's number; the whole file when there is none.
ReadExtent firstCardAfterEnd(const CoinMpsCardReader& reader) {
  CoinFileInput* input = reader.fileInput();
  if (input == nullptr) {
    return {};
  }
  ReadExtent dropped{false, {}, reader.cardNumber(), reader.cardNumber()};
  while (nextLine(*input, dropped.card)) {
    ++dropped.number;
    const bool blank = dropped.card.find_first_not_of(" \t") == std::string::npos;
    if (!blank && !dropped.card.starts_with('*')) {
      return dropped;
    }
  }
  return {};
}

// CoinMpsIO stops at the first section it does not read (CSECTION, say), and at the first ENDATA
// card whatever follows it (a QUADOBJ section, as some files have), and reports success with the
// model read so far; the program refuses such a file.
ReadExtent whereMpsStopped(const CoinMpsIO& mps) {
  const CoinMpsCardReader* reader = mps.reader();
  if (reader == nullptr || reader->whichSection() == COIN_EOF_SECTION) {
    return {};
  }
  if (reader->whichSection() != COIN_ENDATA_SECTION) {
    return {false, reader->card(), reader->cardNumber(), 0};
  }
  return firstCardAfterEnd(*reader);
}

void writeMps(const std::string& path, WireWriter& out,
              const ExitWithModelHeld& exitWithModelHeld) {
  CoinMpsIO mps;
  CapturingHandler handler;
  mps.passInMessageHandler(&handler);
  int setCount = 0;
  CoinSet** sets = nullptr;
  const int errors = mps.readMps(path.c_str(), "", setCount, sets);
  const OwnedSets ownedSets(setCount, sets);
  if (errors != 0) {
    ModelHeader::writeRefusal(
        cannotRead(path) + ": " +
            (handler.reason().empty() ? std::to_string(errors) + " errors" : handler.reason()) +
            ".",
        out);
    return;
  }
  std::unique_ptr<QuadraticRead> quadratic;
  if (mps.reader() != nullptr && mps.reader()->whichSection() == COIN_QUAD_SECTION) {
    quadratic = std::make_unique<QuadraticRead>(readQuadratic(mps, handler));
  }
  const ModelHeader header{mps.getProblemName(), mps.getObjectiveName(), false,
                           mps.objectiveOffset(), mps.getInfinity()};
  writeModel(
      header, mps, ownedSets.count(), ownedSets.sets(), quadratic.get(),
      [&mps] { return whereMpsStopped(mps); }, out);
  exitWithModelHeld();
}

void writeLp(const std::string& path, WireWriter& out, const ExitWithModelHeld& exitWithModelHeld) {
  CoinLpIO lp;
  CapturingHandler handler;
  lp.passInMessageHandler(&handler);
  try {
    lp.readLp(path.c_str());
  } catch (const CoinError& e) {
    ModelHeader::writeRefusal(cannotRead(path) + ": " + printable(oneLine(e.message())), out);
    return;
  }
  // CoinLpIO goes on after what it only warns about (a name it cannot take, a missing End), but
  // the model it then holds is not the file's.
  if (!handler.reason().empty()) {
    ModelHeader::writeRefusal(cannotRead(path) + ": " + handler.reason(), out);
    return;
  }
  const ModelHeader header{"", lp.getObjName() != nullptr ? lp.getObjName() : "",
                           lp.wasMaximization(), lp.objectiveOffset(), lp.getInfinity()};
  writeModel(
      header, lp, lp.numberSets(), lp.setInformation(), nullptr, [] { return ReadExtent{}; }, out);
  exitWithModelHeld();
}

}  // namespace

void writeModelRead(const std::string& path, ModelFormat format, WireWriter& out,
                    const ExitWithModelHeld& exitWithModelHeld) {
  if (format == ModelFormat::kLp) {
    writeLp(path, out, exitWithModelHeld);
  } else {
    writeMps(path, out, exitWithModelHeld);
  }
}

}  // namespace host
