#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "model_wire.h"

namespace host {

enum class ModelFormat { kMps, kLp };

// What a model file holds as CoinUtils' readers give it, written for the process that builds the
// host's model from it. CoinUtils can crash, hang or allocate without bound on a malformed file,
// so this runs in a child process of its own; the checks and the model itself are the parent's.
//
// The stream: a byte 1 and the refusal's one-line message, or a byte 0 and the model: problem
// name, objective name, whether the file maximises, the objective offset as the reader gives it,
// the reader's infinity; columns; rows; sets (type, members, weights when given); the quadratic
// objective (0 none, 1 and one triangle of Q by columns, 2 and why it could not be read); whether
// an MPS read took the whole file, else the card it stopped at or the first one after its ENDATA
// card, that card's number and the ENDATA card's (0 when it stopped before).
//
// Columns and rows go as their count, then in batches of kWireBatch (the last one holds what is
// left), each batch array by array, so that neither side makes a call per number:
//   columns: lower bounds, upper bounds, objective coefficients, type codes, name lengths, names;
//   rows: lower bounds, upper bounds, entry counts, name lengths, then per row its name, its
//   entries' columns and their coefficients.
//
// `finished` is called once the model is written, while the reader still holds it: the child
// ends there, so that its end frees the reader's many small blocks at once instead of one by one
// while the parent waits for it. A refusal returns without calling it.
void writeModelRead(const std::string& path, ModelFormat format, WireWriter& out,
                    const std::function<void()>& finished);

// The most columns or rows in one batch of the stream.
constexpr std::size_t kWireBatch = 1024;

// The size of the batch that starts at item first, of count in all.
constexpr std::size_t wireBatchSize(std::size_t first, std::size_t count) {
  return count - first < kWireBatch ? count - first : kWireBatch;
}

// Where the stream says what it holds.
enum class WireOutcome : unsigned char { kModel = 0, kRefused = 1 };
enum class WireQuadratic : unsigned char { kNone = 0, kRead = 1, kUnreadable = 2 };

std::string cannotRead(const std::string& path);

}  // namespace host
