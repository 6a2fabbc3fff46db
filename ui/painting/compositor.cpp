#include "ui/painting/compositor.h"

#include <cairo.h>

#include <bit>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "ui/painting/display_list.h"
#include "ui/painting/layer.h"
#include "ui/painting/op_key.h"
#include "ui/painting/path.h"

namespace ui {

namespace {

// A layer is drawn from its raster once it has shown the same content in this many frames.
constexpr int kFramesBeforeRaster = 3;
// More damage rectangles than this are drawn as their bounds: a clip of many rectangles costs more
// than the few pixels it spares.
constexpr std::size_t kMaxDamageRects = 16;
// Device pixels added around every thing's bounds: anti-aliasing and the rounding of blurred
// masks to whole pixels may reach a little past the recorded area.
constexpr int kBoundsSlack = 2;

// The scene walk --------------------------------------------------------------------------------

// Turns a frame's display lists into the ordered things it draws. Layers that hold commands only
// are one thing each (from their raster or replayed, as planned here for the frame); layers that
// draw other layers are walked into. A group (saveLayer) is one thing made of all it holds, since
// its content is composited as a whole.
class SceneWalker {
 public:
  SceneWalker(std::uint64_t frame, PixelRect surface,
              std::vector<std::shared_ptr<const DisplayList>>& walked)
      : frame_(frame), surface_(surface), walked_(walked) {
    states_.push_back({Matrix{}, surface, 0, false});
  }

  void walk(const std::shared_ptr<const DisplayList>& list, const Matrix& base) {
    walked_.push_back(list);
    const std::size_t depth = states_.size();
    states_.push_back(states_.back());
    states_.back().matrix = base;
    states_.back().group = false;
    const auto& ops = list->ops();
    const auto& bounds = list->opBounds();
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const DisplayListOp& op = ops[i];
      if (std::holds_alternative<ops::Save>(op)) {
        states_.push_back(states_.back());
        states_.back().group = false;
      } else if (const auto* layer = std::get_if<ops::SaveLayer>(&op)) {
        openGroup(*layer);
      } else if (std::holds_alternative<ops::Restore>(op)) {
        if (states_.size() > depth + 1) restore();
      } else if (const auto* t = std::get_if<ops::Transform>(&op)) {
        states_.back().matrix = states_.back().matrix * t->matrix;
      } else if (const auto* layer = std::get_if<ops::DrawLayer>(&op)) {
        drawLayer(*layer);
      } else if (isClip(op)) {
        State& s = states_.back();
        s.clip = s.clip.intersect(deviceBounds(s.matrix, clipBounds(op)));
        s.clipKey = std::visit(OpKey{}, op).add(s.clipKey).add(s.matrix).value();
      } else {
        const State& s = states_.back();
        if (!drawnYet_) {
          drawnYet_ = true;
          firstCoversSurface_ = groups_.empty() && coversSurface(op, s);
        }
        PixelRect area = deviceBounds(base, bounds[i]).inflate(kBoundsSlack).intersect(s.clip);
        if (area.isEmpty()) continue;
        emit({std::visit(OpKey{}, op).add(s.matrix).add(s.clipKey).value(), area});
      }
    }
    // Whatever the list left open closes with it.
    while (states_.size() > depth + 1) restore();
    states_.pop_back();
  }

  std::vector<Compositor::SceneItem> takeItems() { return std::move(items_); }
  // Whether the first thing the frame draws paints every pixel of the surface with opaque
  // paint (a screen's background), so that nothing needs clearing beneath it.
  bool firstCoversSurface() const { return firstCoversSurface_; }
  // Whether a layer was placed on the nearest whole pixel instead of its exact place.
  bool snapped() const { return snapped_; }

 private:
  struct State {
    Matrix matrix;          // the current coordinates to device pixels
    PixelRect clip;         // device bounds of the clip
    std::uint64_t clipKey;  // the clips in effect, with their transforms
    bool group;             // opened by a saveLayer
  };
  struct Group {
    Hasher key;
    PixelRect bounds;
  };

  bool coversSurface(const DisplayListOp& op, const State& s) const {
    if (s.clipKey != 0 || s.clip != surface_) return false;
    if (const auto* c = std::get_if<ops::DrawColor>(&op)) return c->color.alpha() == 255;
    // A rectangle, or a rounded one with square corners (a material's background).
    Rect rect;
    const Paint* paint = nullptr;
    if (const auto* r = std::get_if<ops::DrawRect>(&op)) {
      rect = r->rect;
      paint = &r->paint;
    } else if (const auto* rr = std::get_if<ops::DrawRRect>(&op); rr && rr->rrect.isRect()) {
      rect = rr->rrect.rect;
      paint = &rr->paint;
    }
    if (!paint || paint->style != PaintingStyle::fill || paint->shader ||
        paint->color.alpha() != 255 || !isAxisAligned(s.matrix)) {
      return false;
    }
    const Rect device = s.matrix.transformRect(rect);
    return device.left <= surface_.left && device.top <= surface_.top &&
           device.right >= surface_.right && device.bottom >= surface_.bottom;
  }
  static bool isAxisAligned(const Matrix& m) { return m.xy == 0 && m.yx == 0; }

