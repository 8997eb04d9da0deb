/*
 * Tests ezo::View, a pointer paired with an owned flag. A view deletes its target on destruction
 * or replacement only when it owns it, and a moved-from view is null and not owning. Tracked
 * counts its own destructions through a shared int, so each test can see exactly when and how
 * often a target dies.
 */
#include <gtest/gtest.h>

#include <utility>

#include "ezo/view.h"

namespace {

// Counts destructions so that a test sees exactly when a view deletes its target.
struct Tracked {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  // The counter sits outside the object, so it must outlive every Tracked that points at it.
  ~Tracked() { ++*deaths; }
  int* deaths;
};

TEST(ViewTest, MoveLeavesTheSourceNullAndNotOwning) {
  int deaths = 0;
  {
    auto source = ezo::View<Tracked>::owning(&deaths);
    Tracked* target = source.get();
    ezo::View<Tracked> moved(std::move(source));
    EXPECT_EQ(source.get(), nullptr);  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(source.owned());
    EXPECT_EQ(moved.get(), target);
    EXPECT_TRUE(moved.owned());
  }
  // A single death proves that the moved-from view did not delete the target as well.
  EXPECT_EQ(deaths, 1) << "exactly one of the two views deletes the target";
}

TEST(ViewTest, MoveAssignmentDeletesAnOwnedTargetAndKeepsABorrowedOne) {
  int ownedDeaths = 0;
  int borrowedDeaths = 0;
  int incomingDeaths = 0;
  Tracked borrowed(&borrowedDeaths);
  {
    auto owning = ezo::View<Tracked>::owning(&ownedDeaths);
    // Replacing an owning view deletes its old target at once, not at the end of the scope.
    owning = ezo::View<Tracked>::owning(&incomingDeaths);
    EXPECT_EQ(ownedDeaths, 1) << "the replaced owned target is deleted";
    EXPECT_EQ(incomingDeaths, 0);

    auto borrowing = ezo::View<Tracked>::borrowed(&borrowed);
    // The borrowed target is dropped without being deleted, and ownership of the incoming target
    // moves to borrowing, which deletes it at the closing brace.
    borrowing = std::move(owning);
    EXPECT_EQ(borrowedDeaths, 0) << "a borrowed target is never deleted";
    EXPECT_TRUE(borrowing.owned());
    EXPECT_EQ(incomingDeaths, 0);
  }
  EXPECT_EQ(incomingDeaths, 1);
  EXPECT_EQ(borrowedDeaths, 0);
}

TEST(ViewTest, NullAndBorrowedViewsDeleteNothing) {
  int deaths = 0;
  Tracked target(&deaths);
  { auto view = ezo::View<Tracked>::borrowed(&target); }
  { ezo::View<Tracked> owningNull(nullptr, true); }
  EXPECT_EQ(deaths, 0);
  const ezo::View<const Tracked> empty;
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.owned());
}

}  // namespace
