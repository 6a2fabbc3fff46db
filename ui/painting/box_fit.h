#pragma once

#include "ui/foundation/geometry.h"
#include "ui/painting/image.h"
#include "ui/painting/paint.h"

namespace ui {

class Canvas;

// How a picture of one size is fitted into a box of another.
enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

// The part of the input that is shown (`source`) and the size it is drawn at (`destination`).
struct FittedSizes {
  Size source;
  Size destination;
};

FittedSizes applyBoxFit(BoxFit fit, Size inputSize, Size outputSize);

// Draws `image` into `rect` fitted by `fit` and placed by `alignment`. `scale` is the image's
// source pixels per logical pixel; a picture decoded reduced is fitted by its source size.
void paintImage(Canvas& canvas, const Rect& rect, const ImagePtr& image,
                BoxFit fit = BoxFit::scaleDown, Alignment alignment = Alignment::center(),
                FilterQuality filterQuality = FilterQuality::low, double opacity = 1.0,
                double scale = 1.0);

}  // namespace ui
