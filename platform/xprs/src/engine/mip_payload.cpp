// Cbc's search job in bytes (mip_payload.h).

#include "mip_payload.h"

#include <map>
#include <type_traits>
#include <utility>
#include <variant>

#include "job_wire.h"

namespace xprs_engine {
namespace payload_fields {

// Every field of what crosses to the job is written below by name: a field added to one of these
// must be added to the bytes too, or the job would run without it. The count of an aggregate's
// fields is the most values it can be initialised from. Outside an anonymous namespace: the
// conversion is never defined, only named where nothing is evaluated.
struct AnyValue {
  // The operator is a template over its target type, so one AnyValue can stand in a brace
  // initialiser for a field of any type, whether a vector, a map or a matrix.
  template <typename T>
  operator T() const;  // NOLINT(google-explicit-constructor): converts to any field's type
};

// Each step tries to brace-initialise T from one more AnyValue than before; the count is the last
// number that still compiled. For a struct of an int and a double, one and two values compile and
// three do not, so the result is 2.
template <typename T, typename... Values>
constexpr std::size_t fieldCount() {
  // The requires-expression only checks that the initialisation would compile; nothing is
  // constructed, so the undefined conversion is never called.
  if constexpr (requires { T{Values{}..., AnyValue{}}; }) {
    return fieldCount<T, Values..., AnyValue>();
  } else {
    return sizeof...(Values);
  }
}

// Each count equals the number of members that the matching put and get below write and read, so a
// new member changes the count and stops the build until the bytes carry it.
static_assert(fieldCount<ColumnModel>() == 15 && fieldCount<ColumnSet>() == 3,
              "a field of the model the job's bytes do not carry");
static_assert(fieldCount<Settings>() == 18, "a setting the job's bytes do not carry");
static_assert(fieldCount<Listeners>() == 5, "a listener the job's bytes do not carry");
static_assert(fieldCount<Solved>() == 12, "a field of the outcome the job's bytes do not carry");
static_assert(fieldCount<xprs_impl::CallbackState>() == 3 && fieldCount<xprs_impl::Message>() == 6,
              "a field of an event the job's bytes do not carry");

}  // namespace payload_fields

namespace {

// What goes into a payload byte for byte: plain values, and vectors of them.
template <typename T>
struct Plain : std::is_trivially_copyable<T> {};
// A vector counts as plain only when its elements are plain; a vector of vectors or a map is not,
// so it goes through the overloads of its own.
template <typename T>
struct Plain<std::vector<T>> : std::is_trivially_copyable<T> {};

// Writes the parts of the job's records; plain values and vectors of them go as they are.
class Encoder {
 public:
  // The non-template overloads for string and bool are exact matches, so they are chosen over this
  // template for those types.
  template <typename T>
  Encoder& operator<<(const T& value) {
    static_assert(Plain<T>::value, "a value without a layout of its own");
    out_.put(value);
    return *this;
  }
  // A string goes as a vector of chars, so Decoder reads it back through the same vector path.
  Encoder& operator<<(const std::string& text) {
    out_.put(std::vector<char>(text.begin(), text.end()));
    return *this;
  }
  Encoder& operator<<(bool flag) {
    out_.put(static_cast<char>(flag ? 1 : 0));
    return *this;
  }
  // A presence flag comes first, and the value follows only when there is one.
  template <typename T>
  Encoder& operator<<(const std::optional<T>& value) {
    *this << value.has_value();
    if (value) {
      *this << *value;
    }
    return *this;
  }
  // The count of inner vectors goes first, so Decoder knows how many inner vectors to read back.
  template <typename T>
  Encoder& operator<<(const std::vector<std::vector<T>>& values) {
    out_.put(values.size());
    for (const auto& value : values) {
      out_.put(value);
    }
    return *this;
  }
  // A map goes as two parallel vectors in key order, and Decoder pairs them by position.
  template <typename K, typename V>
  Encoder& operator<<(const std::map<K, V>& values) {
    std::vector<K> keys;
    std::vector<V> mapped;
    for (const auto& [key, value] : values) {
      keys.push_back(key);
      mapped.push_back(value);
    }
    out_.put(keys);
    out_.put(mapped);
    return *this;
  }
  const std::string& bytes() const { return out_.bytes(); }

