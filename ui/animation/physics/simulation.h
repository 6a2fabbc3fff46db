#pragma once

namespace ui {

// How close is close enough for a simulation to count as settled.
struct Tolerance {
  double distance = 1e-3;
  double time = 1e-3;
  double velocity = 1e-3;
};

// A one-dimensional motion over time, in seconds from its start: position, velocity and whether
// it has come to rest. Simulations are pure functions of time.
class Simulation {
 public:
  explicit Simulation(Tolerance tolerance = {}) : tolerance_(tolerance) {}
  virtual ~Simulation() = default;

  virtual double x(double time) const = 0;
  virtual double dx(double time) const = 0;
  virtual bool isDone(double time) const = 0;

  const Tolerance& tolerance() const { return tolerance_; }
  void setTolerance(Tolerance tolerance) { tolerance_ = tolerance; }

 private:
  Tolerance tolerance_;
};

// True when |value| is within `epsilon` of zero.
inline bool nearZero(double value, double epsilon) { return value > -epsilon && value < epsilon; }

}  // namespace ui
