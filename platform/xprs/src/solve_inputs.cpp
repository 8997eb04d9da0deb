// What the caller hands over for solving besides the model, and the files it asks for.

#include <fstream>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "journal.h"
#include "map_update.h"

using namespace xprs_impl;

namespace {

// Implements the C entry points that hand the solver inputs besides the model (a basis, branching
// directives, MIP starts, initial values, multistart presets, fixing requests) and requests for
// files. Each entry point logs its arguments on a CallRecord and does its work inside call.run,
// where liveProblem and require check the handle and arguments. The work checks every argument
// before it touches prob->setup, so a refused call leaves the setup as it was. File requests go
// into setup.files in call order, with an empty name where none was given. Only a named file is
// written, either by a writer here or by the engine's.
void requireBasisStatuses(const int* statuses, int count, const char* what) {
  // A null array is accepted only when there are no items. With count 2 and a null pointer the
  // call is refused before any element is read.
  require(count == 0 || statuses != nullptr, what);
  for (int i = 0; i < count; ++i) {
    require(statuses[i] >= XPRS_BASIS_LOWER && statuses[i] <= XPRS_BASIS_FREE,
            "Invalid basis status.");
  }
}

std::string textOrEmpty(const char* text) {
  // A null C string becomes empty, so an absent filename or flags is recorded the same as "".
  return text != nullptr ? text : "";
}

void writeSolution(std::ostream& out, const xo_prob_struct& prob) {
  out << "solution of " << prob.name << "\n";
  // Without stored results only the header line is written. Otherwise each column gets one line,
  // such as "x0 1.5".
  if (!prob.results.x) {
    return;
  }
  for (std::size_t i = 0; i < prob.results.x->size(); ++i) {
    out << "x" << i << " " << (*prob.results.x)[i] << "\n";
  }
}

// Records the request; writes the file only where the call names one.
template <typename Writer>
void fileRequest(XPRSprob prob, const char* function, const char* filename, const char* flags,
                 Writer writer) {
  liveProblem(prob);
  std::string name = textOrEmpty(filename);
  if (!name.empty()) {
    std::ofstream out(name);
    // The stream is checked both after opening and after the writer runs, so a file that could not
    // be opened or a failed write stops the request before it is recorded.
    require(static_cast<bool>(out), "Cannot open file for writing.");
    writer(out, *prob);
    require(static_cast<bool>(out), "Cannot write file.");
  }
  // The request is recorded only after any write succeeded, so setup.files lists the requests in
  // the order they were made.
  prob->setup.files.push_back({function, name, textOrEmpty(flags)});
}

// Records the request; the engine writes the file where the call names one.
void engineFileRequest(XPRSprob prob, const char* function, const char* filename, const char* flags,
                       void (*writer)(const xo_prob_struct&, const std::string&)) {
  liveProblem(prob);
  std::string name = textOrEmpty(filename);
  if (!name.empty()) {
    // Unlike fileRequest, no stream is checked here: the engine's writer gets the model and the
    // name.
    writer(*prob, name);
  }
  prob->setup.files.push_back({function, name, textOrEmpty(flags)});
}

}  // namespace

