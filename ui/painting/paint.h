#pragma once

#include <memory>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"

namespace ui {

// Whether a shape is filled or its outline stroked.
enum class PaintingStyle { fill, stroke };
enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };
// How images are sampled when scaled: nearest pixel, bilinear, or Cairo's best filter.
enum class FilterQuality { none, low, medium, high };
// How content outside a shape is cut away. antiAliasWithSaveLayer behaves as antiAlias.
enum class Clip { none, hardEdge, antiAlias, antiAliasWithSaveLayer };

// A linear gradient between two points in the canvas's coordinates. `stops` (0..1, ascending)
// may be empty, which spreads the colours evenly; outside the two points the end colours
// continue (clamped).
struct LinearGradientShader {
  Offset from;
  Offset to;
  std::vector<Color> colors;
  std::vector<double> stops;

  bool operator==(const LinearGradientShader&) const = default;
};

// How to draw: colour or gradient, fill or stroke, stroke geometry and image sampling.
struct Paint {
  Color color = colors::kBlack;
  PaintingStyle style = PaintingStyle::fill;
  double strokeWidth = 0;  // 0 draws a hairline one device pixel wide
  StrokeCap strokeCap = StrokeCap::butt;
  StrokeJoin strokeJoin = StrokeJoin::miter;
  bool isAntiAlias = true;
  FilterQuality filterQuality = FilterQuality::low;
  // When set, replaces `color` (its opacity still scales the gradient's).
  std::shared_ptr<const LinearGradientShader> shader;

  static Paint fill(Color c) { return Paint{.color = c}; }
  static Paint stroke(Color c, double width) {
    return Paint{.color = c, .style = PaintingStyle::stroke, .strokeWidth = width};
  }
};

}  // namespace ui
