/*
 * Tests the ContainerDict handle and the typed views built on it: what an empty handle answers,
 * how queries pass through to a held dictionary, how typed lookups treat a type mismatch, and who
 * keeps the dictionary and its containers alive. The helpers below build small int, double and
 * string containers. The fixture puts them into a MapContainerDict that its dict member holds by
 * shared pointer, and most tests read them through that handle. The last suites build host-side
 * variable and constraint batches and read their domain, function and attribute dictionaries the
 * way the adders do.
 */
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ezo/attr/container.h"
#include "ezo/attr/container_dict.h"
#include "ezo/attr/lib/optional_container.h"
#include "ezo/math/symbol/symbol.h"
#include "ezo/opt/lib/container_dict_view.h"
#include "ezo/opt/lib/domain_container_dict.h"
#include "support/batch_builders.h"
#include "support/container_builders.h"
#include "support/container_dicts.h"
#include "support/vtable_slot.h"

namespace {

using ezo::attr::BaseContainer;
using ezo::attr::Container;
using ezo::attr::ContainerDict;
using ezo::attr::typedContainer;

// Adds one item per value, then writes all values at position 0, the position the tests later read
// with get(item, 0) and getAll(0).
std::shared_ptr<ezo::attr::lib::OptionalContainer<int>> intContainer(std::vector<int> values) {
  auto container = std::make_shared<ezo::attr::lib::OptionalContainer<int>>();
  container->itemAdd(static_cast<int>(values.size()), 0);
  container->set(std::span<const int>(values), 0);
  return container;
}

// Same construction as intContainer, for doubles.
std::shared_ptr<ezo::attr::lib::OptionalContainer<double>> doubleContainer(
    std::vector<double> values) {
  auto container = std::make_shared<ezo::attr::lib::OptionalContainer<double>>();
  container->itemAdd(static_cast<int>(values.size()), 0.0);
  container->set(std::span<const double>(values), 0);
  return container;
}

// The table gets one row per value position; only row 0 is filled, so strings read back as
// get(item, 0).
std::shared_ptr<support::TableContainer<std::string>> stringContainer(
    std::vector<std::string> values) {
  auto container =
      std::make_shared<support::TableContainer<std::string>>(static_cast<int>(values.size()), 1);
  container->table[0] = std::move(values);
  return container;
}

// Copies the dictionary's id list into a plain vector so tests can compare it with EXPECT_EQ; the
// vector is sized from ids.size() before copyTo fills it.
std::vector<int> idsOf(const ezo::attr::AbstractContainerDict& dict) {
  const ezo::idx::List ids = dict.ids();
  std::vector<int> out(static_cast<std::size_t>(ids.size()));
  ids.copyTo(out);
  return out;
}

// A dictionary with an int container (id 0, "type"), a double one (id 2, "lower") and a string
// one (id 5, no name), as a variable batch's domain might carry them.
class ContainerDictTest : public ::testing::Test {
 protected:
  // Each put returns the map, so the three entries chain; id 5 gets no name, which is why name(5)
  // later answers nullopt.
  void SetUp() override {
    map->put(0, intContainer({0, 1, 2}), "type")
        .put(2, doubleContainer({-1.0, 0.0, 1.5}), "lower")
        .put(5, stringContainer({"a", "b", "c"}));
  }

  // map must be declared before dict, because members initialise in declaration order and
  // dict{map} reads map; the two share the dictionary, so tests can drop map and still watch the
  // dictionary's lifetime.
  std::shared_ptr<support::MapContainerDict<>> map =
      std::make_shared<support::MapContainerDict<>>();
  ContainerDict dict{map};
};

// A default handle holds no dictionary, yet every query answers instead of failing: zero sizes,
// nullopt names and ids, false for has, tag 0 container handles and a zero-item typed container.
TEST(ContainerDictEmptyTest, EmptyHandleAnswersAsADictionaryWithoutIds) {
  const ContainerDict empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.ids().size(), 0);
  EXPECT_EQ(empty.ids().kind(), 1);
  EXPECT_EQ(empty.name(0), std::nullopt);
  EXPECT_EQ(empty.id("type"), std::nullopt);
  EXPECT_FALSE(empty.has(0));
  EXPECT_FALSE(empty.has("type"));
  EXPECT_EQ(empty.container(0).tag(), 0);
  EXPECT_FALSE(empty.container(0));
  EXPECT_EQ(empty.container("type").tag(), 0);
  EXPECT_EQ(typedContainer<int>(empty, 0).itemCount(), 0);
}