extern "C" {

int XPRSloadbasis(XPRSprob prob, const int* rowstat, const int* colstat) {
  CallRecord call("XPRSloadbasis", prob, Kind::Problem);
  bool live = xprs_impl::isLiveProblem(prob);
  // Array lengths for the log come from the model only when prob is live. Otherwise 0 elements are
  // logged, so a dead handle is recorded without reading the arrays.
  call.ints("rowstat", rowstat, live ? rowCount(*prob) : 0);
  call.ints("colstat", colstat, live ? columnCount(*prob) : 0);
  return call.run([&] {
    liveProblem(prob);
    // A basis must cover every row and every column: the full counts are checked and copied.
    requireBasisStatuses(rowstat, rowCount(*prob), "No row statuses given.");
    requireBasisStatuses(colstat, columnCount(*prob), "No column statuses given.");
    // Both made before either is set.
    std::vector<int> rows(rowstat, rowstat + rowCount(*prob));
    std::vector<int> cols(colstat, colstat + columnCount(*prob));
    // Moves do not allocate, so the two fields change together. An allocation failure while
    // building cols leaves both basisRows and basisCols as they were.
    prob->setup.basisRows = std::move(rows);
    prob->setup.basisCols = std::move(cols);
  });
}

int XPRSloaddirs(XPRSprob prob, int ndirs, const int* colind, const int* priority, const char* dir,
                 const double* uppseudo, const double* downpseudo) {
  CallRecord call("XPRSloaddirs", prob, Kind::Problem);
  call.integer("ndirs", ndirs).ints("colind", colind, ndirs).ints("priority", priority, ndirs);
  call.chars("dir", dir, ndirs).reals("uppseudo", uppseudo, ndirs);
  call.reals("downpseudo", downpseudo, ndirs);
  return call.run([&] {
    liveProblem(prob);
    require(ndirs >= 0, "Negative number of directives.");
    require(ndirs == 0 || colind != nullptr, "No column indices given.");
    // Every index is checked before anything is stored, so one bad column refuses the whole call.
    for (int i = 0; i < ndirs; ++i) {
      requireColumn(*prob, colind[i]);
    }
    // dir is optional; when given, each direction must be one of U, D, N or B.
    for (int i = 0; dir != nullptr && i < ndirs; ++i) {
      require(std::string_view("UDNB").find(dir[i]) != std::string_view::npos && dir[i] != '\0',
              "Invalid branching direction.");
    }
    // An array passed as null leaves its field empty rather than filled with defaults. Each call
    // appends one more set of directives, so repeated calls add up.
    xprs_impl::Directives directives;
    directives.cols.assign(colind, colind + ndirs);
    if (priority != nullptr) {
      directives.priorities.assign(priority, priority + ndirs);
    }
    if (dir != nullptr) {
      // Copies exactly ndirs characters rather than stopping at a NUL.
      directives.dirs.assign(dir, static_cast<std::size_t>(ndirs));
    }
    if (uppseudo != nullptr) {
      directives.upPseudo.assign(uppseudo, uppseudo + ndirs);
    }
    if (downpseudo != nullptr) {
      directives.downPseudo.assign(downpseudo, downpseudo + ndirs);
    }
    prob->setup.directives.push_back(std::move(directives));
  });
}

int XPRSaddmipsol(XPRSprob prob, int length, const double* solval, const int* colind,
                  const char* name) {
  CallRecord call("XPRSaddmipsol", prob, Kind::Problem);
  call.integer("length", length).reals("solval", solval, length).ints("colind", colind, length);
  call.text("name", name);
  return call.run([&] {
    liveProblem(prob);
    require(length >= 0, "Negative length.");
    require(length == 0 || solval != nullptr, "No values given.");
    // Without colind the values belong to the leading columns in order, so a partial start shorter
    // than the column count passes but a longer one does not. With colind, each index is checked
    // instead.
    if (colind == nullptr) {
      require(length <= columnCount(*prob), "More values than columns.");
    } else {
      for (int i = 0; i < length; ++i) {
        requireColumn(*prob, colind[i]);
      }
    }
    xprs_impl::MipStart start;
    start.values.assign(solval, solval + length);
    if (colind != nullptr) {
      start.cols.assign(colind, colind + length);
    }
    start.name = textOrEmpty(name);
    // Every call adds a start, even one with a name already used.
    prob->setup.mipStarts.push_back(std::move(start));
  });
}

int XPRSnlpsetinitval(XPRSprob prob, int nvars, const int* colind, const double* initial) {
  CallRecord call("XPRSnlpsetinitval", prob, Kind::Problem);
  call.integer("nvars", nvars).ints("colind", colind, nvars).reals("initial", initial, nvars);
  return call.run([&] {
    liveProblem(prob);
    require(nvars >= 0, "Negative number of values.");
    // Both arrays are required together here, unlike XPRSloaddirs and XPRSaddmipsol, where some
    // arrays may be null.
    require(nvars == 0 || (colind != nullptr && initial != nullptr), "No values given.");
    for (int i = 0; i < nvars; ++i) {
      requireColumn(*prob, colind[i]);
    }
    // The ith listed column gets initial[i], through the function passed to assignAll.
    assignAll(prob->setup.initialValues, colind, static_cast<std::size_t>(nvars),
              [initial](std::size_t i) { return initial[i]; });
  });
}

int XPRSmsaddpreset(XPRSprob prob, const char* description, int preset, int maxjobs, void* data) {
  CallRecord call("XPRSmsaddpreset", prob, Kind::Problem);
  call.text("description", description).integer("preset", preset).integer("maxjobs", maxjobs);
  // The pointer is logged as its address, not as what it points to.
  call.integer("data", reinterpret_cast<long long>(data));
  return call.run([&] {
    liveProblem(prob);
    // Only presets 0 to 9 pass; maxjobs and data are recorded without any check.
    require(preset >= 0 && preset <= 9, "Invalid multistart preset.");
    prob->setup.presets.push_back({textOrEmpty(description), preset, maxjobs, data});
  });
}

int XPRSfixmipentities(XPRSprob prob, int options) {
  return CallRecord("XPRSfixmipentities", prob, Kind::Problem).integer("options", options).run([&] {
    liveProblem(prob);
    require(options == 0 || options == 1, "Invalid options.");
    // Every call is kept, so two calls with options 1 leave two entries.
    prob->setup.fixCalls.push_back(options);
  });
}

int XPRSsave(XPRSprob prob) {
  return CallRecord("XPRSsave", prob, Kind::Problem).run([&] {
    liveProblem(prob);
    // XPRSsave takes no file name, so it is recorded like a file request without a name or flags.
    prob->setup.files.push_back({"XPRSsave", "", ""});
  });
}

int XPRSwriteprob(XPRSprob prob, const char* filename, const char* flags) {
  CallRecord call("XPRSwriteprob", prob, Kind::Problem);
  call.text("filename", filename).text("flags", flags);
  return call.run([&] {
    engineFileRequest(prob, "XPRSwriteprob", filename, flags, xprs_engine::writeProblemFile);
  });
}

int XPRSwriteprtsol(XPRSprob prob, const char* filename, const char* flags) {
  CallRecord call("XPRSwriteprtsol", prob, Kind::Problem);
  call.text("filename", filename).text("flags", flags);
  // The solution printout uses writeSolution above, which writes whatever x the problem's results
  // hold.
  return call.run([&] { fileRequest(prob, "XPRSwriteprtsol", filename, flags, writeSolution); });
}

int XPRSwritebasis(XPRSprob prob, const char* filename, const char* flags) {
  CallRecord call("XPRSwritebasis", prob, Kind::Problem);
  call.text("filename", filename).text("flags", flags);
  return call.run([&] {
    engineFileRequest(prob, "XPRSwritebasis", filename, flags, xprs_engine::writeBasisFile);
  });
}

}  // extern "C"
