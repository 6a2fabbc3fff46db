#pragma once

#include <optional>

#include "ui/painting/basic_types.h"
#include "ui/painting/text_painter.h"
#include "ui/rendering/render_box.h"

namespace ui {

// A paragraph of styled text: wraps at the width it gets (unless softWrap is off), stops at
// maxLines, and clips or ends with "…" what does not fit (what Text and RichText show).
class RenderParagraph : public RenderBox {
 public:
  explicit RenderParagraph(TextSpan text, TextAlign textAlign = TextAlign::start,
                           TextDirection textDirection = TextDirection::ltr, bool softWrap = true,
                           TextOverflow overflow = TextOverflow::clip, double textScaleFactor = 1.0,
                           std::optional<int> maxLines = std::nullopt);

  const TextSpan& text() const { return painter_.text(); }
  void setText(TextSpan text);
  void setTextAlign(TextAlign align);
  void setTextDirection(TextDirection direction);
  bool softWrap() const { return softWrap_; }
  void setSoftWrap(bool value);
  TextOverflow overflow() const { return overflow_; }
  void setOverflow(TextOverflow overflow);
  void setTextScaleFactor(double factor);
  std::optional<int> maxLines() const { return painter_.maxLines(); }
  void setMaxLines(std::optional<int> lines);
  // The style under the span's own (from DefaultTextStyle).
  void setBaseStyle(TextStyle style);

  // True when text was cut at the last layout (by width, height or maxLines).
  bool didOverflow() const { return hasVisualOverflow_; }
  const TextPainter& textPainter() const { return painter_; }

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) const override;
  bool hitTestSelf(Offset) override { return true; }

 private:
  void layoutText(TextPainter& painter, double minWidth, double maxWidth) const;
  void textChanged();

  TextPainter painter_;
  bool softWrap_;
  TextOverflow overflow_;
  bool hasVisualOverflow_ = false;
};

}  // namespace ui
