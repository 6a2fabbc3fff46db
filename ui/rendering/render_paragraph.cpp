/*
 * Implements a text box that hands shaping to a TextPainter it owns. Each setter compares against
 * the current value, and only on a change updates the painter and marks layout. performLayout lays
 * the painter out, clamps its size to the constraints and records whether text was cut off; paint
 * uses that record to decide on clipping. Dry layout and intrinsic height work on a copy of the
 * painter, so the layout that paint relies on is untouched.
 */
#include "ui/rendering/render_paragraph.h"

#include "ui/rendering/painting_context.h"

namespace ui {

RenderParagraph::RenderParagraph(TextSpan text, TextAlign textAlign, TextDirection textDirection,
                                 bool softWrap, TextOverflow overflow, double textScaleFactor,
                                 std::optional<int> maxLines)
    : painter_(std::move(text), textAlign, textDirection),
      softWrap_(softWrap),
      overflow_(overflow) {
  painter_.setTextScaleFactor(textScaleFactor);
  painter_.setMaxLines(maxLines);
  // The ellipsis is set only for TextOverflow::ellipsis, matching what setOverflow does later.
  if (overflow == TextOverflow::ellipsis) painter_.setEllipsis("\u2026");
}

// Every text change goes through layout, which in turn marks paint.
void RenderParagraph::textChanged() { markNeedsLayout(); }

void RenderParagraph::setText(TextSpan text) {
  if (text == painter_.text()) return;
  painter_.setText(std::move(text));
  textChanged();
}

void RenderParagraph::setTextAlign(TextAlign align) {
  if (align == painter_.textAlign()) return;
  painter_.setTextAlign(align);
  textChanged();
}

void RenderParagraph::setTextDirection(TextDirection direction) {
  if (direction == painter_.textDirection()) return;
  painter_.setTextDirection(direction);
  textChanged();
}

void RenderParagraph::setSoftWrap(bool value) {
  if (value == softWrap_) return;
  softWrap_ = value;
  textChanged();
}

void RenderParagraph::setOverflow(TextOverflow overflow) {
  if (overflow == overflow_) return;
  overflow_ = overflow;
  painter_.setEllipsis(overflow == TextOverflow::ellipsis ? std::optional<std::string>("\u2026")
                                                          : std::nullopt);
  textChanged();
}

void RenderParagraph::setTextScaleFactor(double factor) {
  if (factor == painter_.textScaleFactor()) return;
  painter_.setTextScaleFactor(factor);
  textChanged();
}

void RenderParagraph::setMaxLines(std::optional<int> lines) {
  if (lines == painter_.maxLines()) return;
  painter_.setMaxLines(lines);
  textChanged();
}

void RenderParagraph::setBaseStyle(TextStyle style) {
  if (style == painter_.baseStyle()) return;
  painter_.setBaseStyle(std::move(style));
  textChanged();
}

void RenderParagraph::layoutText(TextPainter& painter, double minWidth, double maxWidth) const {
  // Without wrapping the width only matters for an ellipsis.
  bool widthMatters = softWrap_ || overflow_ == TextOverflow::ellipsis;
  painter.layout(minWidth, widthMatters ? maxWidth : kInfinity);
}

void RenderParagraph::performLayout() {
  const BoxConstraints& c = constraints();
  layoutText(painter_, c.minWidth, c.maxWidth);
  Size textSize = painter_.size();
  setSize(c.constrain(textSize));
  // Exceeding maxLines counts as overflow even when the clamped height fits, for example a
  // three-line text with maxLines 2.
  bool overflowHeight = size().height < textSize.height || painter_.didExceedMaxLines();
  bool overflowWidth = size().width < textSize.width;
  hasVisualOverflow_ = overflowWidth || overflowHeight;
}

Size RenderParagraph::computeDryLayout(const BoxConstraints& c) const {
  // A copy, so a dry query does not replace the painter's real layout.
  TextPainter probe = painter_;
  layoutText(probe, c.minWidth, c.maxWidth);
  return c.constrain(probe.size());
}

// Both intrinsic widths come from the painter's own measures and ignore the height argument.
double RenderParagraph::computeMinIntrinsicWidth(double) const {
  return painter_.minIntrinsicWidth();
}
double RenderParagraph::computeMaxIntrinsicWidth(double) const {
  return painter_.maxIntrinsicWidth();
}
double RenderParagraph::computeMinIntrinsicHeight(double width) const {
  TextPainter probe = painter_;
  // Height is measured with the width pinned to exactly `width`, as both minimum and maximum.
  layoutText(probe, width, width);
  return probe.height();
}
double RenderParagraph::computeMaxIntrinsicHeight(double width) const {
  return computeMinIntrinsicHeight(width);
}

std::optional<double> RenderParagraph::computeDistanceToActualBaseline(
    TextBaseline baseline) const {
  // There is no baseline until the painter has been laid out.
  if (!painter_.hasLayout()) return std::nullopt;
  return painter_.computeDistanceToActualBaseline(baseline);
}

void RenderParagraph::paint(PaintingContext& context, Offset offset) {
  // Clips only when something overflowed and overflow is not visible; otherwise it paints straight
  // into the canvas without a save and restore.
  if (hasVisualOverflow_ && overflow_ != TextOverflow::visible) {
    Canvas& canvas = context.canvas();
    canvas.save();
    canvas.clipRect(Rect::fromOffsetSize(offset, size()));
    painter_.paint(canvas, offset);
    canvas.restore();
    return;
  }
  painter_.paint(context.canvas(), offset);
}

}  // namespace ui