  static bool isClip(const DisplayListOp& op) {
    return std::holds_alternative<ops::ClipRect>(op) ||
           std::holds_alternative<ops::ClipRRect>(op) || std::holds_alternative<ops::ClipPath>(op);
  }
  static Rect clipBounds(const DisplayListOp& op) {
    if (const auto* c = std::get_if<ops::ClipRect>(&op)) return c->rect;
    if (const auto* c = std::get_if<ops::ClipRRect>(&op)) return c->rrect.rect;
    return std::get<ops::ClipPath>(op).path->getBounds();
  }
  static PixelRect deviceBounds(const Matrix& m, const Rect& r) {
    if (r.isEmpty()) return {};
    return PixelRect::roundOut(m.transformRect(r));
  }

  void openGroup(const ops::SaveLayer& op) {
    State s = states_.back();
    Hasher key(20);
    key.add(op.opacity).add(s.clipKey).add(s.matrix);
    if (op.bounds) {
      key.add(*op.bounds);
      s.clip = s.clip.intersect(deviceBounds(s.matrix, *op.bounds));
    }
    s.group = true;
    states_.push_back(s);
    groups_.push_back({key, {}});
  }

  void restore() {
    bool group = states_.back().group;
    states_.pop_back();
    if (!group) return;
    Group closed = std::move(groups_.back());
    groups_.pop_back();
    if (!closed.bounds.isEmpty()) emit({closed.key.value(), closed.bounds});
  }

  void emit(const Compositor::SceneItem& item) {
    if (groups_.empty()) {
      items_.push_back(item);
      return;
    }
    Group& g = groups_.back();
    g.key.add(item.key);
    g.bounds = g.bounds.unite(item.bounds);
  }

  void drawLayer(const ops::DrawLayer& op) {
    const std::shared_ptr<const DisplayList>& list = op.layer->displayList();
    if (!list || list->isEmpty()) return;
    const State& s = states_.back();
    Matrix m = s.matrix * Matrix::translation(op.offset.dx, op.offset.dy);
    if (list->containsLayers()) {
      walk(list, m);
      return;
    }
    PictureLayer& layer = *op.layer;
    PictureLayer::CompositorState& state = layer.compositorState();
    const std::uint64_t placement = Hasher(30).add(layer.contentId()).add(m).add(s.clipKey).value();
    const Offset phase = pixelPhase(m);
    if (state.lastFrame != frame_) {
      ++state.framesShown;
      const PictureLayer::RasterCache* cache = layer.rasterCache();
      const bool rasterAtScale = cache && cache->scale == m.xx;
      if (placement != state.placement) {
        // Changed or moved: from its raster once it has shown the same content long enough. A
        // raster holds the content at one fraction of a device pixel; at another it is made
        // again once the layer has kept that fraction for two frames (a scroll by whole
        // pixels). While the fraction changes from frame to frame (a fling, a drag by fractions)
        // the raster it has is placed on the nearest whole pixel, as the platform composites
        // its cached layers.
        state.snapped = false;
        if (!rasterAtScale) {
          state.fromRaster = state.framesShown >= kFramesBeforeRaster;
        } else {
          state.fromRaster = true;
          state.snapped = cache->phase != phase && state.phase != phase;
        }
      } else if (state.snapped) {
        // Come to rest between pixels: made again at its exact place.
        state.snapped = false;
      }
      // At rest an unchanged layer keeps the way it was drawn, so it never counts as damage.
      state.lastFrame = frame_;
      state.placement = placement;
      state.phase = phase;
      if (state.snapped) snapped_ = true;
    }
    const bool fromRaster = state.fromRaster && canRasterLayer(*list, m);
    Hasher key(31);
    key.add(layer.contentId()).add(fromRaster).add(s.clipKey);
    PixelRect area;
    if (fromRaster) {
      // A raster is drawn on whole pixels: its place, scale and phase decide its pixels.
      const Offset rasterPhase =
          state.snapped && layer.rasterCache() ? layer.rasterCache()->phase : phase;
      area = layerRasterRect(*list, m, rasterPhase);
      key.add(area.left).add(area.top).add(m.xx).add(rasterPhase);
    } else {
      area = deviceBounds(m, list->bounds()).inflate(kBoundsSlack);
      key.add(m);
    }
    area = area.intersect(s.clip);
    if (!area.isEmpty()) emit({key.value(), area});
  }

