/*
 * Implements a tagged symbol: a kind byte and a two-word union payload that holds either plain
 * words (a number, a variable id, a raw function pointer with a repeat count) or a shared handle
 * to a vector, matrix, variable list, sequence or view. The copy, move and destroy paths all
 * switch on the kind, so the kind must be set before the payload is built and is reset to numeric
 * 0 after teardown. Factories build through the private kind constructor and then fill the
 * payload, and typed accessors check the kind first. Releasing nested sequences is deferred per
 * thread so that teardown depth does not grow with nesting, and symbolShape follows nested tails
 * in a loop.
 */
#include "ezo/math/symbol/symbol.h"

#include <bit>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "ezo/exception.h"
#include "ezo/math/symbol/expression_view.h"

namespace ezo::math {

namespace {

// Shared by every typed accessor, so any kind mismatch surfaces as this one std::runtime_error.
[[noreturn]] void throwInvalidVariant() {
  throw std::runtime_error("Invalid variant option");
}

// Function pointers are stored as raw payload words; wordPointer reverses this through the same
// uintptr_t cast.
std::uint64_t pointerWord(const fn::Abstract<double>* function) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(function));
}

const fn::Abstract<double>* wordPointer(std::uint64_t word) {
  return reinterpret_cast<const fn::Abstract<double>*>(static_cast<std::uintptr_t>(word));
}

// The releases deferred by the outermost release running on this thread; null when none runs.
thread_local std::vector<std::shared_ptr<const void>>* deferredReleases = nullptr;

// Releases a handle of a nested sequence. Releasing the last handle of a sequence destroys its
// symbols, which release their own nested sequences: done as it comes, that recursion is as deep
// as the nesting, and a host can nest deeply enough to exhaust the call stack. So only the
// outermost release on a thread destroys; it collects the handles that the destruction releases
// and releases them one after another.
void releaseNested(std::shared_ptr<const void> handle) noexcept {
  // A moved-out or empty handle has nothing to release.
  if (!handle) {
    return;
  }
  // A release is already running further up this thread, so the handle is only queued. Example:
  // destroying A, which contains B, which contains C, queues B; the loop below later resets B,
  // which queues C, so the stack never holds more than one level.
  if (deferredReleases != nullptr) {
    try {
      deferredReleases->push_back(std::move(handle));
    } catch (...) {
      // No room to defer it: released here, one level deeper.
    }
    return;
  }
  // The list lives in this frame and is published through the thread_local, so releases triggered
  // by the resets below find it and queue into it.
  std::vector<std::shared_ptr<const void>> pending;
  deferredReleases = &pending;
  // This may drop the last reference, destroying the sequence's symbols, whose own nested handles
  // land in pending.
  handle.reset();
  // Each reset can queue more handles, so the loop runs until nothing new arrives.
  while (!pending.empty()) {
    // The handle is taken into a local and popped before the reset, so pushes made during the
    // reset, even ones that reallocate pending, cannot touch it.
    std::shared_ptr<const void> next = std::move(pending.back());
    pending.pop_back();
    next.reset();
  }
  // Cleared so that the next release on this thread is outermost again and destroys directly.
  deferredReleases = nullptr;
}

}  // namespace

// --- ExpressionSymbol ---------------------------------------------------------------------------

ExpressionSymbol<double>::ExpressionSymbol(std::vector<Symbol<double>> symbols)
    : sequence_(std::make_shared<const std::vector<Symbol<double>>>(std::move(symbols))) {}

// An empty handle, from default construction or a move, reads as the empty sequence, so callers
// never test for null.
const std::vector<Symbol<double>>& ExpressionSymbol<double>::symbols() const noexcept {
  static const std::vector<Symbol<double>> kNoSymbols;
  return sequence_ ? *sequence_ : kNoSymbols;
}

Size ExpressionSymbol<double>::size() const noexcept {
  return sequence_ ? sequence_->size() : 0;
}

// --- Symbol: special members ---------------------------------------------------------------------

Symbol<double>::Symbol() noexcept : kind_(kScalarNumeric) {
  // The Payload constructor has already zeroed both words; this makes the double explicit.
  payload_.number = 0.0;
}

// kind_ is set in the initializer because copyFrom picks the payload member by kind_.
Symbol<double>::Symbol(const Symbol& other) : kind_(other.kind_) {
  copyFrom(other);
}

