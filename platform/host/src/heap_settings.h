#pragma once

#include <cstddef>

#include "kel_rec.h"

namespace host {

// Sets up the process heap for a solve: called once, first thing in main.
void prepareHeap();

// The bytes of one copy of the model in a solver's form: its entries with their column indices,
// the columns' bounds and costs, the rows' bounds.
std::size_t solverCopyBytes(const kelRec& model);

// The bytes of one array of the model's entries' values.
std::size_t entryValuesBytes(const kelRec& model);

// Once the model is read: the heap keeps as much freed room as one copy of the model takes, and
// maps on their own only blocks beyond both the presolve's and one array of values.
void fitHeapToModel(std::size_t modelBytes, std::size_t valuesBytes = 0);

}  // namespace host
