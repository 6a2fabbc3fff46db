#include "ui/gestures/velocity_tracker.h"

#include <cmath>
#include <vector>

namespace ui {

Velocity Velocity::clampMagnitude(double minValue, double maxValue) const {
  const double speed = pixelsPerSecond.distance();
  if (speed > maxValue) return {pixelsPerSecond * (maxValue / speed)};
  if (speed < minValue && speed > 0) return {pixelsPerSecond * (minValue / speed)};
  return *this;
}

namespace {

// The coefficients of the weighted least-squares polynomial of `degree` through (x, y), and
// the coefficient of determination as its confidence; nothing when the samples cannot fix it.
struct PolynomialFit {
  std::vector<double> coefficients;
  double confidence = 0;
};

std::optional<PolynomialFit> fitPolynomial(const std::vector<double>& x,
                                           const std::vector<double>& y,
                                           const std::vector<double>& w, int degree) {
  const std::size_t m = x.size();
  const std::size_t n = std::size_t(degree) + 1;
  if (n > m) return std::nullopt;

  // 1. The weighted design matrix, one column per power of x.
  std::vector<std::vector<double>> a(n, std::vector<double>(m));
  for (std::size_t h = 0; h < m; ++h) {
    a[0][h] = w[h];
    for (std::size_t i = 1; i < n; ++i) a[i][h] = a[i - 1][h] * x[h];
  }

  // 2. Its QR decomposition by modified Gram-Schmidt: q orthonormal columns, r upper triangular.
  std::vector<std::vector<double>> q(n, std::vector<double>(m));
  std::vector<std::vector<double>> r(n, std::vector<double>(n, 0.0));
  auto dot = [m](const std::vector<double>& u, const std::vector<double>& v) {
    double sum = 0;
    for (std::size_t h = 0; h < m; ++h) sum += u[h] * v[h];
    return sum;
  };
  for (std::size_t j = 0; j < n; ++j) {
    q[j] = a[j];
    for (std::size_t i = 0; i < j; ++i) {
      const double projection = dot(q[j], q[i]);
      for (std::size_t h = 0; h < m; ++h) q[j][h] -= projection * q[i][h];
    }
    const double norm = std::sqrt(dot(q[j], q[j]));
    if (norm < 1e-6) return std::nullopt;  // the columns are (nearly) dependent
    for (std::size_t h = 0; h < m; ++h) q[j][h] /= norm;
    for (std::size_t i = 0; i <= j; ++i) r[i][j] = dot(q[i], a[j]);
  }

  // 3. Solve R·b = Qᵀ·(w·y) by back substitution.
  std::vector<double> wy(m);
  for (std::size_t h = 0; h < m; ++h) wy[h] = y[h] * w[h];
  PolynomialFit fit;
  fit.coefficients.assign(n, 0.0);
  for (std::size_t i = n; i-- > 0;) {
    double value = dot(q[i], wy);
    for (std::size_t j = n - 1; j > i; --j) value -= r[i][j] * fit.coefficients[j];
    fit.coefficients[i] = value / r[i][i];
  }

  // 4. Confidence: 1 - (residual sum of squares / total sum of squares), both weighted.
  double mean = 0;
  for (double v : y) mean += v;
  mean /= double(m);
  double residual = 0;
  double total = 0;
  for (std::size_t h = 0; h < m; ++h) {
    double predicted = 0;
    double power = 1;
    for (std::size_t i = 0; i < n; ++i) {
      predicted += fit.coefficients[i] * power;
      power *= x[h];
    }
    const double err = y[h] - predicted;
    const double dev = y[h] - mean;
    residual += w[h] * w[h] * err * err;
    total += w[h] * w[h] * dev * dev;
  }
  fit.confidence = total <= 1e-6 ? 1.0 : 1.0 - residual / total;
  return fit;
}

double toMs(Duration d) { return double(d.count()) / 1000.0; }

}  // namespace

void VelocityTracker::addPosition(TimePoint time, Offset position) {
  index_ = (index_ + 1) % kHistorySize;
  samples_[std::size_t(index_)] = Sample{time, position};
}

std::optional<VelocityEstimate> VelocityTracker::getVelocityEstimate() const {
  const auto& newest = samples_[std::size_t(index_)];
  if (!newest) return std::nullopt;

  // Walk back from the newest sample while samples are recent and close together. Times are
  // in milliseconds before the newest sample (negative), so the fit's slope is per ms.
  std::vector<double> xs, ys, ws, times;
  Sample previous = *newest;
  Sample oldest = *newest;
  int index = index_;
  for (int count = 0; count < kHistorySize; ++count) {
    const auto& sample = samples_[std::size_t(index)];
    if (!sample) break;
    const double age = toMs(newest->time - sample->time);
    const double gap = std::abs(toMs(sample->time - previous.time));
    previous = *sample;
    if (age > kHorizonMs || gap > kAssumePointerStoppedMs) break;
    oldest = *sample;
    xs.push_back(sample->position.dx);
    ys.push_back(sample->position.dy);
    ws.push_back(1.0);
    times.push_back(-age);
    index = (index == 0 ? kHistorySize : index) - 1;
  }

  VelocityEstimate estimate;
  estimate.duration = newest->time - oldest.time;
  estimate.offset = newest->position - oldest.position;
  estimate.confidence = 1.0;
  if (int(times.size()) >= kMinSampleSize) {
    auto xFit = fitPolynomial(times, xs, ws, 2);
    auto yFit = xFit ? fitPolynomial(times, ys, ws, 2) : std::nullopt;
    if (xFit && yFit) {
      estimate.pixelsPerSecond = {xFit->coefficients[1] * 1000, yFit->coefficients[1] * 1000};
      estimate.confidence = xFit->confidence * yFit->confidence;
    }
  }
  return estimate;
}

Velocity VelocityTracker::getVelocity() const {
  auto estimate = getVelocityEstimate();
  if (!estimate || estimate->pixelsPerSecond == Offset{}) return Velocity::zero();
  return {estimate->pixelsPerSecond};
}

}  // namespace ui