 private:
  PayloadWriter out_;
};

// Reads what Encoder wrote; once a read fails, every later one fails too.
class Decoder {
 public:
  explicit Decoder(const std::string& bytes) : in_(bytes) {}
  template <typename T>
  Decoder& operator>>(T& value) {
    static_assert(Plain<T>::value, "a value without a layout of its own");
    // Through short-circuiting, in_.get is not called once ok_ is false, so a failed read stops
    // all further reading.
    ok_ = ok_ && in_.get(value);
    return *this;
  }
  Decoder& operator>>(std::string& text) {
    std::vector<char> chars;
    *this >> chars;
    text.assign(chars.begin(), chars.end());
    return *this;
  }
  // Any nonzero byte reads as true.
  Decoder& operator>>(bool& flag) {
    char value = 0;
    *this >> value;
    flag = value != 0;
    return *this;
  }
  // When the flag says absent, value keeps whatever it held; the decode functions read into
  // freshly made objects.
  template <typename T>
  Decoder& operator>>(std::optional<T>& value) {
    bool has = false;
    *this >> has;
    if (ok_ && has) {
      T read{};
      *this >> read;
      value = std::move(read);
    }
    return *this;
  }
  template <typename T>
  Decoder& operator>>(std::vector<std::vector<T>>& values) {
    std::size_t size = 0;
    *this >> size;
    values.clear();
    // The loop ends at the first failed read, so a count larger than the bytes hold stops there
    // instead of running to the count.
    for (std::size_t k = 0; ok_ && k < size; ++k) {
      *this >> values.emplace_back();
    }
    return *this;
  }
  template <typename K, typename V>
  Decoder& operator>>(std::map<K, V>& values) {
    std::vector<K> keys;
    std::vector<V> mapped;
    *this >> keys >> mapped;
    // Key and value vectors of different lengths fail the read instead of pairing wrongly.
    ok_ = ok_ && keys.size() == mapped.size();
    values.clear();
    // With a duplicate key, emplace keeps the first pairing and drops the later one.
    for (std::size_t k = 0; ok_ && k < keys.size(); ++k) {
      values.emplace(keys[k], mapped[k]);
    }
    return *this;
  }
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

