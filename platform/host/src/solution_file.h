// The file that --solution names: checked before the model is read, written beside its place and
// put there only once complete, so that a run that fails, stops or ends without a solution leaves
// an existing file as it was.
#pragma once

#include <string>

#include "kel_rec.h"

namespace host {

class RemovedOnSignal;

class SolutionFile {
 public:
  // Checks that the solution can be written at path: an existing file there must be a regular
  // file that may be written and must not be the model file; its folder must take a new file
  // and let this user replace the file. A symbolic link is followed, and the file it names is the
  // one replaced. Throws SolutionFileError naming the file and the reason.
  SolutionFile(std::string path, const std::string& modelPath);
  ~SolutionFile();
  SolutionFile(const SolutionFile&) = delete;
  SolutionFile& operator=(const SolutionFile&) = delete;

  // Writes the full solution to a new file beside the target and renames it over the target once
  // it is complete. On failure nothing is left behind and an existing file is unchanged; throws
  // SolutionFileError that says no solution file was written and why. A signal that ends the
  // program while the new file has a name of its own removes it.
  void write(const kelRec& model);

  // The line that says no solution file was written and why, and whether an existing file is
  // unchanged (it always is).
  std::string notWritten(const std::string& why) const;

  // The end of the last line of a run that wrote no solution file because the model was not
  // solved.
  static constexpr const char* kNotWritten = "No solution file was written.";

 private:
  [[noreturn]] void refuse(const std::string& reason) const;
  [[noreturn]] void fail(const std::string& reason) const;
  void resolveTarget(bool symbolicLink);
  void checkExisting(const std::string& modelPath) const;
  void checkFolder() const;
  void openUnnamed();
  void keepMode();
  void writeThrough(const kelRec& model);
  void nameUnnamed(RemovedOnSignal& removal);
  template <typename MakeFile>
  void nameTemporary(RemovedOnSignal& removal, const MakeFile& makeFile);

  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced: the path with its symbolic links resolved
  std::string folder_;
  bool existed_ = false;
  // The new file. Opened at the check without a name where the file system allows, so that it
  // goes with the process whatever ends it; else made with a name at the write.
  int fd_ = -1;
  std::string temporary_;  // the new file's name before the rename, while it has one
};

}  // namespace host
