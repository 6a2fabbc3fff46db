#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/foundation/geometry.h"
#include "ui/painting/basic_types.h"
#include "ui/painting/text_span.h"
#include "ui/painting/text_style.h"

typedef struct _cairo cairo_t;

namespace ui {

class Canvas;

// A paragraph laid out by Pango at a given width: immutable, shared by the layout cache, the
// text painters that asked for it and the display lists that draw it.
class ParagraphLayout {
 public:
  virtual ~ParagraphLayout() = default;
  // The area the glyphs may cover, relative to the paragraph's top-left.
  virtual Rect paintBounds() const = 0;
  // Draws the text with its top-left at `offset` in the context's current coordinates.
  virtual void paint(cairo_t* cr, Offset offset) const = 0;
};

// The measurements of one laid-out line.
struct LineMetrics {
  int lineNumber = 0;
  double left = 0;      // where the line starts, from the paragraph's left
  double width = 0;     // the line's advance width
  double baseline = 0;  // from the paragraph's top
  double ascent = 0;
  double descent = 0;
  double height = 0;
};

// Lays out and paints a TextSpan: wrapping at a width, aligning, limiting lines and ending cut
// text with "…". Layouts are shared through a process-wide cache keyed by text, styles and width,
// so identical texts in a list are shaped once.
class TextPainter {
 public:
  TextPainter() = default;
  explicit TextPainter(TextSpan text, TextAlign textAlign = TextAlign::start,
                       TextDirection textDirection = TextDirection::ltr);

  const TextSpan& text() const { return text_; }
  void setText(TextSpan text);
  TextAlign textAlign() const { return textAlign_; }
  void setTextAlign(TextAlign align);
  TextDirection textDirection() const { return textDirection_; }
  void setTextDirection(TextDirection direction);
  double textScaleFactor() const { return textScaleFactor_; }
  void setTextScaleFactor(double factor);
  // Lines beyond this many are not shown (and do not count in the height).
  std::optional<int> maxLines() const { return maxLines_; }
  void setMaxLines(std::optional<int> lines);
  // When set, text cut by the width or by maxLines ends with an ellipsis (always "…").
  const std::optional<std::string>& ellipsis() const { return ellipsis_; }
  void setEllipsis(std::optional<std::string> ellipsis);
  // The style under the span's own (DefaultTextStyle); defaults fill what both leave unset.
  const TextStyle& baseStyle() const { return baseStyle_; }
  void setBaseStyle(TextStyle style);

  // Lays the text out no wider than `maxWidth`. The width becomes the longest line's (the full
  // maxWidth when lines wrapped), clamped to [minWidth, maxWidth]; sizes are rounded up to whole
  // logical pixels.
  void layout(double minWidth = 0, double maxWidth = kInfinity);
  bool hasLayout() const { return paragraph_ != nullptr; }

  double width() const { return size_.width; }
  double height() const { return size_.height; }
  Size size() const { return size_; }
  // The narrowest width that breaks no word, and the width of the text unwrapped.
  double minIntrinsicWidth() const;
  double maxIntrinsicWidth() const;
  // The first line's baseline, from the top.
  double computeDistanceToActualBaseline(TextBaseline baseline) const;
  // True when lines were cut by maxLines or text ended in an ellipsis.
  bool didExceedMaxLines() const { return exceeded_; }
  std::vector<LineMetrics> computeLineMetrics() const;
  // The text's laid-out paragraph (null before layout).
  const std::shared_ptr<const ParagraphLayout>& paragraph() const { return paragraph_; }

  // Records the text with its top-left at `offset`.
  void paint(Canvas& canvas, Offset offset) const;

  // The process-wide layout cache, for tests and memory pressure: it keeps within a byte budget
  // (an estimate of what each layout holds), dropping the least recently used first.
  static std::size_t layoutCacheSize();
  static std::size_t layoutCacheBytes();
  static std::size_t layoutCacheMisses();
  static void setLayoutCacheBudget(std::size_t bytes);
  static void clearLayoutCache();

 private:
  void markNeedsLayout();
  std::string keyFor(double width) const;
  std::shared_ptr<const ParagraphLayout> layoutAt(double width) const;

  TextSpan text_;
  TextStyle baseStyle_;
  TextAlign textAlign_ = TextAlign::start;
  TextDirection textDirection_ = TextDirection::ltr;
  double textScaleFactor_ = 1.0;
  std::optional<int> maxLines_;
  std::optional<std::string> ellipsis_;

  mutable std::string textKey_;  // the text and styles part of the cache key
  std::shared_ptr<const ParagraphLayout> paragraph_;
  Size size_;
  bool exceeded_ = false;
  double lastMinWidth_ = -1;
  double lastMaxWidth_ = -1;
};

}  // namespace ui
