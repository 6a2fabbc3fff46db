#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "ui/testing/widget_tester.h"

namespace velk_test {

// Pumps frames until `done` holds, letting real network and decoder threads post their results
// in between. Bounded: gives up after `rounds` short waits and returns false.
inline bool pumpUntil(ui::testing::WidgetTester& tester, const std::function<bool()>& done,
                      int rounds = 3000) {
  for (int i = 0; i < rounds; ++i) {
    tester.pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  tester.pump();
  return done();
}

}  // namespace velk_test
