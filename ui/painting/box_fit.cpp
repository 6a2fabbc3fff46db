/*
 * Fits a picture of one size into a box of another by one of seven rules, then draws it.
 * applyBoxFit gives the part of the input to show and the size to draw it at. paintImage passes it
 * the image's source size in logical pixels, maps the shown part back onto the decoded pixels, and
 * places both rectangles by one alignment before a single drawImageRect.
 */
#include "ui/painting/box_fit.h"

#include <algorithm>

#include "ui/painting/display_list.h"

namespace ui {

FittedSizes applyBoxFit(BoxFit fit, Size input, Size output) {
  // Any zero or negative side gives two empty sizes, so nothing is drawn.
  if (input.height <= 0 || input.width <= 0 || output.height <= 0 || output.width <= 0) {
    return {};
  }
  // True when the output is wider (relative to its height) than the input.
  bool outputWider = output.width / output.height > input.width / input.height;
  switch (fit) {
    case BoxFit::fill:
      return {input, output};
    case BoxFit::contain:
      // The whole input is scaled to meet the output's tighter side: 200x100 into 100x100 is drawn
      // at 100x50.
      return {input, outputWider ? Size{input.width * output.height / input.height, output.height}
                                 : Size{output.width, input.height * output.width / input.width}};
    case BoxFit::cover:
      // The input is cropped to the output's aspect and fills all of it: 200x100 into 100x100
      // shows a 100x100 part.
      return {outputWider ? Size{input.width, input.width * output.height / output.width}
                          : Size{input.height * output.width / output.height, input.height},
              output};
    case BoxFit::fitWidth:
      if (outputWider)
        return {Size{input.width, input.width * output.height / output.width}, output};
      return {input, Size{output.width, input.height * output.width / input.width}};
    case BoxFit::fitHeight:
      if (outputWider)
        return {input, Size{input.width * output.height / input.height, output.height}};
      return {Size{input.height * output.width / output.height, input.height}, output};
    case BoxFit::none: {
      Size s{std::min(input.width, output.width), std::min(input.height, output.height)};
      return {s, s};
    }
    case BoxFit::scaleDown: {
      Size d = input;
      double aspect = input.width / input.height;
      // Only shrinks, keeping the aspect: 400x100 into 200x200 passes this height test, then the
      // width step gives 200x50.
      if (d.height > output.height) d = {output.height * aspect, output.height};
      if (d.width > output.width) d = {output.width, output.width / aspect};
      return {input, d};
    }
  }
  return {input, output};
}

void paintImage(Canvas& canvas, const Rect& rect, const ImagePtr& image, BoxFit fit,
                Alignment alignment, FilterQuality filterQuality, double opacity, double scale) {
  if (!image || rect.isEmpty() || image->width() <= 0 || image->height() <= 0 ||
      image->sourceWidth() <= 0 || image->sourceHeight() <= 0) {
    return;
  }
  // Fitted by the size of the picture the pixels stand for; the part shown is then taken from
  // the pixels there are.
  Size output = rect.size();
  Size input{image->sourceWidth() / scale, image->sourceHeight() / scale};
  FittedSizes fitted = applyBoxFit(fit, input, output);
  Size pixels{double(image->width()), double(image->height())};
  // Converts the shown part from source-size units into decoded pixels: a 1000-wide source decoded
  // at 500 wide halves it.
  Size source{fitted.source.width * pixels.width / input.width,
              fitted.source.height * pixels.height / input.height};
  Size destination = fitted.destination;
  // One alignment places the drawing in `rect` and the shown part in the pixels, so a centred
  // cover crops both sides evenly.
  Offset destOrigin = rect.topLeft() + alignment.inscribe(output, destination);
  Offset srcOrigin = alignment.inscribe(pixels, source);
  Paint paint;
  paint.color = colors::kBlack.withOpacity(opacity);
  paint.filterQuality = filterQuality;
  canvas.drawImageRect(image, Rect::fromOffsetSize(srcOrigin, source),
                       Rect::fromOffsetSize(destOrigin, destination), paint);
}

}  // namespace ui
