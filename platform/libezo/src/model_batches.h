#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ezo/idx/list.h"
#include "ezo/opt/model_container.h"
#include "kel_rec.h"

// Turns the host's model into the batches the solver's adders take. Column j of the host is the
// variable at position j of `variables`, the list the variable adder returned, in index space
// `space`. The variable batch lends the model's columns instead of copying them: it must not
// outlive the model, nor a change to its columns. A row batch holds its rows' entries itself.
namespace tovi::batch {

// Where each host row goes among the rows handed to the solver: a ranged row becomes a lower
// (G) part and an upper (L) part, a free row is not handed over (-1).
struct RowLayout {
  std::vector<int> lowerOrOnly;
  std::vector<int> upper;
  int partCount = 0;
};

RowLayout layoutRows(const kelRec& model);

ezo::opt::VariableContainer variableBatch(const kelRec& model);
// Rows go over in batches of about this many row parts, so that what the solver builds for one
// add-rows call stays small beside the model itself.
inline constexpr std::size_t kRowsPerBatch = 5000;

// The row parts in layout order, in batches of kRowsPerBatch parts (one more where a ranged row's
// two parts would be split; the last batch smaller); none when every row is free. Each batch goes
// to `take` before the next is built, so that only one is held at a time.
void forEachRowBatch(const kelRec& model, const RowLayout& layout, std::uint64_t space,
                     const ezo::idx::List& variables,
                     const std::function<void(ezo::opt::ConstraintContainer)>& take);
// The same batches all at once.
std::vector<ezo::opt::ConstraintContainer> rowBatches(const kelRec& model, const RowLayout& layout,
                                                      std::uint64_t space,
                                                      const ezo::idx::List& variables);
ezo::opt::ConstraintContainer linearObjectiveBatch(const kelRec& model, std::uint64_t space,
                                                   const ezo::idx::List& variables);
ezo::opt::ConstraintContainer quadraticObjectiveBatch(const kelRec& model, std::uint64_t space,
                                                      const ezo::idx::List& variables);
ezo::opt::ConstraintContainer sosBatch(const kelRec& model, std::uint64_t space,
                                       const ezo::idx::List& variables);

}  // namespace tovi::batch
