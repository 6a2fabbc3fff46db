/*
 * Lays out styled text with Pango and keeps the layouts in one process-wide cache bounded by
 * bytes. `TextPainter` turns its span, base style and settings into a string key, and `layoutAt`
 * returns the cached paragraph for that key or builds a `PangoParagraph`. Building converts each
 * styled run into Pango attributes, sets alignment, wrapping and ellipsis, and takes every
 * measurement once. `layout` picks the painter's width from those measurements and lays out again
 * at that width when lines are not left-aligned. Paragraph shadows come from blurred masks cached
 * under the paragraph's own number and the drawing scale.
 */
#include "ui/painting/text_painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "ui/foundation/lru_cache.h"
#include "ui/painting/blur.h"
#include "ui/painting/display_list.h"
#include "ui/painting/fonts.h"
#include "ui/painting/raster.h"

namespace ui {

namespace {

// Pango units are PANGO_SCALE per pixel; `toPango` rounds to the nearest unit, so 2.5 px becomes
// 2.5 * PANGO_SCALE.
double fromPango(int units) { return double(units) / PANGO_SCALE; }
int toPango(double px) { return int(std::lround(px * PANGO_SCALE)); }
// Widens an 8-bit channel to 16 bits exactly: 255 * 257 = 65535 and 0 stays 0.
guint16 channel16(int c) { return guint16(c * 257); }

// What one layout needs besides the text: resolved per call of layoutAt.
struct ParagraphSettings {
  TextAlign align;
  TextDirection direction;
  std::optional<int> maxLines;
  bool ellipsize;
  double width;  // negative: unbounded
  // Multiplies every size, spacing and line height taken from the styles.
  double scale;
};

PangoFontDescription* fontFor(const TextStyle& style, double scale) {
  PangoFontDescription* desc = pango_font_description_new();
  // The primary family comes first (empty when unset), then each fallback, comma-separated, which
  // Pango reads as a list tried in order.
  std::string families = FontLibrary::resolveFamily(style.fontFamily.value_or(""));
  for (const std::string& fallback : style.fontFamilyFallback) {
    families += "," + FontLibrary::resolveFamily(fallback);
  }
  pango_font_description_set_family(desc, families.c_str());
  pango_font_description_set_weight(desc, PangoWeight(int(style.effectiveFontWeight())));
  pango_font_description_set_style(desc, style.effectiveFontStyle() == FontStyle::italic
                                             ? PANGO_STYLE_ITALIC
                                             : PANGO_STYLE_NORMAL);
  // The size is absolute, in Pango units: a 14 px font at scale 2 becomes 28 * PANGO_SCALE.
  pango_font_description_set_absolute_size(desc, style.effectiveFontSize() * scale * PANGO_SCALE);
  return desc;
}

// Ranges are byte offsets into the UTF-8 text; the list takes ownership of `attr`.
void addAttribute(PangoAttrList* list, PangoAttribute* attr, guint start, guint end) {
  attr->start_index = start;
  attr->end_index = end;
  pango_attr_list_insert(list, attr);
}

void addStyleAttributes(PangoAttrList* list, const TextStyle& style, double scale, guint start,
                        guint end) {
  // The attribute copies the description, so it is freed right after.
  PangoFontDescription* desc = fontFor(style, scale);
  addAttribute(list, pango_attr_font_desc_new(desc), start, end);
  pango_font_description_free(desc);
  Color c = style.effectiveColor();
  addAttribute(
      list,
      pango_attr_foreground_new(channel16(c.red()), channel16(c.green()), channel16(c.blue())),
      start, end);
  // Alpha is a separate attribute because the foreground attribute carries only red, green and
  // blue.
  addAttribute(list, pango_attr_foreground_alpha_new(channel16(c.alpha())), start, end);
  if (style.backgroundColor) {
    Color b = *style.backgroundColor;
    addAttribute(
        list,
        pango_attr_background_new(channel16(b.red()), channel16(b.green()), channel16(b.blue())),
        start, end);
    addAttribute(list, pango_attr_background_alpha_new(channel16(b.alpha())), start, end);
  }
  // Zero spacing adds no attribute.
  if (style.letterSpacing && *style.letterSpacing != 0) {
    addAttribute(list, pango_attr_letter_spacing_new(toPango(*style.letterSpacing * scale)), start,
                 end);
  }
  if (style.height) {
    // `height` is a multiple of the font size: 1.5 with a 14 px font at scale 2 gives a 42 px
    // line.
    double lineHeight = *style.height * style.effectiveFontSize() * scale;
    addAttribute(list, pango_attr_line_height_new_absolute(toPango(lineHeight)), start, end);
  }
  if (style.decoration && style.decoration->mask != 0) {
    TextDecoration d = *style.decoration;
    // Decorations default to the text colour.
    Color dc = style.decorationColor.value_or(c);
    if (d.contains(TextDecoration::underline())) {
      addAttribute(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
      addAttribute(list,
                   pango_attr_underline_color_new(channel16(dc.red()), channel16(dc.green()),
                                                  channel16(dc.blue())),
                   start, end);
    }
    if (d.contains(TextDecoration::lineThrough())) {
      addAttribute(list, pango_attr_strikethrough_new(TRUE), start, end);
      addAttribute(list,
                   pango_attr_strikethrough_color_new(channel16(dc.red()), channel16(dc.green()),
                                                      channel16(dc.blue())),
                   start, end);
    }
    if (d.contains(TextDecoration::overline())) {
      addAttribute(list, pango_attr_overline_new(PANGO_OVERLINE_SINGLE), start, end);
      addAttribute(list,
                   pango_attr_overline_color_new(channel16(dc.red()), channel16(dc.green()),
                                                 channel16(dc.blue())),
                   start, end);
    }
  }
}

// Atomic, so paragraphs built on any thread get distinct numbers, starting at 1.
std::uint64_t nextParagraphId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// A Pango layout with the measurements TextPainter reads.
class PangoParagraph final : public ParagraphLayout {
 public:
  // All layout and measuring happen here; every later read is const.
  PangoParagraph(const TextSpan& text, const TextStyle& base, const ParagraphSettings& settings) {
    layout_ = pango_layout_new(FontLibrary::context());
    // The merged root style sets the layout-wide font, which applies wherever no run attribute
    // does.
    TextStyle root = base.merge(text.style);
    PangoFontDescription* desc = fontFor(root, settings.scale);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);

    // Step 1: the text and one set of attributes per styled run.
    std::string all;
    PangoAttrList* attrs = pango_attr_list_new();
    // Runs are appended in order, so `start` and the new size give each run's byte range; shadows
    // are recorded per run with that range, and empty pieces get none.
    text.visitRuns(base, [&](const std::string& piece, const TextStyle& style) {
      guint start = guint(all.size());
      all += piece;
      addStyleAttributes(attrs, style, settings.scale, start, guint(all.size()));
      if (style.shadows && !piece.empty()) {
        for (const Shadow& shadow : *style.shadows) {
          shadows_.push_back({start, guint(all.size()), shadow});
        }
      }
    });
    if (all.empty() && root.height) {
      // An empty paragraph still has the height of one line of its style.
      addStyleAttributes(attrs, root, settings.scale, 0, G_MAXUINT);
    }
    pango_layout_set_text(layout_, all.c_str(), int(all.size()));
    pango_layout_set_attributes(layout_, attrs);
    // The layout holds its own reference to the list, so ours is dropped.
    pango_attr_list_unref(attrs);

    // Step 2: paragraph settings.
    bool rtl = settings.direction == TextDirection::rtl;
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    switch (settings.align) {
      case TextAlign::left:
        alignment = PANGO_ALIGN_LEFT;
        break;
      case TextAlign::right:
        alignment = PANGO_ALIGN_RIGHT;
        break;
      case TextAlign::center:
        alignment = PANGO_ALIGN_CENTER;
        break;
      case TextAlign::justify:
      case TextAlign::start:
        // Justified lines fill the width; the alignment still places the last line, which sits at
        // the start.
        alignment = rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
        break;
      case TextAlign::end:
        alignment = rtl ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT;
        break;
    }
    // Keeps Pango from flipping the alignment chosen above for text it finds to be right-to-left.
    pango_layout_set_auto_dir(layout_, FALSE);
    pango_layout_set_alignment(layout_, alignment);
    pango_layout_set_justify(layout_, settings.align == TextAlign::justify);
    // Breaks at word boundaries, and inside a word only when the word alone is wider than the
    // line.
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    // An unbounded width leaves Pango's width unset, so only hard line breaks end lines.
    if (settings.width >= 0) pango_layout_set_width(layout_, toPango(settings.width));
    if (settings.ellipsize && settings.width >= 0) {
      pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
      // A negative height counts lines for ellipsizing: `maxLines` 3 gives -3, and no limit gives
      // -1 (one line).
      pango_layout_set_height(layout_, -std::max(1, settings.maxLines.value_or(1)));
    }

    // Step 3: measurements.
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(layout_, &ink, &logical);
    naturalWidth_ = fromPango(logical.width);
    left_ = fromPango(logical.x);
    wrapped_ = pango_layout_is_wrapped(layout_);
    ellipsized_ = pango_layout_is_ellipsized(layout_);
    baseline_ = fromPango(pango_layout_get_baseline(layout_));
    lineCount_ = pango_layout_get_line_count(layout_);
    height_ = fromPango(logical.y + logical.height);
    // Without ellipsizing, Pango lays out every line; starting from the first line, `maxLines - 1`
    // steps reach the last shown line: with a limit of 2, one step, and the height becomes that
    // line's bottom.
    if (settings.maxLines && lineCount_ > *settings.maxLines) {
      // Lines past the limit are cut: the height ends with the last shown line.
      PangoLayoutIter* iter = pango_layout_get_iter(layout_);
      for (int i = 0; i < *settings.maxLines - 1; ++i) pango_layout_iter_next_line(iter);
      int y0 = 0;
      int y1 = 0;
      pango_layout_iter_get_line_yrange(iter, &y0, &y1);
      pango_layout_iter_free(iter);
      height_ = fromPango(y1);
      clipped_ = true;
    }
    Rect inkRect = Rect::fromLTWH(fromPango(ink.x), fromPango(ink.y), fromPango(ink.width),
                                  fromPango(ink.height));
    Rect logicalRect = Rect::fromLTWH(left_, fromPango(logical.y), naturalWidth_, height_);
    // Ink can reach past the logical box (overhanging italics, tall glyphs); text with no ink,
    // such as only spaces, uses the logical box alone.
    bounds_ = inkRect.isEmpty() ? logicalRect : logicalRect.expandToInclude(inkRect);
    if (clipped_) bounds_.bottom = std::min(bounds_.bottom, height_);
    paintBounds_ = bounds_;
    for (const RunShadow& run : shadows_) {
      // A blur reaches about three sigmas; each shadow covers the bounds moved by its offset and
      // grown by that reach.
      double reach = 3 * convertRadiusToSigma(run.shadow.blurRadius);
      paintBounds_ = paintBounds_.expandToInclude(bounds_.shift(run.shadow.offset).inflate(reach));
    }
  }

  ~PangoParagraph() override { g_object_unref(layout_); }

  // About how much memory the layout holds (Pango's runs, glyphs and lines for the text).
  std::size_t byteEstimate() const {
    // Charges a fixed 1024 bytes, plus 64 per character and 256 per line: 100 characters on 2
    // lines add 1024 + 6400 + 512 to the object size.
    return sizeof(*this) + 1024 + std::size_t(pango_layout_get_character_count(layout_)) * 64 +
           std::size_t(lineCount_) * 256;
  }

  Rect paintBounds() const override { return paintBounds_; }

  void paint(cairo_t* cr, Offset offset) const override {
    cairo_save(cr);
    // When lines are cut, the clip ends at the last shown line's bottom, with a pixel of slack on
    // the other three sides.
    if (clipped_) {
      cairo_rectangle(cr, offset.dx + bounds_.left - 1, offset.dy + bounds_.top - 1,
                      bounds_.width() + 2, height_ - bounds_.top + 1);
      cairo_clip(cr);
    }
    paintShadows(cr, offset);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The layout's top-left corner is placed at `offset`.
    cairo_move_to(cr, offset.dx, offset.dy);
    pango_cairo_show_layout(cr, layout_);
    cairo_restore(cr);
  }

  double naturalWidth() const { return naturalWidth_; }
  double height() const { return height_; }
  double baseline() const { return baseline_; }
  bool wrapped() const { return wrapped_; }
  bool ellipsized() const { return ellipsized_; }
  bool clipped() const { return clipped_; }
  int lineCount() const { return lineCount_; }

  // The loop runs at least once because a Pango layout always has a line, even when empty. Lines
  // past `maxLines` are not reported. Ascent and descent are measured from the baseline: a line
  // range of 0..18 with a baseline at 14 gives ascent 14, descent 4 and height 18.
  std::vector<LineMetrics> lineMetrics(std::optional<int> maxLines) const {
    std::vector<LineMetrics> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    int n = 0;
    do {
      if (maxLines && n >= *maxLines) break;
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      int y0 = 0;
      int y1 = 0;
      pango_layout_iter_get_line_yrange(iter, &y0, &y1);
      double baseline = fromPango(pango_layout_iter_get_baseline(iter));
      LineMetrics m;
      m.lineNumber = n++;
      m.left = fromPango(logical.x);
      m.width = fromPango(logical.width);
      m.baseline = baseline;
      m.ascent = baseline - fromPango(y0);
      m.descent = fromPango(y1) - baseline;
      m.height = fromPango(y1 - y0);
      lines.push_back(m);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines;
  }

 private:
  // One shadow of the run of text between two byte offsets.
  struct RunShadow {
    guint start;
    guint end;
    Shadow shadow;
  };
  // The glyphs of `run` alone, opaque, drawn into an alpha mask at `scale` device pixels per unit
  // and blurred.
  BlurredMask makeShadowMask(const RunShadow& run, double scale) const {
    PangoLayout* copy = pango_layout_copy(layout_);
    PangoAttrList* attrs = pango_attr_list_copy(pango_layout_get_attributes(layout_));
    // Alpha 1 of 65535 rounds to nothing in an 8-bit mask (0 would mean "unset": opaque).
    auto alpha = [&](PangoAttribute* attr, guint start, guint end) {
      attr->start_index = start;
      attr->end_index = end;
      pango_attr_list_change(attrs, attr);
    };
    alpha(pango_attr_foreground_alpha_new(1), 0, G_MAXUINT);
    alpha(pango_attr_background_alpha_new(1), 0, G_MAXUINT);
    // `pango_attr_list_change` splits the whole-text ranges set just above, so only this run's
    // glyphs end up opaque. Backgrounds stay invisible.
    alpha(pango_attr_foreground_alpha_new(65535), run.start, run.end);
    pango_layout_set_attributes(copy, attrs);
    pango_attr_list_unref(attrs);
    BlurredMask mask =
        drawBlurredMask(bounds_.width() * scale, bounds_.height() * scale,
                        convertRadiusToSigma(run.shadow.blurRadius) * scale, [&](cairo_t* m) {
                          cairo_scale(m, scale, scale);
                          // Puts the bounds' top-left corner at the mask's origin.
                          cairo_translate(m, -bounds_.left, -bounds_.top);
                          pango_cairo_show_layout(m, copy);
                        });
    g_object_unref(copy);
    return mask;
  }

  void paintShadows(cairo_t* cr, Offset offset) const {
    if (shadows_.empty()) return;
    double ux = 1;
    double uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    // The length of the transformed unit x-vector gives the device scale: 2 under a 2x zoom,
    // unchanged by rotation. The floor keeps a collapsed transform from dividing by zero.
    double scale = std::max(std::hypot(ux, uy), 1e-3);
    for (std::size_t i = 0; i < shadows_.size(); ++i) {
      // Shared with the box shadows' masks, under this paragraph's own number.
      char key[96];
      // The key carries the paragraph number, the shadow index and the scale to six decimals, so a
      // new zoom gets its own mask.
      std::snprintf(key, sizeof key, "t%llu:%zu@%.6f", static_cast<unsigned long long>(id_), i,
                    scale);
      const auto held = cachedBlurredMask(key, [&] { return makeShadowMask(shadows_[i], scale); });
      const BlurredMask& mask = *held;
      const Shadow& shadow = shadows_[i].shadow;
      cairo_save(cr);
      cairo_translate(cr, offset.dx + bounds_.left + shadow.offset.dx,
                      offset.dy + bounds_.top + shadow.offset.dy);
      // The mask is in device pixels, so the scale is undone to map one mask pixel onto one device
      // pixel; `pad` is the blur's margin around the glyph area.
      cairo_scale(cr, 1 / scale, 1 / scale);
      Color c = shadow.color;
      cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                            c.alpha() / 255.0);
      cairo_mask_surface(cr, mask.surface, -mask.pad, -mask.pad);
      cairo_restore(cr);
    }
  }

  // A number no other paragraph has, naming its shadow masks in the shared mask cache.
  const std::uint64_t id_ = nextParagraphId();
  std::vector<RunShadow> shadows_;
  Rect paintBounds_;
  PangoLayout* layout_ = nullptr;
  double naturalWidth_ = 0;
  double left_ = 0;
  double height_ = 0;
  double baseline_ = 0;
  bool wrapped_ = false;
  bool ellipsized_ = false;
  bool clipped_ = false;
  int lineCount_ = 0;
  Rect bounds_;
};

// Paragraphs by key, least recently used first out of a byte budget (a layout stays alive while
// a painter or a display list holds it).
class LayoutCache {
 public:
  std::shared_ptr<const PangoParagraph> find(const std::string& key) {
    auto* found = entries_.find(key);
    return found ? *found : nullptr;
  }
  void put(const std::string& key, std::shared_ptr<const PangoParagraph> paragraph) {
    // `put` is only called after `find` came back empty, so this counts misses.
    ++misses_;
    // An entry is charged its layout estimate plus twice the key's length.
    std::size_t bytes = paragraph->byteEstimate() + key.size() * 2;
    entries_.insert(key, std::move(paragraph), bytes);
  }
  std::size_t size() const { return entries_.size(); }
  std::size_t bytes() const { return entries_.bytes(); }
  std::size_t misses() const { return misses_; }
  void setBudget(std::size_t bytes) { entries_.setBudget(bytes); }
  void clear() { entries_.clear(); }