 private:
  PayloadReader in_;
  bool ok_ = true;
};

// A column-ordered matrix as the entries of each column, without the gaps it may keep.
void put(Encoder& out, const CoinPackedMatrix& matrix) {
  const int ncols = matrix.getNumCols();
  std::vector<int> lengths(matrix.getVectorLengths(), matrix.getVectorLengths() + ncols);
  std::vector<int> rows;
  std::vector<double> values;
  rows.reserve(static_cast<std::size_t>(matrix.getNumElements()));
  values.reserve(static_cast<std::size_t>(matrix.getNumElements()));
  for (int j = 0; j < ncols; ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    rows.insert(rows.end(), matrix.getIndices() + start, matrix.getIndices() + start + lengths[j]);
    values.insert(values.end(), matrix.getElements() + start,
                  matrix.getElements() + start + lengths[j]);
  }
  out << matrix.getNumRows() << lengths << rows << values;
}

void get(Decoder& in, CoinPackedMatrix& matrix) {
  int nrows = 0;
  std::vector<int> lengths;
  std::vector<int> rows;
  std::vector<double> values;
  in >> nrows >> lengths >> rows >> values;
  // The starts are rebuilt as running sums of the lengths: lengths {2, 1} give starts {0, 2, 3},
  // and the last start must equal the entry count.
  std::vector<CoinBigIndex> starts(lengths.size() + 1, 0);
  for (std::size_t j = 0; j < lengths.size(); ++j) {
    starts[j + 1] = starts[j] + lengths[j];
  }
  // The arrays are checked before a matrix is built from them, so a short or mismatched payload
  // fails the read without touching matrix.
  if (!in.ok() || nrows < 0 || rows.size() != values.size() ||
      static_cast<std::size_t>(starts.back()) != rows.size()) {
    in.fail();
    return;
  }
  // The first argument says column-ordered, matching the column-by-column order put wrote.
  matrix = CoinPackedMatrix(true, nrows, static_cast<int>(lengths.size()),
                            static_cast<CoinBigIndex>(values.size()), values.data(), rows.data(),
                            starts.data(), lengths.data());
}

// The order here must be the same as in get below, field for field, because the bytes carry no
// names.
void put(Encoder& out, const ColumnModel& model) {
  out << model.ncols << model.nrows << model.rangePairs << model.colLower << model.colUpper
      << model.rowLower << model.rowUpper << model.integer << model.semiContinuous;
  put(out, model.matrix);
  // The count of sets goes first, then each set's three fields.
  out << model.sets.size();
  for (const ColumnSet& set : model.sets) {
    out << set.type << set.cols << set.weights;
  }
  out << model.objective << model.constant << model.sense;
  put(out, model.quadratic);
}

void get(Decoder& in, ColumnModel& model) {
  in >> model.ncols >> model.nrows >> model.rangePairs >> model.colLower >> model.colUpper >>
      model.rowLower >> model.rowUpper >> model.integer >> model.semiContinuous;
  get(in, model.matrix);
  std::size_t sets = 0;
  in >> sets;
  // Reading sets ends at the first failure, so a bad count stops there instead of adding sets up
  // to it.
  for (std::size_t k = 0; in.ok() && k < sets; ++k) {
    ColumnSet& set = model.sets.emplace_back();
    in >> set.type >> set.cols >> set.weights;
  }
  in >> model.objective >> model.constant >> model.sense;
  get(in, model.quadratic);
}

void put(Encoder& out, const Settings& settings) {
  out << settings.timeLimit << settings.solutionTimeLimit << settings.nodeLimit
      << settings.iterationLimit << settings.relativeGap << settings.absoluteGap << settings.cutoff
      << settings.cutoffIncrement << settings.relativeCutoff << settings.presolve << settings.cuts
      << settings.algorithm << settings.heuristics << settings.checkTimeIntervalMs
      << settings.basisRows << settings.basisCols << settings.priorities << settings.mipStarts;
}

void get(Decoder& in, Settings& settings) {
  in >> settings.timeLimit >> settings.solutionTimeLimit >> settings.nodeLimit >>
      settings.iterationLimit >> settings.relativeGap >> settings.absoluteGap >> settings.cutoff >>
      settings.cutoffIncrement >> settings.relativeCutoff >> settings.presolve >> settings.cuts >>
      settings.algorithm >> settings.heuristics >> settings.checkTimeIntervalMs >>
      settings.basisRows >> settings.basisCols >> settings.priorities >> settings.mipStarts;
}

// The model's arrays must fit its counts: the search reads them by the counts alone.
bool consistent(const ColumnModel& model) {
  // The row count is taken from rowLower, and rowUpper and the matrix must agree with it; the
  // columns must agree with ncols.
  const auto ncols = static_cast<std::size_t>(model.ncols);
  const auto rows = model.rowLower.size();
  return model.ncols >= 0 && model.colLower.size() == ncols && model.colUpper.size() == ncols &&
         model.integer.size() == ncols && model.objective.size() == ncols &&
         model.rowUpper.size() == rows && model.matrix.getNumCols() == model.ncols &&
         static_cast<std::size_t>(model.matrix.getNumRows()) == rows;
}

// Event kinds, as the variant's alternatives.
void put(Encoder& out, const xprs_impl::CallbackState& state) {
  // Each event kind below writes its shared CallbackState through this put, then any fields of its
  // own.
  out << state.ownHandle << state.intAttribs << state.dblAttribs;
}

void get(Decoder& in, xprs_impl::CallbackState& state) {
  in >> state.ownHandle >> state.intAttribs >> state.dblAttribs;
}

void put(Encoder& out, const xprs_impl::Message& message) {
  out << message.text << message.type << message.code << message.source << message.nullText
      << message.length;
}
void get(Decoder& in, xprs_impl::Message& message) {
  in >> message.text >> message.type >> message.code >> message.source >> message.nullText >>
      message.length;
}
void put(Encoder& out, const xprs_impl::IntSol& event) {
  put(out, event.state);
}
void get(Decoder& in, xprs_impl::IntSol& event) {
  get(in, event.state);
}
void put(Encoder& out, const xprs_impl::OptNode& event) {
  put(out, event.state);
  out << event.feasible;
}
void get(Decoder& in, xprs_impl::OptNode& event) {
  get(in, event.state);
  in >> event.feasible;
}
void put(Encoder& out, const xprs_impl::CheckTime& event) {
  put(out, event.state);
}
void get(Decoder& in, xprs_impl::CheckTime& event) {
  get(in, event.state);
}
void put(Encoder& out, const xprs_impl::Candidate& event) {
  out << event.x << event.objective;
}
void get(Decoder& in, xprs_impl::Candidate& event) {
  in >> event.x >> event.objective;
}
void put(Encoder& out, const xprs_impl::Interrupt& event) {
  out << event.reason;
}
void get(Decoder& in, xprs_impl::Interrupt& event) {
  in >> event.reason;
}
void put(Encoder& out, const xprs_impl::WaitForInterrupt& event) {
  // The timeout goes as a count of its ticks, and get reads the number back as milliseconds.
  out << static_cast<long long>(event.timeout.count());
}
void get(Decoder& in, xprs_impl::WaitForInterrupt& event) {
  long long milliseconds = 0;
  in >> milliseconds;
  event.timeout = std::chrono::milliseconds(milliseconds);
}

// The alternative index names the kind; an index beyond them fails the read.
template <std::size_t K = 0>
void getAlternative(Decoder& in, std::size_t index, xprs_impl::Event& event) {
  // The alternatives are tried at compile time from index 0 upward. In a variant of six kinds,
  // index 2 builds the third kind and reads its fields, while index 9 runs past all six and fails
  // the read.
  if constexpr (K < std::variant_size_v<xprs_impl::Event>) {
    if (index == K) {
      get(in, event.emplace<K>());
    } else {
      getAlternative<K + 1>(in, index, event);
    }
  } else {
    in.fail();
  }
}

}  // namespace

// The model, then the settings, then the listener flags, enumerates and fault, in the order
// decodeMipJob reads them.
std::string encodeMipJob(const ColumnModel& model, const Settings& settings,
                         const Listeners& listeners, bool enumerates, SearchFault fault) {
  Encoder out;
  put(out, model);
  put(out, settings);
  out << listeners.messages << listeners.intSol << listeners.optNode << listeners.checkTime
      << listeners.outputLog << enumerates << fault;
  return out.bytes();
}

std::optional<MipJobInput> decodeMipJob(const std::string& bytes) {
  Decoder in(bytes);
  MipJobInput input;
  get(in, input.model);
  get(in, input.settings);
  Listeners& listeners = input.listeners;
  in >> listeners.messages >> listeners.intSol >> listeners.optNode >> listeners.checkTime >>
      listeners.outputLog >> input.enumerates >> input.fault;
  // Bytes that decode cleanly are still refused when the model's arrays do not fit its counts.
  if (!in.ok() || !consistent(input.model)) {
    return std::nullopt;
  }
  return input;
}

// The alternative index goes first, so the decoder can tell which kind of event follows; the
// optional point goes last.
std::string encodeEvent(const xprs_impl::Event& event, const std::vector<double>* x) {
  Encoder out;
  out << event.index();
  std::visit([&out](const auto& alternative) { put(out, alternative); }, event);
  out << (x != nullptr ? std::optional<std::vector<double>>(*x) : std::nullopt);
  return out.bytes();
}

std::optional<SearchEvent> decodeEvent(const std::string& bytes) {
  Decoder in(bytes);
  std::size_t index = 0;
  in >> index;
  SearchEvent relayed;
  // The kind is decoded only when the index was read; the read of x after it fails as well once
  // any earlier read has failed.
  if (in.ok()) {
    getAlternative(in, index, relayed.event);
  }
  in >> relayed.x;
  if (!in.ok()) {
    return std::nullopt;
  }
  return relayed;
}

// The same two fields, in the same order, that decodeAnswer reads.
std::string encodeAnswer(const EventAnswer& answer) {
  Encoder out;
  out << answer.stop << answer.keptLastSolution;
  return out.bytes();
}

std::optional<EventAnswer> decodeAnswer(const std::string& bytes) {
  Decoder in(bytes);
  EventAnswer answer;
  in >> answer.stop >> answer.keptLastSolution;
  if (!in.ok()) {
    return std::nullopt;
  }
  return answer;
}

// All twelve fields of Solved, in the order decodeSolved reads them back.
std::string encodeSolved(const Solved& solved) {
  Encoder out;
  out << solved.stop << solved.found << solved.x << solved.iterate << solved.duals
      << solved.redCosts << solved.colBasis << solved.rowBasis << solved.bestBound << solved.nodes
      << solved.iterations << solved.failure;
  return out.bytes();
}

std::optional<Solved> decodeSolved(const std::string& bytes) {
  Decoder in(bytes);
  Solved solved;
  in >> solved.stop >> solved.found >> solved.x >> solved.iterate >> solved.duals >>
      solved.redCosts >> solved.colBasis >> solved.rowBasis >> solved.bestBound >> solved.nodes >>
      solved.iterations >> solved.failure;
  if (!in.ok()) {
    return std::nullopt;
  }
  return solved;
}

}  // namespace xprs_engine
