/*
 * Builds host-side variable and constraint batches for tests. Each setter wraps a vector with
 * hostContainer, puts it into a HostDict under its batch_id id, and returns the builder so calls
 * can chain. build() gives the batch its own copy of each dictionary map, so later setter calls do
 * not reach a batch already built. ConstraintBatchBuilder checks the function and domain kinds
 * fixed at construction and throws std::logic_error when a setter does not fit them.
 * indicatorBatch assembles a linked batch directly, without a builder.
 */
#include "support/batch_builders.h"

#include <stdexcept>
#include <string>

namespace support {

namespace {

// Copies the dictionary's map into a new shared HostDict, so later put calls on the builder's
// dictionary leave the returned one unchanged.
ezo::attr::ContainerDict share(const HostDict& dict) {
  return ezo::attr::ContainerDict(std::make_shared<HostDict>(dict));
}

// With present false the result is empty, so a batch whose builder never received an attribute has
// no entry under the tag at all, rather than an empty dictionary.
AttributeDicts attributesUnder(ezo::Tag tag, const HostDict& dict, bool present) {
  AttributeDicts attributes;
  if (present) {
    attributes.emplace(tag, share(dict));
  }
  return attributes;
}

}  // namespace

// Fills all three vectors with n equal items. For example, continuous(3, 0.0, 10.0) gives types
// {0, 0, 0}, lower {0, 0, 0} and upper {10, 10, 10}.
VariableBatchBuilder VariableBatchBuilder::continuous(int n, double lower, double upper) {
  const auto count = static_cast<std::size_t>(n);
  VariableBatchBuilder builder;
  builder.types(std::vector<int>(count, 0))
      .lower(std::vector<double>(count, lower))
      .upper(std::vector<double>(count, upper));
  return builder;
}

// A second call replaces the first, because put replaces the container of an id already present.
VariableBatchBuilder& VariableBatchBuilder::types(std::vector<int> codes) {
  return domainEntry(batch_id::kVarType, hostContainer(std::move(codes)));
}

VariableBatchBuilder& VariableBatchBuilder::lower(std::vector<double> bounds) {
  return domainEntry(batch_id::kVarLower, hostContainer(std::move(bounds)));
}

VariableBatchBuilder& VariableBatchBuilder::upper(std::vector<double> bounds) {
  return domainEntry(batch_id::kVarUpper, hostContainer(std::move(bounds)));
}

VariableBatchBuilder& VariableBatchBuilder::initial(std::vector<double> values) {
  return domainEntry(batch_id::kVarInitial, hostContainer(std::move(values)));
}

VariableBatchBuilder& VariableBatchBuilder::basis(std::vector<int> statuses) {
  return domainEntry(batch_id::kVarBasis, hostContainer(std::move(statuses)));
}

// Names go to the attribute dictionary rather than the domain, and setting them makes build() emit
// the variable tag.
VariableBatchBuilder& VariableBatchBuilder::names(std::vector<std::string> names) {
  return attributeEntry(batch_id::kVarName, hostContainer(std::move(names)));
}

VariableBatchBuilder& VariableBatchBuilder::priorities(std::vector<double> priorities) {
  return attributeEntry(batch_id::kVarPriority, hostContainer(std::move(priorities)));
}

// Has no kind or id check, so tests can place any container under any id, including ids the named
// setters never use.
VariableBatchBuilder& VariableBatchBuilder::domainEntry(int id,
                                                        ezo::attr::BaseContainer container) {
  domain_.put(id, std::move(container));
  return *this;
}

VariableBatchBuilder& VariableBatchBuilder::attributeEntry(int id,
                                                           ezo::attr::BaseContainer container) {
  attributes_.put(id, std::move(container));
  // Set even for an empty container, so an attribute put with no items still makes build() include
  // the tag.
  hasAttributes_ = true;
  return *this;
}

// Being const, build() can be called repeatedly; each call copies the dictionaries as they stand
// at that moment.
VariableBatch VariableBatchBuilder::build() const {
  return VariableBatch{share(domain_), attributesUnder(kVariableTag, attributes_, hasAttributes_)};
}

ConstraintBatchBuilder::ConstraintBatchBuilder(Function function, Domain domain)
    : functionKind_(function), domainKind_(domain) {}

ConstraintBatchBuilder& ConstraintBatchBuilder::symbols(
    std::vector<ezo::math::Symbol<double>> symbols) {
  return functionEntry(batch_id::kFnSymbols, hostContainer(std::move(symbols)));
}

// The id depends on the function kind: linear uses id 1, while quadratic uses id 2, because id 1
// of a quadratic function holds the quadratic terms.
ConstraintBatchBuilder& ConstraintBatchBuilder::coefficients(
    std::vector<ezo::math::Vector<double>> coefficients) {
  if (functionKind_ == Function::kIdentity) {
    throw std::logic_error("an identity function has no coefficients");
  }
  const int id = functionKind_ == Function::kLinear ? batch_id::kLinearCoefficients
                                                    : batch_id::kQuadraticLinear;
  return functionEntry(id, hostContainer(std::move(coefficients)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::quadraticTerms(
    std::vector<ezo::math::Matrix<double>> terms) {
  requireFunction(Function::kQuadratic, "quadratic terms");
  return functionEntry(batch_id::kQuadraticTerms, hostContainer(std::move(terms)));
}

// Linear and quadratic functions share kFnConstant (id 3), so no further branching on the kind is
// needed.
ConstraintBatchBuilder& ConstraintBatchBuilder::constants(std::vector<double> constants) {
  if (functionKind_ == Function::kIdentity) {
    throw std::logic_error("an identity function has no constant terms");
  }
  return functionEntry(batch_id::kFnConstant, hostContainer(std::move(constants)));
}

// Builds three parallel vectors with one entry per part. For example, a part with columns {0, 2},
// coefficients {1.5, -1} and constant 4 yields variables(space, {0, 2}), the dense vector {1.5,
// -1} and the constant 4. For an identity function, coefficients throws after the symbols have
// already been stored.
ConstraintBatchBuilder& ConstraintBatchBuilder::linearParts(std::uint64_t space,
                                                            const std::vector<LinearPart>& parts) {
  std::vector<ezo::math::Symbol<double>> symbols;
  std::vector<ezo::math::Vector<double>> vectors;
  std::vector<double> constants;
  for (const LinearPart& part : parts) {
    symbols.push_back(variables(space, part.columns));
    vectors.push_back(denseVector(part.coefficients));
    constants.push_back(part.constant);
  }
  // The this-> qualifier is required, because the local vectors named symbols and constants hide
  // the member functions of the same name.
  this->symbols(std::move(symbols));
  coefficients(std::move(vectors));
  return this->constants(std::move(constants));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::types(std::vector<int> codes) {
  // Constraint types, senses and set types all sit under id 0 of their domain.
  return domainEntry(batch_id::kConstrType, hostContainer(std::move(codes)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::basis(std::vector<int> statuses) {
  // Basis statuses are accepted only by a static-bounded domain. The sense and SOS setters below
  // follow the same pattern for their own kinds.
  requireDomain(Domain::kStaticBounded, "basis statuses");
  return domainEntry(batch_id::kConstrBasis, hostContainer(std::move(statuses)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::weights(std::vector<double> weights) {
  requireDomain(Domain::kSense, "objective weights");
  return domainEntry(batch_id::kObjWeight, hostContainer(std::move(weights)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::priorities(std::vector<int> priorities) {
  requireDomain(Domain::kSense, "objective priorities");
  return domainEntry(batch_id::kObjPriority, hostContainer(std::move(priorities)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::absTolerances(std::vector<double> tolerances) {
  requireDomain(Domain::kSense, "absolute tolerances");
  return domainEntry(batch_id::kObjAbsTol, hostContainer(std::move(tolerances)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::relTolerances(std::vector<double> tolerances) {
  requireDomain(Domain::kSense, "relative tolerances");
  return domainEntry(batch_id::kObjRelTol, hostContainer(std::move(tolerances)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::setWeights(
    std::vector<ezo::math::Vector<double>> weights) {
  requireDomain(Domain::kSos, "set weights");
  return domainEntry(batch_id::kSosWeights, hostContainer(std::move(weights)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::names(std::vector<std::string> names) {
  return attributeEntry(batch_id::kConstrName, hostContainer(std::move(names)));
}

ConstraintBatchBuilder& ConstraintBatchBuilder::functionEntry(int id,
                                                              ezo::attr::BaseContainer container) {
  function_.put(id, std::move(container));
  return *this;
}

ConstraintBatchBuilder& ConstraintBatchBuilder::domainEntry(int id,
                                                            ezo::attr::BaseContainer container) {
  domain_.put(id, std::move(container));
  return *this;
}

ConstraintBatchBuilder& ConstraintBatchBuilder::attributeEntry(int id,
                                                               ezo::attr::BaseContainer container) {
  attributes_.put(id, std::move(container));
  hasAttributes_ = true;
  return *this;
}

// The function and domain dictionaries are always present, even when empty. Only the attribute
// dictionary depends on a setter having been called.
ConstraintBatch ConstraintBatchBuilder::build() const {
  return ConstraintBatch{share(function_), share(domain_),
                         attributesUnder(kConstraintTag, attributes_, hasAttributes_)};
}

// A builder misused by a test is the test's fault: say so at once.
void ConstraintBatchBuilder::requireFunction(Function kind, const char* what) const {
  // The message joins the caller's label with a fixed tail, for example "quadratic terms do not
  // belong to this function kind".
  if (functionKind_ != kind) {
    throw std::logic_error(std::string(what) + " do not belong to this function kind");
  }
}

void ConstraintBatchBuilder::requireDomain(Domain kind, const char* what) const {
  if (domainKind_ != kind) {
    throw std::logic_error(std::string(what) + " do not belong to this domain kind");
  }
}

// The function dictionary holds one indicator symbol per item under kFnSymbols, and the domain
// dictionary holds the type codes under kConstrType. The attribute dictionaries are left empty,
// and rows becomes the governed batch; the lengths are not compared against each other.
LinkedConstraintBatch indicatorBatch(std::vector<ezo::math::Symbol<double>> indicators,
                                     std::vector<int> types, ConstraintBatch rows) {
  HostDict function;
  function.put(batch_id::kFnSymbols, hostContainer(std::move(indicators)));
  HostDict domain;
  domain.put(batch_id::kConstrType, hostContainer(std::move(types)));
  return LinkedConstraintBatch{share(function), share(domain), {}, std::move(rows)};
}

}  // namespace support