 private:
  // Starts at the phone-sized budget until `setBudget` is called.
  LruCache<std::string, std::shared_ptr<const PangoParagraph>> entries_{
      rasterCacheBudgetsFor(kPhoneSurfaceWidth, kPhoneSurfaceHeight).textLayouts};
  std::size_t misses_ = 0;
};

LayoutCache& cache() {
  // Allocated once and never deleted, so the cache stays usable while other statics are torn down
  // at exit.
  static LayoutCache* c = new LayoutCache();
  return *c;
}

// Writes every style field that changes layout or painting; an unset spacing is written as 0 and
// an unset height as -1.
void writeStyle(std::ostream& os, const TextStyle& s) {
  os << '{' << s.effectiveColor().value << ',' << s.effectiveFontSize() << ','
     << int(s.effectiveFontWeight()) << ',' << int(s.effectiveFontStyle()) << ','
     << s.fontFamily.value_or("") << ',' << s.letterSpacing.value_or(0) << ','
     << s.height.value_or(-1) << ',' << (s.decoration ? s.decoration->mask : 0) << ','
     << (s.decorationColor ? s.decorationColor->value : 0) << ','
     << (s.backgroundColor ? s.backgroundColor->value : 0);
  for (const auto& f : s.fontFamilyFallback) os << ',' << f;
  if (s.shadows) {
    for (const Shadow& shadow : *s.shadows) {
      os << ",s" << shadow.color.value << ':' << shadow.offset.dx << ':' << shadow.offset.dy << ':'
         << shadow.blurRadius;
    }
  }
  os << '}';
}

// Every `ParagraphLayout` made by `layoutAt` is a `PangoParagraph`, so the downcast holds for
// these.
const PangoParagraph& pango(const std::shared_ptr<const ParagraphLayout>& p) {
  return static_cast<const PangoParagraph&>(*p);
}

}  // namespace

TextPainter::TextPainter(TextSpan text, TextAlign textAlign, TextDirection textDirection)
    : text_(std::move(text)), textAlign_(textAlign), textDirection_(textDirection) {}

void TextPainter::markNeedsLayout() {
  // Both the dropped paragraph and the reset widths force the next `layout` call to run in full.
  paragraph_.reset();
  lastMaxWidth_ = -1;
  lastMinWidth_ = -1;
}

void TextPainter::setText(TextSpan text) {
  if (text == text_) return;
  text_ = std::move(text);
  // Only text and base-style changes clear the cached text part of the key; the other settings go
  // into the per-call prefix.
  textKey_.clear();
  markNeedsLayout();
}

void TextPainter::setTextAlign(TextAlign align) {
  if (align == textAlign_) return;
  textAlign_ = align;
  markNeedsLayout();
}

void TextPainter::setTextDirection(TextDirection direction) {
  if (direction == textDirection_) return;
  textDirection_ = direction;
  markNeedsLayout();
}

void TextPainter::setTextScaleFactor(double factor) {
  if (factor == textScaleFactor_) return;
  textScaleFactor_ = factor;
  markNeedsLayout();
}

void TextPainter::setMaxLines(std::optional<int> lines) {
  // The check applies only in builds that keep asserts.
  assert((!lines || *lines > 0) && "maxLines must be positive");
  if (lines == maxLines_) return;
  maxLines_ = lines;
  markNeedsLayout();
}

void TextPainter::setEllipsis(std::optional<std::string> ellipsis) {
  if (ellipsis == ellipsis_) return;
  ellipsis_ = std::move(ellipsis);
  markNeedsLayout();
}

void TextPainter::setBaseStyle(TextStyle style) {
  if (style == baseStyle_) return;
  baseStyle_ = std::move(style);
  textKey_.clear();
  markNeedsLayout();
}

// Builds the key as the settings prefix plus the cached text part. Precision 17 keeps distinct
// doubles distinct. Each piece is written with its length, so the runs "ab" + "c" and "a" + "bc"
// give different keys.
std::string TextPainter::keyFor(double width) const {
  if (textKey_.empty()) {
    std::ostringstream os;
    os.precision(17);
    writeStyle(os, baseStyle_.merge(text_.style));
    text_.visitRuns(baseStyle_, [&os](const std::string& piece, const TextStyle& style) {
      writeStyle(os, style);
      os << piece.size() << ':' << piece;
    });
    textKey_ = os.str();
  }
  std::ostringstream os;
  os.precision(17);
  os << width << '|' << int(textAlign_) << '|' << int(textDirection_) << '|' << textScaleFactor_
     << '|' << maxLines_.value_or(0) << '|' << (ellipsis_ ? 1 : 0) << '|';
  return os.str() + textKey_;
}

std::shared_ptr<const ParagraphLayout> TextPainter::layoutAt(double width) const {
  std::string key = keyFor(width);
  if (auto found = cache().find(key)) return found;
  ParagraphSettings settings{textAlign_, textDirection_,  maxLines_, ellipsis_.has_value(),
                             width,      textScaleFactor_};
  // The cache and every caller share the paragraph, so one that the cache evicts stays alive while
  // it is still held.
  auto made = std::make_shared<const PangoParagraph>(text_, baseStyle_, settings);
  cache().put(key, made);
  return made;
}

void TextPainter::layout(double minWidth, double maxWidth) {
  // Same constraints with a paragraph in hand: nothing to redo.
  if (paragraph_ && minWidth == lastMinWidth_ && maxWidth == lastMaxWidth_) return;
  lastMinWidth_ = minWidth;
  lastMaxWidth_ = maxWidth;
  // An infinite maximum becomes -1 (unbounded), and a negative one becomes 0.
  double layoutWidth = std::isfinite(maxWidth) ? std::max(0.0, maxWidth) : -1;
  auto paragraph = layoutAt(layoutWidth);
  const PangoParagraph& p = pango(paragraph);
  double width;
  // Text that wrapped or was ellipsized takes the full maximum. Otherwise the natural width is
  // rounded up, with a tolerance so that 40.0000000001 stays 40 while 40.3 becomes 41.
  if (layoutWidth >= 0 && (p.wrapped() || p.ellipsized())) {
    width = maxWidth;
  } else {
    width = std::ceil(p.naturalWidth() - 1e-6);
  }
  // The inner max keeps the range valid when the minimum exceeds the maximum: a minimum of 50 and
  // a maximum of 30 give 50.
  width = std::clamp(width, minWidth, std::max(minWidth, maxWidth));
  // Pango aligns lines within the layout width; lay out again at the final width so that
  // centred and right-aligned lines sit within the painter's own width.
  bool leftAligned = textAlign_ == TextAlign::left ||
                     ((textAlign_ == TextAlign::start || textAlign_ == TextAlign::justify) &&
                      textDirection_ == TextDirection::ltr) ||
                     (textAlign_ == TextAlign::end && textDirection_ == TextDirection::rtl);
  // Centred text measured at 300 but only 120 wide is laid out again at 120, a separate cache
  // entry, so its lines centre within the painter.
  if (!leftAligned && width != layoutWidth) paragraph = layoutAt(width);
  paragraph_ = paragraph;
  const PangoParagraph& shown = pango(paragraph_);
  size_ = {width, std::ceil(shown.height() - 1e-6)};
  // Exceeded when the text was ellipsized or its lines were cut at `maxLines`.
  exceeded_ = shown.ellipsized() || shown.clipped();
}

double TextPainter::minIntrinsicWidth() const {
  // At width 0, lines break wherever the wrap mode allows, and the widest line left is the
  // minimum.
  return std::ceil(pango(layoutAt(0)).naturalWidth() - 1e-6);
}

double TextPainter::maxIntrinsicWidth() const {
  // Unbounded, lines end only at hard breaks, so the widest of them is the maximum.
  return std::ceil(pango(layoutAt(-1)).naturalWidth() - 1e-6);
}

double TextPainter::computeDistanceToActualBaseline(TextBaseline) const {
  assert(paragraph_ && "TextPainter baseline before layout");
  // Without a layout, builds that skip the assert get 0.
  return paragraph_ ? pango(paragraph_).baseline() : 0;
}

std::vector<LineMetrics> TextPainter::computeLineMetrics() const {
  assert(paragraph_ && "TextPainter line metrics before layout");
  if (!paragraph_) return {};
  // Lines cut by `maxLines` are left out, as in painting.
  return pango(paragraph_).lineMetrics(maxLines_);
}

void TextPainter::paint(Canvas& canvas, Offset offset) const {
  assert(paragraph_ && "TextPainter::paint before layout");
  canvas.drawParagraph(paragraph_, offset);
}

// These static entry points all act on the one shared layout cache.
std::size_t TextPainter::layoutCacheSize() { return cache().size(); }
std::size_t TextPainter::layoutCacheBytes() { return cache().bytes(); }
void TextPainter::setLayoutCacheBudget(std::size_t bytes) { cache().setBudget(bytes); }
std::size_t TextPainter::layoutCacheMisses() { return cache().misses(); }
void TextPainter::clearLayoutCache() { cache().clear(); }

}  // namespace ui
