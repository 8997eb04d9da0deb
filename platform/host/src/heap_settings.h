#pragma once

#include <cstddef>

#include "kel_rec.h"

namespace host {

// Sets up the process heap for a solve: called once, first thing in main.
void prepareHeap();

// The bytes of one copy of the model in a solver's form: its entries with their column indices,
// the columns' bounds and costs, the rows' bounds.
std::size_t solverCopyBytes(const kelRec& model);

// Once the model is read: the heap keeps as much freed room as one copy of the model takes.
void fitHeapToModel(std::size_t modelBytes);

}  // namespace host
