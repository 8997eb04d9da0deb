// The byte stream between the host program's reading child and the program: values arrive as
// written however the pipe splits them, a stream that stops early is reported as such instead of
// being taken for a model, and one that never ends is given up when its watch says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <CoinMpsIO.hpp>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "input_error.h"
#include "model_stream.h"
#include "model_wire.h"
#include "read_fault.h"

namespace {

class Pipe {
 public:
  Pipe() {
    if (::pipe(fds_) != 0) {
      ADD_FAILURE() << "no pipe";
    }
  }
  ~Pipe() {
    closeWriteEnd();
    ::close(fds_[0]);
  }
  int readEnd() const { return fds_[0]; }
  int writeEnd() const { return fds_[1]; }
  void closeWriteEnd() {
    if (fds_[1] >= 0) {
      ::close(fds_[1]);
      fds_[1] = -1;
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

struct GivenUp {};

// Counts what the reader tells it; gives up after a number of waits in vain, if given one.
class CountingWatch : public host::WireWatch {
 public:
  explicit CountingWatch(int patience = -1) : patience_(patience) {}
  void arrived() override { ++arrivals; }
  void waitedInVain() override {
    if (++waits == patience_) {
      throw GivenUp{};
    }
  }
  int arrivals = 0;
  int waits = 0;

 private:
  int patience_;
};

TEST(ModelWire, ValuesLargerThanThePipeArriveWhole) {
  std::vector<double> values(300'000);
  std::iota(values.begin(), values.end(), 0.5);
  const std::string name(100'000, 'n');
  Pipe pipe;
  std::thread writer([&] {
    host::WireWriter out(pipe.writeEnd());
    out.put<std::int32_t>(static_cast<std::int32_t>(values.size()));
    out.putArray(values.data(), values.size());
    out.putText(name);
    out.put<char>('!');
    out.flush();
    pipe.closeWriteEnd();
  });
  CountingWatch watch;
  host::WireReader in(pipe.readEnd(), watch);
  std::vector<double> received(in.getCount());
  in.getArray(received.data(), received.size());
  EXPECT_EQ(received, values);
  EXPECT_EQ(in.getText(), name);
  EXPECT_EQ(in.get<char>(), '!');
  EXPECT_TRUE(in.atEnd());
  EXPECT_TRUE(in.writerClosed());
  writer.join();
  EXPECT_GT(watch.arrivals, 1);
}

// The writer and the reader copy a value that fits their buffer without a call, and one that
// does not in pieces: values that end just before, at and just after a buffer's end arrive whole.
TEST(ModelWire, ValuesAcrossTheEdgeOfABufferArriveWhole) {
  for (std::size_t pad = host::kWireBufferBytes - 9; pad <= host::kWireBufferBytes + 1; ++pad) {
    const std::string filler(pad, 'f');
    const std::string name = "a name longer than a string holds in place";
    Pipe pipe;
    std::thread writer([&] {
      host::WireWriter out(pipe.writeEnd());
      out.putChars(filler);
      // A reader's arrays of a model without columns are null pointers.
      out.putArray(static_cast<const double*>(nullptr), 0);
      out.put(2.5);
      out.put<std::int32_t>(7);
      out.putChars(name);
      out.putText("short");
      out.flush();
      pipe.closeWriteEnd();
    });
    CountingWatch watch;
    host::WireReader in(pipe.readEnd(), watch);
    EXPECT_EQ(in.getChars(filler.size()), filler) << pad;
    EXPECT_EQ(in.get<double>(), 2.5) << pad;
    EXPECT_EQ(in.getCount(), 7u) << pad;
    EXPECT_EQ(in.getChars(name.size()), name) << pad;
    EXPECT_EQ(in.getText(), "short") << pad;
    EXPECT_TRUE(in.atEnd()) << pad;
    writer.join();
  }
}

struct CutStream {
  const char* what;
  std::string bytes;  // what the writer managed to send before it stopped
  void (*read)(host::WireReader&);
  bool reachesTheEnd;  // else the stream is refused before its end
};

std::string bytesOf(std::uint64_t length) {
  return std::string(reinterpret_cast<const char*>(&length), sizeof length);
}

TEST(ModelWire, AStreamThatStopsEarlyEndsTheReadWithoutTakingWhatItClaims) {
  const std::int32_t negative = -5;
  const std::vector<CutStream> cases = {
      {"half a double", "abc", [](host::WireReader& in) { in.get<double>(); }, true},
      {"nothing", "", [](host::WireReader& in) { in.get<char>(); }, true},
      // The length says a terabyte; the reader takes only what came.
      {"a text cut short", bytesOf(std::uint64_t{1} << 40) + "only this",
       [](host::WireReader& in) { in.getText(); }, true},
      {"characters cut short", "only this",
       [](host::WireReader& in) { in.getChars(std::size_t{1} << 40); }, true},
      {"a negative count", std::string(reinterpret_cast<const char*>(&negative), 4) + "more",
       [](host::WireReader& in) { in.getCount(); }, false},
  };
  for (const CutStream& cut : cases) {
    Pipe pipe;
    ASSERT_EQ(::write(pipe.writeEnd(), cut.bytes.data(), cut.bytes.size()),
              static_cast<ssize_t>(cut.bytes.size()));
    pipe.closeWriteEnd();
    CountingWatch watch;
    host::WireReader in(pipe.readEnd(), watch);
    EXPECT_THROW(cut.read(in), host::WireEnd) << cut.what;
    EXPECT_EQ(in.writerClosed(), cut.reachesTheEnd) << cut.what;
  }
}

// A model of two columns and one row as a reader's stream, the row's entries as given, under a
// count of all entries that may differ from them.
void writeOneRowModel(std::int64_t entryCount, const std::vector<std::int32_t>& columns,
                      host::WireWriter& out) {
  host::ModelHeader{"one_row", "cost", false, 0.0, 1e30}.write(out);
  const double zeros[2] = {0, 0};
  const double ones[2] = {1, 1};
  const char types[2] = {0, 0};
  const std::uint32_t nameLengths[2] = {1, 1};
  out.put<std::int32_t>(2);
  out.putArray(zeros, 2);
  out.putArray(ones, 2);
  out.putArray(ones, 2);
  out.putArray(types, 2);
  out.putArray(nameLengths, 2);
  out.putChars("xy");
  const auto length = static_cast<std::int32_t>(columns.size());
  const std::vector<double> values(columns.size(), 1.0);
  out.put<std::int32_t>(1);
  out.put(entryCount);
  out.put<std::int64_t>(1);  // the characters of the row's name
  out.putArray(zeros, 1);
  out.putArray(ones, 1);
  out.put(length);
  out.put<std::uint32_t>(1);
  out.putChars("r");
  out.putArray(columns.data(), columns.size());
  out.putArray(values.data(), values.size());
  host::SetSection::write<CoinSet>(0, nullptr, out);
  host::QuadraticSection::write(nullptr, 2, out);
  host::ReadExtent{}.write(out);
  host::ObjsenseTrailer::write(host::ObjsenseMax::kNotIgnored, out);
}

kelRec takeOneRowModel(std::int64_t entryCount, const std::vector<std::int32_t>& columns) {
  Pipe pipe;
  std::thread writer([&] {
    host::WireWriter out(pipe.writeEnd());
    writeOneRowModel(entryCount, columns, out);
    out.flush();
    pipe.closeWriteEnd();
  });
  CountingWatch watch;
  host::WireReader in(pipe.readEnd(), watch);
  struct Join {
    std::thread& thread;
    ~Join() { thread.join(); }
  } join{writer};
  return host::takeModelStream(in, host::ModelFormat::kMps, "one_row.mps");
}

// The count of all entries bounds the rows' claims, and the rows must bring exactly that many.
TEST(ModelStream, RowsBringTheirEntriesCountNoMoreNoFewer) {
  const kelRec model = takeOneRowModel(2, {1, 0});
  EXPECT_THAT(model.rowEntries.starts, ::testing::ElementsAre(0, 2));
  EXPECT_THAT(model.rowEntries.columns, ::testing::ElementsAre(1, 0));
  const kelRec empty = takeOneRowModel(0, {});
  EXPECT_THAT(empty.rowEntries.starts, ::testing::ElementsAre(0, 0));
  EXPECT_THROW(takeOneRowModel(1, {1, 0}), host::WireEnd);
  EXPECT_THROW(takeOneRowModel(3, {1, 0}), host::WireEnd);
  EXPECT_THROW(takeOneRowModel(-1, {}), host::WireEnd);
  // More entries than columns in one row.
  EXPECT_THROW(takeOneRowModel(3, {1, 0, 1}), host::WireEnd);
}

TEST(ModelWire, AWriterThatNeitherWritesNorEndsIsGivenUpWhenTheWatchSays) {
  Pipe pipe;
  ASSERT_EQ(::write(pipe.writeEnd(), "x", 1), 1);
  CountingWatch watch(3);
  host::WireReader in(pipe.readEnd(), watch, std::chrono::milliseconds(1));
  EXPECT_EQ(in.get<char>(), 'x');
  EXPECT_THROW(in.get<char>(), GivenUp);
  EXPECT_EQ(watch.arrivals, 1);
  EXPECT_EQ(watch.waits, 3);
  EXPECT_FALSE(in.writerClosed());
}

}  // namespace