// Compares list pointers, not contents, so this checks that both empty handles hand out the
// EmptyList singleton itself.
TEST(ContainerDictEmptyTest, EmptyHandlesShareTheOneEmptyList) {
  const ContainerDict first;
  const ContainerDict second;
  EXPECT_EQ(first.ids().list(), second.ids().list());
  EXPECT_EQ(first.ids().list(), ezo::idx::List::EmptyList::instance());
}

// Absent id 1 and absent name "upper" give the same tag 0 handle as an empty dictionary; a lookup
// by name reaches the very object the lookup by id returns.
TEST_F(ContainerDictTest, ForwardsEveryQueryToTheHeldDictionary) {
  EXPECT_EQ(dict.size(), 3);
  EXPECT_EQ(idsOf(dict), (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(dict.name(2), std::optional<std::string>("lower"));
  EXPECT_EQ(dict.name(5), std::nullopt);
  EXPECT_EQ(dict.id("type"), std::optional<int>(0));
  EXPECT_EQ(dict.id("upper"), std::nullopt);
  EXPECT_TRUE(dict.has(5));
  EXPECT_FALSE(dict.has(1));
  EXPECT_TRUE(dict.has("lower"));
  EXPECT_FALSE(dict.has("Lower")) << "names are compared as whole texts";
  EXPECT_EQ(dict.container(0).tag(), 2);
  EXPECT_EQ(dict.container(2).tag(), 1);
  EXPECT_EQ(dict.container(5).tag(), 5);
  EXPECT_EQ(dict.container("lower").shared(), dict.container(2).shared());
  EXPECT_EQ(dict.container(1).tag(), 0);
  EXPECT_EQ(dict.container("upper").tag(), 0);
}

// Each typed lookup of a matching entry shares the stored container, as the shared() comparison
// shows, rather than copying its values.
TEST_F(ContainerDictTest, TypedHandleSharesOnlyAContainerOfTheWantedType) {
  const auto types = typedContainer<int>(dict, 0);
  ASSERT_TRUE(types);
  EXPECT_EQ(types.getAll(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(typedContainer<double>(dict, 2).get(2, 0), 1.5);
  EXPECT_EQ(typedContainer<std::string>(dict, 5).get(1, 0), "b");
  EXPECT_EQ(typedContainer<int>(dict, 0).shared(), types.shared());

  // A mismatch is an empty handle, never a conversion, and it does not throw.
  struct Mismatch {
    int id;
    // Captureless lambdas convert to plain function pointers, which lets one table hold a
    // different typedContainer<T> instantiation per row.
    bool (*typedIsEmpty)(const ContainerDict&, int);
  };
  const std::vector<Mismatch> mismatches = {
      {2, [](const ContainerDict& d, int id) { return !typedContainer<int>(d, id); }},
      {0, [](const ContainerDict& d, int id) { return !typedContainer<double>(d, id); }},
      {0, [](const ContainerDict& d, int id) { return !typedContainer<std::string>(d, id); }},
      {5, [](const ContainerDict& d, int id) { return !typedContainer<double>(d, id); }},
      {7, [](const ContainerDict& d, int id) { return !typedContainer<int>(d, id); }},
  };
  // Covers each wrong type for ids 0, 2 and 5, plus id 7, which is absent altogether.
  for (const Mismatch& m : mismatches) {
    EXPECT_TRUE(m.typedIsEmpty(dict, m.id)) << "id " << m.id;
  }
  // The empty handle from a mismatch still answers count queries, with zero items and zero values.
  const Container<int> wrong = typedContainer<int>(dict, 2);
  EXPECT_EQ(wrong.itemCount(), 0);
  EXPECT_EQ(wrong.valueCount(), 0);
}

// After map and dict are released the dictionary is gone, as watch shows, but lower still reads
// its three values, so the typed handle owns the container itself.
TEST_F(ContainerDictTest, TypedContainerOutlivesTheDictionary) {
  std::weak_ptr<support::MapContainerDict<>> watch = map;
  const Container<double> lower = typedContainer<double>(dict, 2);
  map.reset();
  dict = ContainerDict();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(lower.itemCount(), 3);
  EXPECT_EQ(lower.get(0, 0), -1.0);
}

// Three owners: map, the fixture's dict and copy; moving dict into moved only transfers a share,
// so the count stays 3.
TEST_F(ContainerDictTest, CopiesShareTheDictionary) {
  const ContainerDict copy = dict;
  EXPECT_EQ(copy.shared(), dict.shared());
  EXPECT_EQ(map.use_count(), 3);
  ContainerDict moved = std::move(dict);
  EXPECT_EQ(moved.size(), 3);
  EXPECT_EQ(map.use_count(), 3);
}

// A dictionary derived from the sense_domain base also converts into a plain ContainerDict handle.
TEST(ContainerDictDomainTest, DomainDictionariesGoIntoTheHandle) {
  auto domain = std::make_shared<
      support::MapContainerDict<ezo::opt::lib::sense_domain::AbstractContainerDict>>();
  domain->put(0, intContainer({1}));
  const ContainerDict dict(domain);
  EXPECT_EQ(typedContainer<int>(dict, 0).get(0, 0), 1);
}

// Every typed view answers exactly as the handle it was made from.
template <typename View>
class ContainerDictViewTest : public ContainerDictTest {};

using ViewTypes = ::testing::Types<ezo::opt::lib::sense_domain::ContainerDictView<double>,
                                   ezo::opt::lib::static_bounded_domain::ContainerDictView<double>,
                                   ezo::opt::lib::constraint::ContainerDictView<double>,
                                   ezo::opt::lib::identity_function::ContainerDictView<double>,
                                   ezo::opt::lib::quadratic_function::ContainerDictView<double>>;
// Runs every test below once for each of the five view types, each over the fixture's three-entry
// dictionary.
TYPED_TEST_SUITE(ContainerDictViewTest, ViewTypes);

// Checks present ids 0, 2 and 5, absent id 1 and absent name "none", so missing entries must also
// answer alike.
TYPED_TEST(ContainerDictViewTest, AnswersLikeTheHandle) {
  const TypeParam view(this->dict);
  const ContainerDict& handle = this->dict;
  EXPECT_EQ(view.shared(), handle.shared());
  EXPECT_EQ(view.size(), handle.size());
  EXPECT_EQ(idsOf(view), idsOf(handle));
  for (int id : {0, 1, 2, 5}) {
    EXPECT_EQ(view.name(id), handle.name(id));
    EXPECT_EQ(view.has(id), handle.has(id));
    EXPECT_EQ(view.container(id).tag(), handle.container(id).tag());
    EXPECT_EQ(view.container(id).shared(), handle.container(id).shared());
  }
  for (std::string_view name : {"type", "lower", "none"}) {
    EXPECT_EQ(view.id(name), handle.id(name));
    EXPECT_EQ(view.has(name), handle.has(name));
    EXPECT_EQ(view.container(name).shared(), handle.container(name).shared());
  }

  // A view over a default handle gives the same empty answers as the handle, including the shared
  // EmptyList.
  const TypeParam empty(ContainerDict{});
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.ids().list(), ezo::idx::List::EmptyList::instance());
  EXPECT_EQ(empty.container(0).tag(), 0);
}

// The class tree is shared with the host-side library, so the type information
// must show each view with ezo::attr::ContainerDict as its one direct base (no base of the views
// in between), and each view's vtable must hold a destructor of its own.
TYPED_TEST(ContainerDictViewTest, DerivesDirectlyFromTheHandleWithItsOwnDestructor) {
  // These hold at compile time; the runtime checks below look at the class layout itself.
  static_assert(std::is_base_of_v<ContainerDict, TypeParam>);
  static_assert(std::has_virtual_destructor_v<TypeParam>);
  // One public non-virtual base: the type information is a __si_class_type_info.
  ASSERT_STREQ(typeid(typeid(TypeParam)).name(), typeid(abi::__si_class_type_info).name());
  // The downcast relies on the assertion above having matched the type information's class.
  const auto& info = static_cast<const abi::__si_class_type_info&>(typeid(TypeParam));
  ASSERT_NE(info.__base_type, nullptr);
  EXPECT_STREQ(info.__base_type->name(), typeid(ContainerDict).name());

  // The slot check reads raw vtable memory, so it runs only where the support header says the
  // layout is known.
  if (!support::kVtableSlotsReadable) {
    GTEST_SKIP() << "vtable layout not known on this target";
  }
  const TypeParam view(this->dict);
  const ContainerDict& handle = this->dict;
  // Copies the object's first pointer-sized word, its vtable pointer under the Itanium ABI, and
  // returns entry 0, which the test takes as the destructor slot; memcpy reads it without casting
  // the object's pointer type.
  const auto destructorSlot = [](const void* object) {
    const void* const* vtable = nullptr;
    std::memcpy(&vtable, object, sizeof vtable);
    return vtable[0];
  };
  // Different entries mean the view's vtable points at a destructor other than the handle's.
  EXPECT_NE(destructorSlot(&view), destructorSlot(&handle));
}

// The view is built from a copy of the handle, so it holds a share of the dictionary that outlives
// map and dict until the view itself is reset.
TYPED_TEST(ContainerDictViewTest, KeepsTheDictionaryAliveOnItsOwn) {
  std::weak_ptr<support::MapContainerDict<>> watch = this->map;
  auto view = std::make_unique<TypeParam>(this->dict);
  this->map.reset();
  this->dict = ContainerDict();
  ASSERT_FALSE(watch.expired());
  // Reads item 2 of the int container {0, 1, 2}, which is 2.
  EXPECT_EQ(typedContainer<int>(*view, 0).get(2, 0), 2);
  view.reset();
  EXPECT_TRUE(watch.expired());
}

// The adders learn a batch's size from domain container 0 read as int containers; whatever the
// host put there otherwise reads as an empty batch.
int batchSize(const ezo::attr::ContainerDict& domain) {
  // The typed lookup yields an empty handle when the entry is missing or is not an int container,
  // and itemCount then gives 0.
  return typedContainer<int>(domain, support::batch_id::kVarType).itemCount();
}

TEST(HostBatchTest, BatchSizeComesFromAnIntDomainContainerOnly) {
  using support::VariableBatchBuilder;
  // continuous(3, …) puts three type codes in place, so the size is 3; with only lower bounds
  // given, no type container exists and the size is 0.
  EXPECT_EQ(batchSize(VariableBatchBuilder::continuous(3, 0.0, 1.0).build().domain), 3);
  EXPECT_EQ(batchSize(VariableBatchBuilder().lower({1.0, 2.0}).build().domain), 0);
  EXPECT_EQ(batchSize(VariableBatchBuilder()
                          .domainEntry(support::batch_id::kVarType,
                                       support::hostContainer<double>({0.0, 1.0}))
                          .build()
                          .domain),
            0)
      << "double type codes are not converted";
  // A default handle also reads as a batch of size 0.
  EXPECT_EQ(batchSize(ezo::attr::ContainerDict()), 0);
}

// Containers the builder was not given stay empty: the initial values have no values, the priority
// has no items, and a batch with no attributes at all has an empty attribute map.
TEST(HostBatchTest, VariableBatchCarriesBoundsAndNamedAttributes) {
  const support::VariableBatch batch = support::VariableBatchBuilder()
                                           .types({0, 1})
                                           .lower({-1.0, 0.0})
                                           .upper({1.0, 5.0})
                                           .names({"x", "y"})
                                           .build();
  EXPECT_EQ(typedContainer<double>(batch.domain, support::batch_id::kVarUpper).getAll(0),
            (std::vector<double>{1.0, 5.0}));
  EXPECT_EQ(typedContainer<double>(batch.domain, support::batch_id::kVarInitial).valueCount(), 0);
  const ezo::attr::ContainerDict& attributes = batch.attributes.at(support::kVariableTag);
  const auto names = typedContainer<std::string>(attributes, support::batch_id::kVarName);
  EXPECT_EQ(names.get(1, 0), "y");
  EXPECT_EQ(typedContainer<double>(attributes, support::batch_id::kVarPriority).itemCount(), 0);

  EXPECT_TRUE(support::VariableBatchBuilder().types({0}).build().attributes.empty())
      << "no attributes given, no attribute dictionary";
}

// A quadratic function over a sense domain, read through the matching typed views; the expected
// tags are those the builder's containers report.
TEST(HostBatchTest, ConstraintBatchIsReadThroughItsTypedViews) {
  using Builder = support::ConstraintBatchBuilder;
  auto variables = ezo::math::Symbol<double>::makeVariables(
      7, ezo::idx::List(std::make_shared<ezo::idx::lib::Range>(0, 2)));
  const support::ConstraintBatch batch =
      Builder(Builder::Function::kQuadratic, Builder::Domain::kSense)
          .symbols({variables})
          .coefficients({ezo::math::Vector<double>()})
          .quadraticTerms({ezo::math::Matrix<double>()})
          .constants({2.5})
          .types({1})
          .priorities({3})
          .names({"cost"})
          .build();

  const ezo::opt::lib::quadratic_function::ContainerDictView<double> function(batch.function);
  const ezo::opt::lib::sense_domain::ContainerDictView<double> domain(batch.domain);
  EXPECT_EQ(function.container(support::batch_id::kFnSymbols).tag(), 8);
  EXPECT_EQ(function.container(support::batch_id::kQuadraticTerms).tag(), 7);
  EXPECT_EQ(function.container(support::batch_id::kQuadraticLinear).tag(), 6);
  EXPECT_EQ(typedContainer<double>(function, support::batch_id::kFnConstant).get(0, 0), 2.5);
  EXPECT_EQ(typedContainer<ezo::math::Symbol<double>>(function, support::batch_id::kFnSymbols)
                .get(0, 0)
                .kind(),
            ezo::math::kVectorOfVariables);
  // One type code was given, so the batch size is 1; the weight entry is absent because no weights
  // were given.
  EXPECT_EQ(batchSize(domain), 1);
  EXPECT_EQ(typedContainer<int>(domain, support::batch_id::kObjPriority).get(0, 0), 3);
  EXPECT_FALSE(domain.has(support::batch_id::kObjWeight));
  EXPECT_EQ(batch.attributes.count(support::kConstraintTag), 1U);

  // A linear, static-bounded builder carries no weights container, so asking for one throws
  // std::logic_error.
  EXPECT_THROW(Builder(Builder::Function::kLinear, Builder::Domain::kStaticBounded).weights({1.0}),
               std::logic_error)
      << "a builder refuses containers its kinds do not carry";
}

// The linear reading pattern: coefficient positions map through the item's list of variables.
TEST(HostBatchTest, LinearPartsMapToColumnsThroughTheVariableList) {
  using Builder = support::ConstraintBatchBuilder;
  // Two items over a space of 3: item 0 uses variables {4, 1} with coefficients {2.0, -1.0} and
  // constant 5.0, and item 1 uses variable {0} with 1.5 and constant 0.0.
  const support::ConstraintBatch batch =
      Builder(Builder::Function::kLinear, Builder::Domain::kStaticBounded)
          .linearParts(3, {{{4, 1}, {2.0, -1.0}, 5.0}, {{0}, {1.5}, 0.0}})
          .types({1, 2})
          .build();
  const auto symbols =
      typedContainer<ezo::math::Symbol<double>>(batch.function, support::batch_id::kFnSymbols);
  const auto vectors = typedContainer<ezo::math::Vector<double>>(
      batch.function, support::batch_id::kLinearCoefficients);
  ASSERT_EQ(symbols.itemCount(), 2);
  ASSERT_EQ(vectors.itemCount(), 2);
  EXPECT_EQ(batchSize(batch.domain), 2);

  // The coefficient vector's indices are positions in the item's variable list; mapInPlace
  // replaces each position with the variable it names, so positions {0, 1} become columns {4, 1}.
  const ezo::math::VectorData<double> first = vectors.get(0, 0).data(2);
  std::vector<int> columns(2);
  first.copyIndices(columns);
  symbols.get(0, 0).variableVector().indices.mapInPlace(columns);
  EXPECT_EQ(columns, (std::vector<int>{4, 1}));
  // The space of 3 passed to linearParts is kept on every item's variable vector, item 1 included.
  EXPECT_EQ(symbols.get(1, 0).variableVector().space, 3U);
  EXPECT_EQ(typedContainer<double>(batch.function, support::batch_id::kFnConstant).getAll(0),
            (std::vector<double>{5.0, 0.0}));
}

}  // namespace
