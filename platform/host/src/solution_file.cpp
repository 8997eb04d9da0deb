// The solution file: its checks before the model is read, and its replacement by a complete new
// file written beside it.
#include "solution_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <streambuf>
#include <utility>

#include "input_error.h"
#include "printable_text.h"
#include "removed_on_signal.h"
#include "report.h"

namespace host {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A stream's bytes to a descriptor; the first failed write's errno is kept for the message.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    const char* data = pbase();
    while (data < pptr()) {
      const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(pptr() - data));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return -1;
      }
      data += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return 0;
  }

 private:
  int fd_;
  int error_ = 0;
  std::array<char, 64 * 1024> buffer_{};
};

// What a path that is not a regular file names instead.
std::string notRegular(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "it is a directory";
  }
  const char* kind = S_ISFIFO(mode)                   ? "a pipe"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : nullptr;
  return kind != nullptr ? std::string("it is ") + kind + ", not a regular file"
                         : "it is not a regular file";
}

std::string folderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// "<target>.<six letters or digits>.tmp", a name unlikely to be taken.
std::string temporaryName(const std::string& target, std::random_device& random) {
  static constexpr std::string_view kCharacters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix(6, ' ');
  for (char& c : suffix) {
    c = kCharacters[random() % kCharacters.size()];
  }
  return target + "." + suffix + ".tmp";
}

}  // namespace

SolutionFile::SolutionFile(std::string path, const std::string& modelPath)
    : path_(std::move(path)), target_(path_) {
  if (path_.empty()) {
    refuse("the name is empty");
  }
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0) {
    existed_ = true;
    resolveTarget(S_ISLNK(status.st_mode));
    checkExisting(modelPath);
  } else if (errno != ENOENT) {
    refuse(std::strerror(errno));
  }
  folder_ = folderOf(target_);
  checkFolder();
  openUnnamed();
}

SolutionFile::~SolutionFile() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

// What the path names, through a symbolic link: a link to nowhere, or to a pipe (as /dev/stdout
// is when the output goes to one), is refused for what it is.
void SolutionFile::resolveTarget(bool symbolicLink) {
  struct stat status {};
  if (::stat(path_.c_str(), &status) != 0) {
    refuse(symbolicLink && errno == ENOENT ? "it is a dangling symbolic link"
                                           : std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    refuse(notRegular(status.st_mode));
  }
  if (!symbolicLink) {
    return;
  }
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path_.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) {
    refuse(std::strerror(errno));
  }
  target_ = resolved.get();
}

void SolutionFile::checkExisting(const std::string& modelPath) const {
  struct stat status {};
  if (::stat(target_.c_str(), &status) != 0) {
    refuse(std::strerror(errno));
  }
  struct stat model {};
  if (::stat(modelPath.c_str(), &model) == 0 && sameFile(status, model)) {
    refuse("it is the model file");
  }
  // A file that may not be written is not replaced either.
  if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
    refuse(std::strerror(errno));
  }
}

// The new file is made in the target's folder and renamed over the target: the folder must take
// a new name, and in a folder where only a file's owner may remove it (sticky, as /tmp), an
// existing file must be ours.
void SolutionFile::checkFolder() const {
  const std::string folder = "its folder \"" + printable(folder_) + "\"";
  if (::faccessat(AT_FDCWD, folder_.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    if (errno != EACCES && errno != EPERM && errno != EROFS) {
      refuse(std::strerror(errno));
    }
    refuse(folder + " may not be written (" + std::strerror(errno) +
           "); the file is written beside its place and renamed over it, so its folder must "
           "take a new file");
  }
  struct stat inFolder {};
  struct stat target {};
  if (!existed_ || ::geteuid() == 0 || ::stat(folder_.c_str(), &inFolder) != 0 ||
      ::stat(target_.c_str(), &target) != 0) {
    return;
  }
  if ((inFolder.st_mode & S_ISVTX) != 0 && target.st_uid != ::geteuid() &&
      inFolder.st_uid != ::geteuid()) {
    refuse("it belongs to another user, and in " + folder +
           " only its owner may replace it (the folder is sticky)");
  }
}

void SolutionFile::openUnnamed() {
  fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    return;
  }
  // A file system without unnamed files (or a kernel that does not know them) gets a named
  // temporary at the write; the folder must take it.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    refuse(std::strerror(errno));
  }
}

void SolutionFile::write(const kelRec& model) {
  RemovedOnSignal removal;
  if (fd_ < 0) {
    nameTemporary(removal, [this](const std::string& name) {
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
      return fd_ >= 0;
    });
  }
  keepMode();
  writeThrough(model);
  if (temporary_.empty()) {
    nameUnnamed(removal);
  }
  if (!removal.move([this] { return ::rename(temporary_.c_str(), target_.c_str()) == 0; })) {
    fail(std::strerror(errno));
  }
  temporary_.clear();
}

// The new file gets the permissions of the one it replaces.
void SolutionFile::keepMode() {
  struct stat status {};
  if (::stat(target_.c_str(), &status) == 0 && ::fchmod(fd_, status.st_mode & 07777) != 0) {
    fail(std::strerror(errno));
  }
}

void SolutionFile::writeThrough(const kelRec& model) {
  DescriptorBuffer buffer(fd_);
  std::ostream out(&buffer);
  writeSolution(model, out);
  out.flush();
  if (!out) {
    fail(std::strerror(buffer.error() != 0 ? buffer.error() : EIO));
  }
  // Complete on the disk before it takes the old file's place.
  if (::fsync(fd_) != 0) {
    fail(std::strerror(errno));
  }
}

void SolutionFile::nameUnnamed(RemovedOnSignal& removal) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  nameTemporary(removal, [this, &self](const std::string& name) {
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    // Without /proc, the descriptor itself (which takes privileges).
    return errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  });
}

template <typename MakeFile>
void SolutionFile::nameTemporary(RemovedOnSignal& removal, const MakeFile& makeFile) {
  constexpr int kAttempts = 100;
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = temporaryName(target_, random);
    if (removal.make(name, [&makeFile, &name] { return makeFile(name); })) {
      temporary_ = std::move(name);
      return;
    }
    if (errno != EEXIST) {
      fail(std::strerror(errno));
    }
  }
  fail("no name for a temporary file beside it was free");
}

void SolutionFile::refuse(const std::string& reason) const {
  throw SolutionFileError("Cannot write the solution file \"" + printable(path_) + "\": " + reason +
                          ".");
}

void SolutionFile::fail(const std::string& reason) const {
  throw SolutionFileError(notWritten("writing \"" + printable(path_) + "\" failed: " + reason));
}

std::string SolutionFile::notWritten(const std::string& why) const {
  return "No solution file was written: " + why + "." +
         (existed_ ? " The existing file is unchanged." : "");
}

}  // namespace host
