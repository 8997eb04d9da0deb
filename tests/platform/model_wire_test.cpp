// The byte stream between the host program's reading child and the program: values arrive as
// written however the pipe splits them, and a stream that stops early or never ends is reported
// as such instead of being taken for a model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "model_wire.h"

namespace {

using Clock = std::chrono::steady_clock;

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

Clock::time_point soon() {
  return Clock::now() + std::chrono::seconds(30);
}

TEST(ModelWire, ValuesLargerThanThePipeArriveWholeThroughPipeAndText) {
  std::vector<double> values(300'000);
  std::iota(values.begin(), values.end(), 0.5);
  const std::string name(100'000, 'n');
  const auto write = [&](host::WireWriter& out) {
    out.put<std::int32_t>(static_cast<std::int32_t>(values.size()));
    out.putArray(values.data(), values.size());
    out.putText(name);
    out.put<char>('!');
  };
  const auto readBack = [&](host::WireReader& in) {
    std::vector<double> received(in.getCount());
    in.getArray(received.data(), received.size());
    EXPECT_EQ(received, values);
    EXPECT_EQ(in.getText(), name);
    EXPECT_EQ(in.get<char>(), '!');
    EXPECT_TRUE(in.atEnd());
  };

  Pipe pipe;
  std::thread writer([&] {
    host::WireWriter out(pipe.writeEnd());
    write(out);
    out.flush();
    pipe.closeWriteEnd();
  });
  host::WireReader fromPipe(pipe.readEnd(), soon());
  readBack(fromPipe);
  writer.join();

  std::string collected;
  {
    host::WireWriter out(collected);
    write(out);
  }
  host::WireReader fromText(collected);
  readBack(fromText);
}

struct CutStream {
  const char* what;
  std::string bytes;  // what the writer managed to send before it stopped
  void (*read)(host::WireReader&);
};

std::string bytesOf(std::uint64_t length) {
  return std::string(reinterpret_cast<const char*>(&length), sizeof length);
}

TEST(ModelWire, AStreamThatStopsEarlyEndsTheReadWithoutTakingWhatItClaims) {
  const std::int32_t negative = -5;
  const std::vector<CutStream> cases = {
      {"half a double", "abc", [](host::WireReader& in) { in.get<double>(); }},
      {"nothing", "", [](host::WireReader& in) { in.get<char>(); }},
      // The length says a terabyte; the reader takes only what came.
      {"a text cut short", bytesOf(std::uint64_t{1} << 40) + "only this",
       [](host::WireReader& in) { in.getText(); }},
      {"a negative count", std::string(reinterpret_cast<const char*>(&negative), 4),
       [](host::WireReader& in) { in.getCount(); }},
  };
  for (const CutStream& cut : cases) {
    Pipe pipe;
    ASSERT_EQ(::write(pipe.writeEnd(), cut.bytes.data(), cut.bytes.size()),
              static_cast<ssize_t>(cut.bytes.size()));
    pipe.closeWriteEnd();
    host::WireReader in(pipe.readEnd(), soon());
    try {
      cut.read(in);
      ADD_FAILURE() << cut.what << " was read";
    } catch (const host::WireEnd& end) {
      EXPECT_FALSE(end.timedOut()) << cut.what;
    }
  }
}

TEST(ModelWire, AWriterThatNeitherWritesNorEndsIsGivenUpAtTheDeadline) {
  Pipe pipe;
  ASSERT_EQ(::write(pipe.writeEnd(), "x", 1), 1);
  host::WireReader in(pipe.readEnd(), Clock::now() + std::chrono::milliseconds(50));
  EXPECT_EQ(in.get<char>(), 'x');
  try {
    in.get<char>();
    ADD_FAILURE() << "read past the deadline";
  } catch (const host::WireEnd& end) {
    EXPECT_TRUE(end.timedOut());
  }
}

}  // namespace
