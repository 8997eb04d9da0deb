#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ezo/attr/abstract_item.h"

namespace dvn {

class XpressProbInterface;
class XpressSolPool;
class XpressSolEnum;

// Items that hold no value of their own: every read and write goes to the optimiser at the moment
// of the call. Each keeps only a weak pointer to its wrapper, so once the wrapper is gone it reads
// zero values and ignores writes instead of failing.

// A control of the problem (Target XpressProbInterface: int, double, string), of the solution pool
// or of the enumerator (XpressSolPool, XpressSolEnum: int, double). Only problem controls can be
// reset and only they are recorded as set by the wrapper.
template <typename Target, typename T>
class Control : public ezo::attr::AbstractItem<T> {
 public:
  Control(std::weak_ptr<Target> target, int number);
  ~Control() override;

  bool isSettable() const override { return true; }
  bool isResettable() const override;
  // One value while the wrapper lives.
  int valueCount() const override;
  // Restores the library's default of a problem control; pool and enumerator controls keep theirs.
  void reset() override;
  T get(ezo::Index i) const override;
  void set(const T& value, ezo::Index i) override;

  const std::weak_ptr<Target>& target() const noexcept { return target_; }
  int number() const noexcept { return number_; }

 private:
  std::weak_ptr<Target> target_;
  int number_;
};

extern template class Control<XpressProbInterface, int>;
extern template class Control<XpressProbInterface, double>;
extern template class Control<XpressProbInterface, std::string>;
extern template class Control<XpressSolPool, int>;
extern template class Control<XpressSolPool, double>;
extern template class Control<XpressSolEnum, int>;
extern template class Control<XpressSolEnum, double>;

// A read-only attribute of the problem (int or double).
template <typename Target, typename T>
class Attrib : public ezo::attr::AbstractItem<T> {
 public:
  Attrib(std::weak_ptr<Target> target, int number);
  ~Attrib() override;

  int valueCount() const override;
  T get(ezo::Index i) const override;

  const std::weak_ptr<Target>& target() const noexcept { return target_; }
  int number() const noexcept { return number_; }

 private:
  std::weak_ptr<Target> target_;
  int number_;
};

extern template class Attrib<XpressProbInterface, int>;
extern template class Attrib<XpressProbInterface, double>;

// One bit (0 = lowest) of an integer control of the problem, read and written as 0 or 1. Setting
// it reads the control and writes it back, which records the control as set.
class BitControl : public ezo::attr::AbstractItem<int> {
 public:
  // The control value has 32 bits; bit must lie in 0 to 31 (CheckException otherwise).
  BitControl(std::weak_ptr<XpressProbInterface> target, int number, int bit);
  ~BitControl() override;

  bool isSettable() const override { return true; }
  int valueCount() const override;
  std::optional<int> clampValue(const int& value) const override { return value != 0 ? 1 : 0; }
  int get(ezo::Index i) const override;
  void set(const int& value, ezo::Index i) override;

  const std::weak_ptr<XpressProbInterface>& target() const noexcept { return target_; }
  int number() const noexcept { return number_; }
  int bit() const noexcept { return bit_; }

 private:
  std::weak_ptr<XpressProbInterface> target_;
  int number_;
  int bit_;
};

// The problem's name; it always reports one value, the empty name once the problem is gone.
class ModelName : public ezo::attr::AbstractItem<std::string> {
 public:
  explicit ModelName(std::weak_ptr<XpressProbInterface> target);
  ~ModelName() override;

  bool isSettable() const override { return true; }
  int valueCount() const override { return 1; }
  std::string get(ezo::Index i) const override;
  void set(const std::string& value, ezo::Index i) override;

  const std::weak_ptr<XpressProbInterface>& target() const noexcept { return target_; }

 private:
  std::weak_ptr<XpressProbInterface> target_;
};

// The solution status for the host, from the optimiser's solution status and the kind of
// optimisation that ran: 0 for an optimum, 1 for a local one (optimal after a nonlinear
// optimisation), 6 for a feasible solution. It has a value only while the optimiser reports an
// optimal or a feasible solution.
class SolutionStatus : public ezo::attr::AbstractItem<int> {
 public:
  explicit SolutionStatus(std::weak_ptr<XpressProbInterface> target);
  ~SolutionStatus() override;

  int valueCount() const override;
  int get(ezo::Index i) const override;

  const std::weak_ptr<XpressProbInterface>& target() const noexcept { return target_; }

 private:
  std::weak_ptr<XpressProbInterface> target_;
};

}  // namespace dvn
