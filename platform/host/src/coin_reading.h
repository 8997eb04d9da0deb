#pragma once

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
// the reader's infinity; columns (name, bounds, objective coefficient, type code); rows (name,
// bounds, entries); sets (type, members, weights when given); the quadratic objective (0 none,
// 1 and one triangle of Q by columns, 2 and why it could not be read); whether an MPS read took
// the whole file, else the card it stopped at or the first one after its ENDATA card, that card's
// number and the ENDATA card's (0 when it stopped before).
void writeModelRead(const std::string& path, ModelFormat format, WireWriter& out);

// Where the stream says what it holds.
enum class WireOutcome : unsigned char { kModel = 0, kRefused = 1 };
enum class WireQuadratic : unsigned char { kNone = 0, kRead = 1, kUnreadable = 2 };

std::string cannotRead(const std::string& path);

}  // namespace host
