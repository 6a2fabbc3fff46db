#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ui {
class Surface;
}

namespace ui::testing {

// How far a frame may stray from its reference and still match: a pixel differs when one of its
// premultiplied channels is off by more than `channel`, and at most `pixels` pixels (plus the
// share `fraction` of all pixels) may differ. The slack absorbs rounding that differs between
// optimisation levels, not a change anybody could see.
struct GoldenTolerance {
  int channel = 4;
  int pixels = 8;
  double fraction = 0.0002;
};

// Compares `surface` with the committed reference tests/goldens/<name>.png.
//
// On a mismatch (or a missing reference) the actual frame and a picture of the differences are
// written beside the test program as "<name>.actual.png" and "<name>.diff.png", and the failure
// names both. With VELK_UPDATE_GOLDENS=1 in the environment the frame becomes the new reference
// instead (scripts/update-goldens runs the golden tests that way).
::testing::AssertionResult matchesGolden(const Surface& surface, const std::string& name,
                                         GoldenTolerance tolerance = {});

// The folder that holds the committed references.
std::filesystem::path goldenDirectory();

// Where a test's own pictures go: the folder VELK_SCREENSHOT_DIR names, else "screenshots" beside
// the test program. `file` is taken relative to it; its folder is created.
std::filesystem::path screenshotPath(const std::filesystem::path& file);

}  // namespace ui::testing