  std::uint64_t frame_;
  PixelRect surface_;
  std::vector<std::shared_ptr<const DisplayList>>& walked_;
  std::vector<State> states_;
  std::vector<Group> groups_;
  std::vector<Compositor::SceneItem> items_;
  bool snapped_ = false;
  bool drawnYet_ = false;
  bool firstCoversSurface_ = false;
};

// The region where two scenes differ: the places of the things not matched, in order, by an
// equal thing of the other scene. Matched things keep their relative order, so outside the
// region both scenes draw the same things in the same order, hence the same pixels.
cairo_region_t* sceneDifference(const std::vector<Compositor::SceneItem>& before,
                                const std::vector<Compositor::SceneItem>& after) {
  cairo_region_t* region = cairo_region_create();
  auto add = [region](const PixelRect& r) {
    cairo_rectangle_int_t box{r.left, r.top, r.width(), r.height()};
    cairo_region_union_rectangle(region, &box);
  };
  // Old positions by key, and how far each key's list has been used up.
  std::unordered_map<std::uint64_t, std::pair<std::vector<std::size_t>, std::size_t>> positions;
  positions.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) positions[before[i].key].first.push_back(i);
  std::vector<bool> matched(before.size(), false);
  std::size_t next = 0;  // old things before this one can no longer be matched
  for (const Compositor::SceneItem& item : after) {
    auto it = positions.find(item.key);
    bool found = false;
    if (it != positions.end()) {
      auto& [list, cursor] = it->second;
      while (cursor < list.size() && list[cursor] < next) ++cursor;
      if (cursor < list.size()) {
        matched[list[cursor]] = true;
        next = list[cursor] + 1;
        ++cursor;
        found = true;
      }
    }
    if (!found) add(item.bounds);
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!matched[i]) add(before[i].bounds);
  }
  return region;
}

}  // namespace

Compositor::Compositor() = default;
Compositor::~Compositor() = default;

void Compositor::drawFrame(std::shared_ptr<const DisplayList> frame, int width, int height,
                           double devicePixelRatio, Color background) {
  ++frameNumber_;
  if (!surface_) {
    surface_ = std::make_unique<Surface>(width, height);
    valid_ = false;
  } else if (surface_->width() != width || surface_->height() != height) {
    surface_->resize(width, height);
    valid_ = false;
  }
  if (devicePixelRatio != devicePixelRatio_ || background != background_) valid_ = false;
  devicePixelRatio_ = devicePixelRatio;
  background_ = background;

  // 1. The new scene.
  const PixelRect whole{0, 0, width, height};
  std::vector<std::shared_ptr<const DisplayList>> walked;
  std::vector<SceneItem> scene;
  bool opaqueFirst = false;
  if (frame) {
    SceneWalker walker(frameNumber_, whole, walked);
    walker.walk(frame, Matrix::scaling(devicePixelRatio, devicePixelRatio));
    scene = walker.takeItems();
    snapped_ = walker.snapped();
    opaqueFirst = walker.firstCoversSurface();
  } else {
    snapped_ = false;
  }

  // 2. The damage: everything on a new or resized surface, else what differs from the last scene.
  cairo_region_t* region;
  if (valid_) {
    region = sceneDifference(scene_, scene);
  } else {
    cairo_rectangle_int_t all{0, 0, width, height};
    region = cairo_region_create_rectangle(&all);
  }
  cairo_rectangle_int_t clip{0, 0, width, height};
  cairo_region_intersect_rectangle(region, &clip);
  damage_.clear();
  damageBounds_ = {};
  if (cairo_region_num_rectangles(region) > int(kMaxDamageRects)) {
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region, &extents);
    cairo_region_destroy(region);
    region = cairo_region_create_rectangle(&extents);
  }
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    PixelRect rect{r.x, r.y, r.x + r.width, r.y + r.height};
    damage_.push_back(rect);
    damageBounds_ = damageBounds_.unite(rect);
  }
  cairo_region_destroy(region);

  // 3. Only the damaged region: cleared (unless the frame's first command paints all of it
  //    opaquely), then the frame replayed within it.
  if (!damage_.empty()) {
    cairo_t* cr = cairo_create(surface_->cairoSurface());
    for (const PixelRect& r : damage_) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_clip(cr);
    if (!opaqueFirst) {
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, background.red() / 255.0, background.green() / 255.0,
                            background.blue() / 255.0, background.opacity());
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    if (frame) {
      cairo_scale(cr, devicePixelRatio, devicePixelRatio);
      replayDisplayList(*frame, cr, /*asPlanned=*/true);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_->cairoSurface());
  }

  scene_ = std::move(scene);
  walked_ = std::move(walked);
  valid_ = true;
}

}  // namespace ui