Symbol<double>::Symbol(Symbol&& other) noexcept : kind_(other.kind_) {
  moveFrom(other);
}

// The copy is built before anything is torn down, so if copying throws, *this stays as it was.
Symbol<double>& Symbol<double>::operator=(const Symbol& other) {
  if (this != &other) {
    Symbol copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Symbol<double>& Symbol<double>::operator=(Symbol&& other) noexcept {
  if (this != &other) {
    // The current payload must be released under its old kind before kind_ changes.
    destroy();
    kind_ = other.kind_;
    moveFrom(other);
  }
  return *this;
}

Symbol<double>::~Symbol() {
  destroy();
}

// Shared kinds copy the handle; plain kinds copy the words that carry something.
void Symbol<double>::copyFrom(const Symbol& other) {
  // Shared members are constructed with placement new, because until now the union's active member
  // is the zeroed words.
  switch (kind_) {
    case kVectorNumeric:
      new (&payload_.vector) Vector<double>(other.payload_.vector);
      break;
    case kMatrixNumeric:
      new (&payload_.matrix) Matrix<double>(other.payload_.matrix);
      break;
    case kVectorOfVariables:
      new (&payload_.variables) std::shared_ptr<const VariableVector>(other.payload_.variables);
      break;
    case kExpression:
      new (&payload_.expression) ExpressionSymbol<double>(other.payload_.expression);
      break;
    case kExpressionView:
      new (&payload_.view) std::shared_ptr<const ViewTriple>(other.payload_.view);
      break;
    case kScalarNumeric:
      payload_.number = other.payload_.number;
      break;
    // Only word 0 is written; word 1 is already 0 from the Payload constructor or from destroy.
    case kFunction:
      payload_.words[0] = other.payload_.words[0];
      break;
    // Remaining plain kinds, including kinds above 10, carry both words.
    default:
      payload_.words[0] = other.payload_.words[0];
      payload_.words[1] = other.payload_.words[1];
      break;
  }
}

// Shared kinds take over the handle and leave the source's handle empty.
void Symbol<double>::moveFrom(Symbol& other) noexcept {
  // The source keeps its kind but holds an empty handle, which its own destroy later passes to
  // releaseNested as a no-op.
  switch (kind_) {
    case kVectorNumeric:
      new (&payload_.vector) Vector<double>(std::move(other.payload_.vector));
      break;
    case kMatrixNumeric:
      new (&payload_.matrix) Matrix<double>(std::move(other.payload_.matrix));
      break;
    case kVectorOfVariables:
      new (&payload_.variables)
          std::shared_ptr<const VariableVector>(std::move(other.payload_.variables));
      break;
    case kExpression:
      new (&payload_.expression) ExpressionSymbol<double>(std::move(other.payload_.expression));
      break;
    case kExpressionView:
      new (&payload_.view) std::shared_ptr<const ViewTriple>(std::move(other.payload_.view));
      break;
    // Plain kinds own nothing, so moving them is copying their words.
    default:
      copyFrom(other);
      break;
  }
}

void Symbol<double>::destroy() noexcept {
  switch (kind_) {
    case kVectorNumeric:
      payload_.vector.~Vector();
      break;
    case kMatrixNumeric:
      payload_.matrix.~Matrix();
      break;
    case kVectorOfVariables:
      payload_.variables.~shared_ptr();
      break;
    case kExpression:
      // The sequence handle is moved out first, so its destruction goes through the deferred path;
      // the ExpressionSymbol destructor then runs on an empty handle.
      releaseNested(std::move(payload_.expression.sequence_));
      payload_.expression.~ExpressionSymbol();
      break;
    case kExpressionView:
      // A view's triple holds its sequence, so it is released the same deferred way.
      releaseNested(std::move(payload_.view));
      payload_.view.~shared_ptr();
      break;
    default:
      break;
  }
  // Both words, so that a plain kind that carries one word never shows a stale second word.
  kind_ = kScalarNumeric;
  // After teardown the object is a valid numeric 0, which move assignment and the destructor both
  // rely on.
  payload_.words[0] = 0;
  payload_.words[1] = 0;
}

// --- Symbol: factories ---------------------------------------------------------------------------

Symbol<double> Symbol<double>::makeVariable(std::uint64_t space, Index index) {
  Symbol symbol(kScalarVariable);
  symbol.payload_.words[0] = space;
  // Only the index's 32 bits are kept; index() sign-extends them back, so -1 is stored as
  // 0xFFFFFFFF and read back as -1.
  symbol.payload_.words[1] = static_cast<std::uint32_t>(index);
  return symbol;
}

Symbol<double> Symbol<double>::makeNumeric(double value) {
  Symbol symbol(kScalarNumeric);
  symbol.payload_.number = value;
  return symbol;
}

Symbol<double> Symbol<double>::makeNumeric(Vector<double> vector) {
  Symbol symbol(kVectorNumeric);
  // Placement new, because the zeroed words are the active member until now.
  new (&symbol.payload_.vector) Vector<double>(std::move(vector));
  return symbol;
}

Symbol<double> Symbol<double>::makeNumeric(Matrix<double> matrix) {
  Symbol symbol(kMatrixNumeric);
  new (&symbol.payload_.matrix) Matrix<double>(std::move(matrix));
  return symbol;
}

Symbol<double> Symbol<double>::makeVariables(std::uint64_t space, idx::List indices) {
  // Held as a shared const, so copies of the symbol share one variable list.
  auto variables =
      std::make_shared<const VariableVector>(VariableVector{space, std::move(indices)});
  Symbol symbol(kVectorOfVariables);
  new (&symbol.payload_.variables) std::shared_ptr<const VariableVector>(std::move(variables));
  return symbol;
}

Symbol<double> Symbol<double>::makeFunction(const fn::Abstract<double>* function) {
  Symbol symbol(kFunction);
  // A null function is allowed here; symbolShape treats it as scalar and callOperandCount refuses
  // it.
  symbol.payload_.words[0] = pointerWord(function);
  return symbol;
}

Symbol<double> Symbol<double>::makeCall(const fn::Abstract<double>* function,
                                        std::uint64_t repeatCount) {
  Symbol symbol(kFunctionCall);
  symbol.payload_.words[0] = pointerWord(function);
  // Word 1 holds the repeat count, from which fn::operandCount derives the call's operand count.
  symbol.payload_.words[1] = repeatCount;
  return symbol;
}

Symbol<double> Symbol<double>::makeExpression(ExpressionSymbol<double> sequence) {
  Symbol symbol(kExpression);
  new (&symbol.payload_.expression) ExpressionSymbol<double>(std::move(sequence));
  return symbol;
}

Symbol<double> Symbol<double>::makeExpressionView(ExpressionSymbol<double> sequence, Size offset,
                                                  Size count) {
  // Checked before allocating. Example: for a sequence of size 5, offset 3 with count 3 throws,
  // since 3 + 3 exceeds 5.
  ExpressionView<double>::checkBounds(sequence.size(), offset, count);
  auto triple = std::make_shared<const ViewTriple>(std::move(sequence), offset, count);
  Symbol symbol(kExpressionView);
  new (&symbol.payload_.view) std::shared_ptr<const ViewTriple>(std::move(triple));
  return symbol;
}

Symbol<double> Symbol<double>::makePlain(std::uint8_t kind, std::uint64_t first,
                                         std::uint64_t second) {
  // Shared kinds are refused, because destroy would read their words as a live handle.
  if (isShared(kind)) {
    throw CheckException(boolCheckMessage("!isShared(kind)", true), kCheckTrue);
  }
  // Kinds above 10 are accepted; typeName gives empty for them and all copy paths copy both words.
  Symbol symbol(kind);
  symbol.payload_.words[0] = first;
  symbol.payload_.words[1] = second;
  return symbol;
}

// --- Symbol: queries -----------------------------------------------------------------------------

std::string_view Symbol<double>::typeName(std::uint8_t kind) noexcept {
  // The three variable kinds share one name, as do the three numeric kinds.
  switch (kind) {
    case kScalarVariable:
    case kVectorVariable:
    case kMatrixVariable:
      return "Variable";
    case kScalarNumeric:
    case kVectorNumeric:
    case kMatrixNumeric:
      return "Numeric";
    case kVectorOfVariables:
      return "VectorOfVariables";
    case kFunction:
      return "Function";
    case kFunctionCall:
      return "FunctionCall";
    case kExpression:
      return "Expression";
    case kExpressionView:
      return "ExpressionView";
    default:
      return {};
  }
}

// The same five kinds whose payload the copy, move and destroy switches build or tear down as
// objects.
bool Symbol<double>::isShared(std::uint8_t kind) noexcept {
  return kind == kVectorNumeric || kind == kMatrixNumeric || kind == kVectorOfVariables ||
         kind == kExpression || kind == kExpressionView;
}

void Symbol<double>::expectKind(std::uint8_t kind) const {
  if (kind_ != kind) {
    throwInvalidVariant();
  }
}

std::uint64_t Symbol<double>::space() const {
  expectKind(kScalarVariable);
  return payload_.words[0];
}

Index Symbol<double>::index() const {
  expectKind(kScalarVariable);
  // The stored low 32 bits are reinterpreted as signed, restoring negative indices.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(payload_.words[1]));
}

double Symbol<double>::value() const {
  expectKind(kScalarNumeric);
  return payload_.number;
}

const Vector<double>& Symbol<double>::vector() const {
  expectKind(kVectorNumeric);
  return payload_.vector;
}

const Matrix<double>& Symbol<double>::matrix() const {
  expectKind(kMatrixNumeric);
  return payload_.matrix;
}

const VariableVector& Symbol<double>::variableVector() const {
  expectKind(kVectorOfVariables);
  // Only a moved-out symbol can have a null handle here, since makeVariables always allocates one.
  if (!payload_.variables) {
    throw CheckException(notNullCheckMessage("variables"), kCheckNotNull);
  }
  return *payload_.variables;
}

const VariableVector* Symbol<double>::variables() const {
  expectKind(kVectorOfVariables);
  return payload_.variables.get();
}

const fn::Abstract<double>* Symbol<double>::function() const {
  // Both a bare Function and a FunctionCall carry the pointer in word 0.
  if (kind_ != kFunction && kind_ != kFunctionCall) {
    throwInvalidVariant();
  }
  return wordPointer(payload_.words[0]);
}

std::uint64_t Symbol<double>::repeatCount() const {
  expectKind(kFunctionCall);
  return payload_.words[1];
}

const ExpressionSymbol<double>& Symbol<double>::expression() const {
  expectKind(kExpression);
  return payload_.expression;
}

const ViewTriple& Symbol<double>::viewTriple() const {
  expectKind(kExpressionView);
  if (!payload_.view) {
    throw CheckException(notNullCheckMessage("view"), kCheckNotNull);
  }
  return *payload_.view;
}

std::uint64_t Symbol<double>::firstWord() const {
  // For shared kinds the words hold handle bits, not data, so reading them is refused.
  if (isShared(kind_)) {
    throwInvalidVariant();
  }
  return payload_.words[0];
}

std::uint64_t Symbol<double>::secondWord() const {
  if (isShared(kind_)) {
    throwInvalidVariant();
  }
  return payload_.words[1];
}

// --- free functions ------------------------------------------------------------------------------

std::int32_t symbolShape(const Symbol<double>& symbol) {
  // Nested expressions are followed in a loop, so deep nesting costs no call stack.
  const Symbol<double>* current = &symbol;
  // Example: Expression[x, Expression[a, c, call]] moves to the inner Expression, then to call,
  // and returns the call's result shape.
  while (true) {
    switch (current->kind()) {
      case kVectorVariable:
      case kVectorNumeric:
      case kVectorOfVariables:
        return kVectorShape;
      case kMatrixVariable:
      case kMatrixNumeric:
        return kMatrixShape;
      case kFunction:
      case kFunctionCall: {
        const fn::Abstract<double>* function = current->function();
        // A null function counts as scalar.
        return function == nullptr ? kScalarShape : function->resultShape();
      }
      case kExpression: {
        const auto& symbols = current->expression().symbols();
        if (symbols.empty()) {
          return kScalarShape;
        }
        // The pointer stays valid because the symbol being inspected holds a handle to this
        // sequence.
        current = &symbols.back();
        break;
      }
      case kExpressionView: {
        const ExpressionView<double> view(current->viewTriple());
        if (view.empty()) {
          return kScalarShape;
        }
        // View position count - 1 is sequence element offset + count - 1.
        current = &view[view.count() - 1];
        break;
      }
      // Scalar kinds and unknown kinds.
      default:
        return kScalarShape;
    }
  }
}

Size callOperandCount(const Symbol<double>& call) {
  // A non-call kind throws here; a kind 7 Function passes this check but then throws in
  // repeatCount().
  const fn::Abstract<double>* function = call.function();
  if (function == nullptr) {
    throw CheckException(notNullCheckMessage("function"), kCheckNotNull);
  }
  return fn::operandCount(*function, call.repeatCount());
}

}  // namespace ezo::math
