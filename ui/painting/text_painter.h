#pragma once

#include <memory>

#include "ui/foundation/geometry.h"

typedef struct _cairo cairo_t;

namespace ui {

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

}  // namespace ui
